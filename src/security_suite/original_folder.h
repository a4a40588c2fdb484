// Finding a quarantined file's folder again for its restore, and only that folder: its path may
// lead elsewhere by then, through a link or another folder put in its place by whoever owns it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/unique_fd.h"
#include "security_suite/security_suite_state.h"
#include "util/result.h"

namespace orvik::security_suite {

struct OriginalPlace {
  std::string folder;  // "." when the path holds no "/"
  std::string name;
};

// `original` split at its last "/"; none when what follows is empty, "." or "..", or when the
// path holds a NUL.
std::optional<OriginalPlace> original_place(std::string_view original);

// The folder that holds `original` now, reached without following a link
// (platform/open_folder.h); none when it cannot be reached so.
std::optional<OriginalFolder> mark_original_folder(std::string_view original);

// The folder of `place`, reached again without following a link, when it is the one `mark`
// names. A relative original follows the working folder: from another working folder than at
// the quarantine it names another folder, and only a link on the way is refused.
Result<platform::UniqueFd> reopen_original_folder(const OriginalPlace& place,
                                                  const std::optional<OriginalFolder>& mark);

}  // namespace orvik::security_suite
