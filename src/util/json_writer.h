// Writes one JSON value straight to text, byte for byte what to_json_text writes for the same
// value built as a Json, without building it: a large answer (a listing of 100,000 entries) costs
// its text and no tree of map nodes.
//
//   JsonWriter out;
//   out.begin_object().key<"entries">().begin_array();
//   for (const auto& entry : entries) out.begin_object().key<"name">().string(entry.name).end_object();
//   out.end_array().key<"path">().string(path).end_object();
//   JsonText text = std::move(out).finish();
//
// The caller writes each object's keys in ascending byte order, the order in which a Json object
// holds them; the writer does not sort or check them. Strings are written as to_json_text writes
// them: the short escapes, \u00XX for other control characters, and one U+FFFD for each maximal
// sequence that is not UTF-8.
#pragma once

#include <charconv>
#include <concepts>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "util/json.h"

namespace orvik {

// An object key written in the program, laid out with its quotes and colon when the program is
// built; a key that would need an escape does not compile.
template <std::size_t N>
struct JsonKey {
  consteval JsonKey(const char (&name)[N]) {
    text[0] = '"';
    for (std::size_t i = 0; i + 1 < N; ++i) {
      const auto byte = static_cast<unsigned char>(name[i]);
      if (byte < 0x20 || byte == '"' || byte == '\\' || byte >= 0x80) throw "a key that needs an escape";
      text[i + 1] = name[i];
    }
    text[N] = '"';
    text[N + 1] = ':';
  }
  constexpr std::string_view view() const { return {text, N + 2}; }

  char text[N + 2]{};
};

class JsonWriter {
 public:
  // Room for `bytes` of text in all, for a caller that can tell the answer's size.
  void reserve(std::size_t bytes);

  JsonWriter& begin_object() { return open('{'); }
  JsonWriter& end_object() { return close('}'); }
  JsonWriter& begin_array() { return open('['); }
  JsonWriter& end_array() { return close(']'); }
  // The key of the object's next value.
  JsonWriter& key(std::string_view name);
  template <JsonKey name>
  JsonWriter& key() {
    separate();
    constexpr std::string_view text = name.view();
    std::memcpy(room(text.size()), text.data(), text.size());
    used_ += text.size();
    after_value_ = false;
    return *this;
  }

  JsonWriter& string(std::string_view text);
  JsonWriter& boolean(bool value);
  JsonWriter& null() { return literal("null"); }
  template <std::integral T>
  requires(!std::same_as<T, bool>) JsonWriter& number(T value) {
    separate();
    constexpr std::size_t most = 24;  // 20 digits and a sign
    char* digits = room(most);
    used_ += static_cast<std::size_t>(std::to_chars(digits, digits + most, value).ptr - digits);
    after_value_ = true;
    return *this;
  }
  // As nlohmann writes a double ("0.1", "1e+300", "-0.0", "2.0"); null when it is not finite.
  JsonWriter& number(double value);

  // A whole value, as to_json_text writes it.
  JsonWriter& value(const Json& value);
  // A value written before, as it is.
  JsonWriter& value(const JsonText& text) { return literal(text.text()); }

  // The bytes written so far.
  std::size_t size() const { return used_; }
  // The text written; the writer is left empty.
  JsonText finish() &&;

 private:
  char* room(std::size_t bytes) {
    if (buffer_.size() - used_ < bytes) grow(bytes);
    return buffer_.data() + used_;
  }
  void grow(std::size_t bytes);
  void put(char c) {
    *room(1) = c;
    ++used_;
  }
  void put(std::string_view text);
  void separate() {
    if (after_value_) put(',');
  }
  JsonWriter& open(char bracket);
  JsonWriter& close(char bracket);
  JsonWriter& literal(std::string_view text);
  void write_string(std::string_view text);

  std::string buffer_;  // the text in its first used_ bytes; the rest is room not yet written
  std::size_t used_ = 0;
  bool after_value_ = false;  // the next value or key of the same container needs a comma first
};

}  // namespace orvik
