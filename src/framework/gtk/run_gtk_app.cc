#include "framework/gtk/run_gtk_app.h"

#include <gtk/gtk.h>

#include <string>

#include "framework/gtk/gtk_app.h"
#include "util/fatal.h"

namespace orvik::framework {

int run_gtk_app(AppConfig config) {
  if (!gtk_init_check(nullptr, nullptr)) fatal(std::string(app_build_failed) + "cannot open the display");
  // The app lives until the process ends: handles to it may sit on any thread.
  static auto* app = new std::shared_ptr<gtk::GtkApp>(std::make_shared<gtk::GtkApp>(std::move(config)));
  return (*app)->run();
}

}  // namespace orvik::framework
