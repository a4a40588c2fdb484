/*
 * Parses nvidia-smi's text output into GPU entries and per-process loads. Both readers split the
 * text with output_lines and skip lines that are too short, so failed or empty output simply
 * yields nothing.
 */
#include "system_monitor/gpu/nvidia_smi.h"

#include <algorithm>
#include <charconv>

#include "system_monitor/gpu/gpu_entry.h"
#include "system_monitor/gpu/parse_number.h"
#include "util/text.h"

namespace orvik::system_monitor {

namespace {

constexpr double mebibyte = 1048576.0;

// Commas always separate and each field is trimmed: "0, X, 5" gives "0", "X" and "5". An empty
// line gives one empty field.
std::vector<std::string> comma_fields(std::string_view line) {
  std::vector<std::string> fields;
  while (true) {
    const std::size_t comma = line.find(',');
    fields.emplace_back(trim(line.substr(0, comma)));
    if (comma == std::string_view::npos) return fields;
    line.remove_prefix(comma + 1);
  }
}

}  // namespace

// The returned views point into the caller's text, which must outlive them.
std::vector<std::string_view> output_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::optional<std::uint32_t> read_pid(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  // Requiring a digit here also rejects a second sign, as in "+-5".
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  std::uint32_t pid = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), pid);
  // Trailing characters and overflow both give none: "12a" fails on the end check, 4294967296 on
  // the range.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return pid;
}

std::vector<Json> read_nvidia_gpus(std::string_view output) {
  std::vector<Json> gpus;
  for (std::string_view line : output_lines(output)) {
    const std::vector<std::string> f = comma_fields(line);
    if (f.size() < 8) continue;
    // Fields are counted from 1, as in the query's list, so number(3) reads f[2].
    const auto number = [&](std::size_t field) { return parse_number_trimmed(f[field - 1]); };
    const auto optional_number = [&](std::size_t field) {
      // A line of 8 or 9 fields is still accepted; the missing encoder or decoder figure becomes
      // 0.
      return f.size() >= field ? number(field).value_or(0) : 0.0;
    };
    const double util = number(3).value_or(0);
    // Kept optional, unlike the other figures: an unreadable temperature becomes null, whereas an
    // unreadable utilisation becomes 0.
    const auto temp = number(6);
    gpus.push_back({{"id", "nv" + f[0]},
                    {"vendor", "nvidia"},
                    {"name", f[1]},
                    {"util", gpu_number(util)},
                    {"engines",
                     {{"3D", gpu_number(util)},
                      {"VideoEncode", gpu_number(optional_number(9))},
                      {"VideoDecode", gpu_number(optional_number(10))}}},
                    {"ded_used", gpu_number(number(4).value_or(0) * mebibyte)},
                    {"ded_total", gpu_number(number(5).value_or(0) * mebibyte)},
                    {"temp", temp ? gpu_number(*temp) : Json(nullptr)},
                    {"driver", f[6]},
                    {"location", f[7]}});
  }
  return gpus;
}

void read_nvidia_pmon(std::string_view output, Json& procs) {
  for (std::string_view line : output_lines(output)) {
    if (line.starts_with('#')) continue;
    const auto fields = split_white_space(line);
    if (fields.size() < 4) continue;
    const auto pid = read_pid(fields[1]);
    const auto use = parse_number_trimmed(fields[3]);
    if (!pid || !use) continue;
    const std::string key = std::to_string(*pid);
    // A pid can appear on several lines. With 30 and then 12 the stored value stays 30.
    const double before = procs.contains(key) ? number_or_zero(procs[key]) : 0.0;
    procs[key] = gpu_number(std::max(before, *use));
  }
}

}  // namespace orvik::system_monitor
