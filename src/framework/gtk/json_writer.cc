#include "framework/gtk/json_writer.h"

#include <fmt/format.h>

#include <string_view>

#include "util/text.h"

namespace orvik::framework::gtk {
namespace {

// The short escapes nlohmann writes; other control characters become \u00XX.
char short_escape(char c) {
  switch (c) {
    case '"':
      return '"';
    case '\\':
      return '\\';
    case '\b':
      return 'b';
    case '\f':
      return 'f';
    case '\n':
      return 'n';
    case '\r':
      return 'r';
    case '\t':
      return 't';
    default:
      return 0;
  }
}

bool needs_escape(unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; }

void write_string(const std::string& text, std::string& out) {
  // Invalid UTF-8 is replaced the way nlohmann replaces it, which only nlohmann itself repeats.
  if (!is_valid_utf8(text)) {
    out += to_json_text(Json(text));
    return;
  }
  out += '"';
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p != end) {
    const char* run = p;
    while (p != end && !needs_escape(static_cast<unsigned char>(*p))) ++p;
    out.append(run, p);
    if (p == end) break;
    if (char e = short_escape(*p)) {
      out += '\\';
      out += e;
    } else {
      out += fmt::format("\\u{:04x}", static_cast<unsigned char>(*p));
    }
    ++p;
  }
  out += '"';
}

void write_value(const Json& value, std::string& out) {
  switch (value.type()) {
    case Json::value_t::string:
      return write_string(value.get_ref<const std::string&>(), out);
    case Json::value_t::array: {
      out += '[';
      bool first = true;
      for (const Json& item : value) {
        if (!first) out += ',';
        first = false;
        write_value(item, out);
      }
      out += ']';
      return;
    }
    case Json::value_t::object: {
      out += '{';
      bool first = true;
      for (const auto& [key, item] : value.items()) {
        if (!first) out += ',';
        first = false;
        write_string(key, out);
        out += ':';
        write_value(item, out);
      }
      out += '}';
      return;
    }
    default:  // numbers, booleans, null and binary: short, written as nlohmann writes them
      out += to_json_text(value);
      return;
  }
}

}  // namespace

std::string write_json(const Json& value) {
  std::string out;
  write_value(value, out);
  return out;
}

}  // namespace orvik::framework::gtk
