// The answer of the engine-state command, built from what the engine prints.
#pragma once

#include <string_view>

#include "util/json.h"

namespace orvik::remote {

// A JSON object, keys in ascending order: every key the engine printed as it gave them, with
// `installed` and `id` set by the shell.
using RemoteEngineInfo = Json;

// {"installed": false}: no engine was found.
RemoteEngineInfo engine_not_found_info();

// From the engine's output: the first line (split at "\n", one "\r" before it dropped) that,
// trimmed, is not empty and begins with "{", parsed; an empty object when there is no such line
// or it does not parse. `installed` becomes true; `id` becomes null unless `service` is the
// boolean true, in which case the engine's `id` stays as it was (or absent).
RemoteEngineInfo read_remote_engine_info(std::string_view output);

}  // namespace orvik::remote
