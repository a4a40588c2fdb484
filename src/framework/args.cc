#include "framework/args.h"

#include <limits>

namespace orvik::framework::detail {
namespace {

// How the reader names a JSON value in a mismatch.
std::string describe(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "integer `" + to_json_text(value) + "`";
    case Json::value_t::number_float:
      return "floating point `" + to_json_text(value) + "`";
    case Json::value_t::string:
      return "string " + to_json_text(value);
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::object:
      return "map";
    default:
      return "bytes";
  }
}

std::string invalid_type(const Json& value, std::string_view expected) {
  return "invalid type: " + describe(value) + ", expected " + std::string(expected);
}

template <class T>
Result<T> whole_number(const Json& value, std::string_view type_name) {
  if (value.is_number_unsigned()) {
    auto v = value.get<std::uint64_t>();
    if (v <= std::numeric_limits<T>::max()) return static_cast<T>(v);
  } else if (value.is_number_integer()) {
    auto v = value.get<std::int64_t>();
    if (v >= 0 && static_cast<std::uint64_t>(v) <= std::numeric_limits<T>::max()) return static_cast<T>(v);
  } else {
    return fail(invalid_type(value, type_name));
  }
  return fail("invalid value: " + describe(value) + ", expected " + std::string(type_name));
}

}  // namespace

Result<const Json*> lookup(const CommandCall& call, std::string_view key) {
  const auto* json = std::get_if<Json>(&call.body());
  if (json == nullptr) return fail(std::string("invalid type: bytes, expected a map of named arguments"));
  if (!json->is_object()) return fail(invalid_type(*json, "a map of named arguments"));
  auto it = json->find(key);
  if (it == json->end()) return static_cast<const Json*>(nullptr);
  return &*it;
}

template <>
Result<std::string> convert(const Json& value) {
  if (!value.is_string()) return fail(invalid_type(value, "a string"));
  return value.get<std::string>();
}

template <>
Result<std::vector<std::string>> convert(const Json& value) {
  if (!value.is_array()) return fail(invalid_type(value, "a sequence"));
  std::vector<std::string> items;
  items.reserve(value.size());
  for (const auto& item : value) {
    if (!item.is_string()) return fail(invalid_type(item, "a string"));
    items.push_back(item.get<std::string>());
  }
  return items;
}

template <>
Result<bool> convert(const Json& value) {
  if (!value.is_boolean()) return fail(invalid_type(value, "a boolean"));
  return value.get<bool>();
}

template <>
Result<std::uint16_t> convert(const Json& value) {
  return whole_number<std::uint16_t>(value, "u16");
}

template <>
Result<std::uint32_t> convert(const Json& value) {
  return whole_number<std::uint32_t>(value, "u32");
}

template <>
Result<std::uint64_t> convert(const Json& value) {
  return whole_number<std::uint64_t>(value, "u64");
}

template <>
Result<double> convert(const Json& value) {
  if (!value.is_number()) return fail(invalid_type(value, "f64"));
  return value.get<double>();
}

std::string invalid_args(const CommandCall& call, std::string_view key, const std::string& reason) {
  return "invalid args `" + std::string(key) + "` for command `" + call.name() + "`: " + reason;
}

std::string missing_key(const CommandCall& call, std::string_view key) {
  return invalid_args(call, key, "command " + call.name() + " missing required key " + std::string(key));
}

}  // namespace orvik::framework::detail
