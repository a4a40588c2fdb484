// Reads the JSON text of a command call into a Json value.
//
// The page sends its arguments as JSON text, and a call may carry megabytes of it (an installer
// chunk, say). nlohmann's lexer takes a few milliseconds per MiB of string; this reader copies
// string runs in bulk and gives the same value for every valid text: objects keep the last of
// duplicate keys, integers that fit become integers and the rest doubles. Escaped lone surrogates
// become U+FFFD. Nesting deeper than `max_depth` is refused.
#pragma once

#include <optional>
#include <string_view>

#include "util/json.h"

namespace orvik::framework::gtk {

inline constexpr int max_json_depth = 2000;

// The value, or none when `text` is not one JSON value (surrounding white space allowed).
std::optional<Json> read_json(std::string_view text);

}  // namespace orvik::framework::gtk
