// The name a quarantined file is held under.
#pragma once

#include <string>
#include <string_view>

namespace orvik::security_suite {

// The last "/" component of `path`, empty and "." components ignored; "file" when there is none
// ("/", "", "."), or it is "..", or it is not valid UTF-8.
std::string record_name(std::string_view path);

}  // namespace orvik::security_suite
