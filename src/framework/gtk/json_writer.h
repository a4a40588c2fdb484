// Writes the JSON text of a command's answer.
//
// An answer may carry megabytes of text (a file read for the page, say). nlohmann writes a
// string one character at a time, about 5 ms per MiB; this writer copies runs that need no
// escape in bulk and gives exactly the text of to_json_text for every value, invalid UTF-8
// included.
#pragma once

#include <string>

#include "util/json.h"

namespace orvik::framework::gtk {

std::string write_json(const Json& value);

}  // namespace orvik::framework::gtk
