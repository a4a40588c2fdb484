// Where a call comes from, and the hook that decides whether it may reach a command.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "framework/status.h"

namespace orvik::framework {

// Stamped on every call by the isolated-world relay, never taken from the page.
struct CallOrigin {
  // The calling document's origin (self.origin), e.g. "https://host:8443"; "null" for sandboxed
  // content, the parent's for srcdoc and about:blank frames.
  std::string origin;
  bool local = false;        // the frame shows the framework's embedded assets
  bool top_frame = true;     // the frame is the window's top-level document
  std::string window_label;  // the label of the window that holds the frame
};

// Returns success, or the refusal the page gets ("Command {} not allowed by ACL").
using PermissionCheck = std::function<Status(const CallOrigin& origin, std::string_view command)>;

}  // namespace orvik::framework
