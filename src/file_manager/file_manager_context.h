// What the file-manager commands need of the build: the edition's panel address, as one value so
// that tests can give any edition.
#pragma once

#include <string>

#include "util/result.h"

namespace orvik::file_manager {

struct FileManagerContext {
  std::string panel_url;  // the edition's compiled-in panel address
};

// The family's edition check: the panel address contains "app/file-manager" anywhere,
// case-sensitively; otherwise "file commands are only available in the File Manager app".
Status require_file_manager_app(const FileManagerContext& context);

}  // namespace orvik::file_manager
