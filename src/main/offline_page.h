// The page the main window shows instead of the web view's own error page when a load fails:
// the display name, a retry button, the error status and a retry of the start address every
// 10 s.
#pragma once

#include <string>

#include "framework/window.h"

namespace orvik::shell {

struct OfflinePageContext {
  std::string title;      // the localized display name
  std::string retry_url;  // the launch context's start address, byte for byte
};

// "کدِ خطا · error {}" with the status.
std::string offline_error_line(int status);

// The whole page for a failure with `status`; every value is escaped for where it goes.
std::string render_offline_page(const OfflinePageContext& context, int status);

// From now on every failed load of `window` but a cancelled one shows the offline page. Runs on
// the main thread; a failure to attach is ignored.
void register_offline_page(const framework::WindowHandle& window, OfflinePageContext context);

}  // namespace orvik::shell
