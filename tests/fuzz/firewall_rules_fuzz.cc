// netsh's rule listing, read into the firewall's rule list.
#include "fuzz_support.h"
#include "security_suite/firewall_tool.h"

// Turns arbitrary bytes into rule-listing text and aborts unless the result is a JSON array whose
// entries are objects with a non-empty string "name"; an empty array passes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvik;
  const Json rules = security_suite::rules_from_output(fuzz::as_text(data, size));
  fuzz::require(rules.is_array(), "the rules are a list");
  for (const Json& rule : rules)
    fuzz::require(
        rule.is_object() && rule["name"].is_string() && !rule["name"].get_ref<const std::string&>().empty(),
        "every rule has a name");
  return 0;
}
