// fm_open: shows a folder or opens a file with the desktop's program for it.
#pragma once

#include <string>

#include "util/json.h"
#include "util/result.h"

namespace orvik::file_manager {

// Starts "xdg-open" (found on PATH, not waited for) with the path as its one argument, made
// absolute by the text first so that no "-" option and no address can reach it. Whether the
// path exists is not checked. Answers null, or the text of why the program could not start.
Result<Json> fm_open(const std::string& path);

}  // namespace orvik::file_manager
