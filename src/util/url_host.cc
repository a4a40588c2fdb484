#include "util/url_host.h"

#include <arpa/inet.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace orvik::url_detail {

namespace {

// What no host may hold; names with a special scheme may not hold "%" either, since the parser
// has already decoded their escapes.
constexpr std::string_view forbidden_in_any_host = " #/:<>?@[\\]^|";
constexpr std::string_view forbidden_in_special_host = " #/:<>?@[\\]^|%";

bool holds_forbidden(std::string_view host, std::string_view forbidden) {
  return std::ranges::any_of(host, [&](char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F || forbidden.find(c) != std::string_view::npos;
  });
}

std::vector<std::string_view> split_labels(std::string_view host) {
  std::vector<std::string_view> labels;
  for (std::size_t start = 0;;) {
    std::size_t dot = host.find('.', start);
    labels.push_back(host.substr(start, dot == std::string_view::npos ? dot : dot - start));
    if (dot == std::string_view::npos) return labels;
    start = dot + 1;
  }
}

// One label of a numeric IPv4 host: decimal, "0x" hexadecimal or "0" octal. Values past 32 bits
// are kept as "too large" rather than wrapped.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view label) {
  if (label.empty()) return std::nullopt;
  int radix = 10;
  if (label.size() >= 2 && label[0] == '0' && (label[1] == 'x' || label[1] == 'X')) {
    radix = 16;
    label.remove_prefix(2);
  } else if (label.size() >= 2 && label[0] == '0') {
    radix = 8;
    label.remove_prefix(1);
  }
  std::uint64_t value = 0;
  for (char c : label) {
    int digit = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : radix;
    if (digit >= radix) return std::nullopt;
    value = std::min<std::uint64_t>(value * radix + digit, std::uint64_t{1} << 40);
  }
  return value;
}

std::vector<std::string_view> labels_without_final_dot(std::string_view host) {
  std::vector<std::string_view> labels = split_labels(host);
  if (labels.size() > 1 && labels.back().empty()) labels.pop_back();
  return labels;
}

bool ends_in_number(std::string_view host) {
  std::string_view last = labels_without_final_dot(host).back();
  if (!last.empty() && std::ranges::all_of(last, [](char c) { return c >= '0' && c <= '9'; })) return true;
  return last.starts_with("0x") || last.starts_with("0X") ? parse_ipv4_number(last).has_value() : false;
}

Result<std::string> parse_ipv4(std::string_view host) {
  std::vector<std::string_view> labels = labels_without_final_dot(host);
  if (labels.size() > 4) return fail("bad IPv4 host");
  std::vector<std::uint64_t> numbers;
  for (std::string_view label : labels) {
    auto number = parse_ipv4_number(label);
    if (!number) return fail("bad IPv4 host");
    numbers.push_back(*number);
  }
  std::uint64_t address = numbers.back();
  if (address >= std::uint64_t{1} << (8 * (5 - numbers.size()))) return fail("bad IPv4 host");
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return fail("bad IPv4 host");
    address += numbers[i] << (8 * (3 - i));
  }
  return fmt::format("{}.{}.{}.{}", address >> 24, (address >> 16) & 0xFF, (address >> 8) & 0xFF,
                     address & 0xFF);
}

// RFC 5952's form, the one browsers show: lower-case hexadecimal without leading zeros, the first
// longest run of two or more zero groups written "::".
Result<std::string> serialize_ipv6(std::string_view host) {
  std::array<unsigned char, 16> bytes{};
  if (inet_pton(AF_INET6, std::string(host).c_str(), bytes.data()) != 1) return fail("bad IPv6 host");
  std::array<unsigned, 8> groups{};
  for (std::size_t i = 0; i < 8; ++i) groups[i] = bytes[2 * i] << 8 | bytes[2 * i + 1];
  std::size_t best_start = 8, best_length = 1;
  for (std::size_t i = 0; i < 8;) {
    std::size_t j = i;
    while (j < 8 && groups[j] == 0) ++j;
    if (j - i > best_length) best_start = i, best_length = j - i;
    i = j == i ? i + 1 : j;
  }
  std::string text = "[";
  for (std::size_t i = 0; i < 8; ++i) {
    if (i == best_start) {
      text += i == 0 ? "::" : ":";
      i += best_length - 1;
      continue;
    }
    text += fmt::format("{:x}", groups[i]);
    if (i != 7) text += ':';
  }
  return text + "]";
}

}  // namespace

Result<std::string> normalize_special_host(std::string_view host) {
  if (host.find(':') != std::string_view::npos) return serialize_ipv6(host);
  if (holds_forbidden(host, forbidden_in_special_host)) return fail("forbidden character in host");
  std::string lower(host);
  std::ranges::transform(lower, lower.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; });
  if (ends_in_number(lower)) return parse_ipv4(lower);
  return lower;
}

Result<std::string> normalize_opaque_host(std::string_view host) {
  if (host.find(':') != std::string_view::npos) return serialize_ipv6(host);
  if (holds_forbidden(host, forbidden_in_any_host)) return fail("forbidden character in host");
  return std::string(host);
}

}  // namespace orvik::url_detail
