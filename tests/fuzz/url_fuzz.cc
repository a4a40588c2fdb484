// The URL parser and the address checks built on it. An input is a pattern and an address, split
// at the first NUL (the whole input is also tried as an address). An address the parser accepts
// must read back to itself from its normalized form, so a check made on the parsed address holds
// for the page the web view loads from that form.
#include "fuzz_support.h"
#include "main/config/origin_pattern.h"
#include "main/panel_host.h"
#include "util/url.h"

namespace {

void check_round_trip(const orvik::Url& url) {
  auto again = orvik::parse_url(url.normalized);
  orvik::fuzz::require(bool(again), "a normalized address parses");
  orvik::fuzz::require(again->normalized == url.normalized, "normalizing is idempotent");
  orvik::fuzz::require(again->origin() == url.origin(), "the origin survives normalizing");
  orvik::fuzz::require(again->host == url.host && again->effective_port() == url.effective_port(),
                       "host and port survive normalizing");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvik;
  const std::string_view input = fuzz::as_text(data, size);
  const std::size_t nul = input.find('\0');
  const std::string_view pattern_text = input.substr(0, nul);
  const std::string_view address_text = nul == std::string_view::npos ? input : input.substr(nul + 1);

  static const Url panel = *parse_url("https://panel.orvik.example/app/work?standalone=1");
  for (std::string_view text : {input, address_text}) {
    auto url = parse_url(text);
    if (!url) continue;
    check_round_trip(*url);
    (void)shell::is_panel_host_url(*url, panel);
    if (auto pattern = config::OriginPattern::parse(pattern_text)) {
      const bool matched = pattern->matches(*url);
      fuzz::require(matched == pattern->matches(*parse_url(url->normalized)),
                    "a pattern matches an address and its normalized form alike");
    }
  }
  return 0;
}
