// Runs a page script under node with a bare `window` object and gives what the script printed.
#pragma once

#include <string>

#include "util/json.h"

namespace orvik::shell::testing {

// Runs `prelude`, then `script`, then `epilogue` as one program and reads what it printed as
// JSON; a failure or anything that is not JSON comes back as a string holding the text.
Json run_node(const std::string& script, const std::string& prelude, const std::string& epilogue);

}  // namespace orvik::shell::testing
