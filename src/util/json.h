// JSON values for commands, answers and records.
//
// `Json` writes object keys in ascending byte order (nlohmann's default std::map). Records that
// keep their field order (the shared sign-in record) use `OrderedJson`. Writing never throws on
// text that is not valid UTF-8: invalid bytes become U+FFFD.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace orvik {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// Compact JSON text of `value`, replacing invalid UTF-8.
std::string to_json_text(const Json& value);
std::string to_json_text(const OrderedJson& value);

}  // namespace orvik
