#include "file_manager/file_manager_context.h"

namespace orvik::file_manager {

Status require_file_manager_app(const FileManagerContext& context) {
  if (context.panel_url.find("app/file-manager") == std::string::npos)
    return fail("file commands are only available in the File Manager app");
  return ok();
}

}  // namespace orvik::file_manager
