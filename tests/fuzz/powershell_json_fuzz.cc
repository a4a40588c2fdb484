// What a program the shell starts prints as JSON (systemctl's lists; PowerShell's objects where
// it runs), read as one value or nothing, and the services list built from systemctl's two.
#include "fuzz_support.h"
#include "platform/services.h"
#include "util/powershell_json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvik;
  const std::string_view text = fuzz::as_text(data, size);
  const std::size_t nul = text.find('\0');
  const Json units = read_powershell_json(text.substr(0, nul));
  const Json unit_files =
      nul == std::string_view::npos ? Json::array() : read_powershell_json(text.substr(nul + 1));
  const Json services = platform::services_from_systemctl(units, unit_files);
  fuzz::require(services.is_array(), "the services are a list");
  for (const Json& service : services)
    fuzz::require(service.is_object() && service.contains("Name") && service["Name"].is_string(),
                  "every service has a name");
  return 0;
}
