// Reading a call's named arguments with their types.
//
//   auto args = read_args(call, required<std::string>("text"), optional<std::string>("lang"),
//                         with_default<double>("rate", 1.0));
//   if (!args) return call.reject(args.error());
//   auto& [text, lang, rate] = *args;
//
// Arguments are read in the order given and the first failure is the answer. The types:
// std::string, std::vector<std::string>, bool, std::uint16_t, std::uint32_t, std::uint64_t (JSON
// integers in range: a fraction or an exponent is refused) and double (any number). A required
// argument accepts no null; an optional one takes a missing key or null as none (or the
// default). Keys not asked for are ignored. A body that is not a JSON object fails every read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "framework/command.h"

namespace orvik::framework {

template <class T>
struct RequiredArg {
  std::string_view key;
  using Value = T;
};
template <class T>
struct OptionalArg {
  std::string_view key;
  using Value = std::optional<T>;
};
template <class T>
struct DefaultedArg {
  std::string_view key;
  T fallback;
  using Value = T;
};

template <class T>
RequiredArg<T> required(std::string_view key) {
  return {key};
}
template <class T>
OptionalArg<T> optional(std::string_view key) {
  return {key};
}
template <class T>
DefaultedArg<T> with_default(std::string_view key, T fallback) {
  return {key, std::move(fallback)};
}

namespace detail {

// The body's value for `key`: nullptr when the key is missing; an error when the body is not
// an object.
Result<const Json*> lookup(const CommandCall& call, std::string_view key);

// Converts `value` (never null here) to T, or gives the reader's description of the mismatch.
template <class T>
Result<T> convert(const Json& value);

template <>
Result<std::string> convert(const Json& value);
template <>
Result<std::vector<std::string>> convert(const Json& value);
template <>
Result<bool> convert(const Json& value);
template <>
Result<std::uint16_t> convert(const Json& value);
template <>
Result<std::uint32_t> convert(const Json& value);
template <>
Result<std::uint64_t> convert(const Json& value);
template <>
Result<double> convert(const Json& value);

std::string invalid_args(const CommandCall& call, std::string_view key, const std::string& reason);
std::string missing_key(const CommandCall& call, std::string_view key);

template <class T>
Result<std::optional<T>> read_present(const CommandCall& call, std::string_view key) {
  auto found = lookup(call, key);
  if (!found) return fail(invalid_args(call, key, found.error()));
  if (*found == nullptr || (*found)->is_null()) return std::optional<T>{};
  auto value = convert<T>(**found);
  if (!value) return fail(invalid_args(call, key, value.error()));
  return std::optional<T>(std::move(*value));
}

template <class T>
Result<T> read(const CommandCall& call, const RequiredArg<T>& spec) {
  auto found = lookup(call, spec.key);
  if (!found) return fail(invalid_args(call, spec.key, found.error()));
  if (*found == nullptr) return fail(missing_key(call, spec.key));
  auto value = convert<T>(**found);
  if (!value) return fail(invalid_args(call, spec.key, value.error()));
  return value;
}

template <class T>
Result<std::optional<T>> read(const CommandCall& call, const OptionalArg<T>& spec) {
  return read_present<T>(call, spec.key);
}

template <class T>
Result<T> read(const CommandCall& call, const DefaultedArg<T>& spec) {
  auto value = read_present<T>(call, spec.key);
  if (!value) return fail(value.error());
  return value->value_or(spec.fallback);
}

}  // namespace detail

template <class Spec>
Result<typename Spec::Value> read_arg(const CommandCall& call, const Spec& spec) {
  return detail::read(call, spec);
}

template <class... Specs>
Result<std::tuple<typename Specs::Value...>> read_args(const CommandCall& call, const Specs&... specs) {
  std::optional<std::string> error;
  // Each read runs only while no earlier one has failed (left-to-right in a braced list).
  auto one = [&](const auto& spec) -> std::optional<typename std::decay_t<decltype(spec)>::Value> {
    if (error) return std::nullopt;
    auto value = detail::read(call, spec);
    if (!value) {
      error = value.error();
      return std::nullopt;
    }
    return std::move(*value);
  };
  std::tuple<std::optional<typename Specs::Value>...> values{one(specs)...};
  if (error) return fail(*error);
  return std::apply([](auto&... v) { return std::tuple<typename Specs::Value...>(std::move(*v)...); },
                    values);
}

}  // namespace orvik::framework
