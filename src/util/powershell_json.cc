/*
 * Trims the text and parses it without exceptions, turning a discarded parse into an empty array.
 */
#include "util/powershell_json.h"

#include "util/text.h"

namespace orvik {

Json read_powershell_json(std::string_view text) {
  const std::string_view body = trim(text);
  Json value = Json::parse(body.begin(), body.end(), nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return Json::array();
  return value;
}

}  // namespace orvik
