// The command road's reader: the page's JSON text as the relay reads it, then every argument type
// read from it as the commands read them. The reader has two twins: nlohmann's parser, which must
// give the same value wherever both accept the text, and the answer writer, whose text must read
// back to the value written.
#include <algorithm>

#include "framework/args.h"
#include "framework/gtk/json_reader.h"
#include "fuzz_support.h"
#include "util/json_writer.h"
#include "util/text.h"

namespace {

using orvik::Json;

int depth_of(const Json& value) {
  int deepest = 0;
  if (value.is_structured())
    for (const auto& item : value) deepest = std::max(deepest, depth_of(item));
  return value.is_structured() ? deepest + 1 : 0;
}

template <class T>
void read_every_way(const orvik::framework::CommandCall& call, std::string_view key) {
  using namespace orvik::framework;
  (void)read_args(call, required<T>(key));
  (void)read_args(call, optional<T>(key));
}

void read_arguments(const Json& body) {
  using namespace orvik::framework;
  CommandCall call("fuzz_command", body, nullptr, nullptr, CallOrigin{}, Responder{});
  std::vector<std::string> keys{"missing"};
  if (body.is_object())
    for (const auto& [key, value] : body.items())
      if (keys.size() < 8) keys.push_back(key);
  for (const std::string& key : keys) {
    read_every_way<std::string>(call, key);
    read_every_way<std::vector<std::string>>(call, key);
    read_every_way<bool>(call, key);
    read_every_way<std::uint16_t>(call, key);
    read_every_way<std::uint32_t>(call, key);
    read_every_way<std::uint64_t>(call, key);
    read_every_way<double>(call, key);
    if (auto number = read_args(call, required<std::uint64_t>(key)))
      orvik::fuzz::require(body[key] == std::get<0>(*number), "an integer argument keeps its value");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvik;
  const std::string_view text = fuzz::as_text(data, size);
  const std::optional<Json> read = framework::gtk::read_json(text);
  const Json twin = Json::parse(text.begin(), text.end(), nullptr, false);

  if (read) {
    fuzz::require(depth_of(*read) <= framework::gtk::max_json_depth, "nesting stays within the bound");
    JsonWriter writer;
    writer.value(*read);
    const std::string written = std::move(writer).finish().text();
    fuzz::require(written == to_json_text(*read), "the answer writer writes what to_json_text writes");
    // Bytes that are not UTF-8 are written as U+FFFD, so only UTF-8 texts come back unchanged.
    const std::optional<Json> back = framework::gtk::read_json(written);
    fuzz::require(back.has_value(), "a written answer reads back");
    if (is_valid_utf8(text)) fuzz::require(*back == *read, "a written answer reads back to its value");
    read_arguments(*read);
  }
  // nlohmann takes a NUL for the end of the text, so its value says nothing about such a text.
  const bool twin_reads_all = text.find('\0') == std::string_view::npos;
  if (twin_reads_all && !twin.is_discarded() && depth_of(twin) <= framework::gtk::max_json_depth) {
    fuzz::require(read.has_value(), "a text nlohmann accepts is read");
    fuzz::require(*read == twin, "both readers give the same value");
  }
  if (read && twin_reads_all && twin.is_discarded())
    fuzz::require(text.find("\\u") != std::string_view::npos || !is_valid_utf8(text),
                  "only lone surrogates and bytes that are not UTF-8 are read where nlohmann refuses");
  return 0;
}
