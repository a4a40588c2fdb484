#include "sendal/catalogue/installed_app.h"

namespace orvik::sendal {

Json to_json(const InstalledApp& app) {
  return Json{{"key", app.key},
              {"name", app.name},
              {"version", app.version},
              {"location", app.location},
              {"icon", app.icon}};
}

}  // namespace orvik::sendal
