// opt_disk_usage's work: the folders directly under the root, each with its own entry's length
// (not what it holds: nothing below the root is visited).
#pragma once

#include <string>

#include "util/json.h"

namespace orvik::pc_optimizer {

// {"usage": [{"name", "size", "type": "directory"}, ...]} in the order the root lists them. An
// entry counts when it is a folder with links followed (so /bin, a link to usr/bin, counts); the
// name is the root's text joined with the entry's name, U+FFFD for bytes that are not UTF-8. A
// root that cannot be listed gives an empty list.
Json disk_usage(const std::string& root = "/");

}  // namespace orvik::pc_optimizer
