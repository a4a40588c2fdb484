// What the firewall commands ask of netsh, and what they read from it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/process.h"
#include "util/json.h"

namespace orvik::security_suite {

// netsh's listing of every rule: it needs a name, and "all" covers them all.
std::vector<std::string> rule_listing_arguments();

// "allow" for exactly "allow", "block" for any other text.
std::string action_word(std::string_view action);

// netsh's adding of an inbound rule named `name` with that action word; the name stays one
// argument whatever it holds.
std::vector<std::string> add_rule_arguments(std::string_view name, std::string_view word);

// One rule item ({"name": the whole trimmed line}) per output line holding "Rule Name"
// (case-sensitive), in order; the output is read as lossy UTF-8.
Json rules_from_output(std::string_view output);

// Why netsh did not add the rule, for a run that did not exit 0: its standard output trimmed
// (netsh prints its errors there), else "exit code N" or "signal N".
std::string refusal_of(const platform::ProcessExit& exit);

}  // namespace orvik::security_suite
