// JSON values for commands, answers and records.
//
// `Json` writes object keys in ascending byte order (nlohmann's default std::map). Records that
// keep their field order (the shared sign-in record) use `OrderedJson`. Writing never throws on
// text that is not valid UTF-8: invalid bytes become U+FFFD.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>

namespace orvik {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// Compact JSON text of `value`, replacing invalid UTF-8.
std::string to_json_text(const Json& value);
std::string to_json_text(const OrderedJson& value);

// Text that is already one JSON value, as to_json_text or a JsonWriter (util/json_writer.h) wrote
// it, to be handed on as it is. A type of its own, so that no plain string is ever taken for one.
class JsonText {
 public:
  explicit JsonText(std::string text) : text_(std::move(text)) {}

  const std::string& text() const& { return text_; }
  std::string text() && { return std::move(text_); }

 private:
  std::string text_;
};

// `text` read as one JSON value, white space around it allowed; a discarded value
// (is_discarded()) when it is not one. A NUL byte anywhere makes the text invalid: the parser
// alone takes it for the end of the input and would accept "{...}\0anything".
Json parse_json_text(std::string_view text);

}  // namespace orvik
