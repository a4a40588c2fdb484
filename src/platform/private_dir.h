// Folders private to the user in places other users can write to, such as the temporary folder.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace orvik::platform {

// The user's temporary folder: TMPDIR when it is set and not empty, else /tmp.
std::filesystem::path temp_dir();

// What to do with a folder of the user's own that is already there.
enum class ExistingFolder {
  tighten,  // its mode is set to 0700
  keep,     // used as it is (other programs of the suite may have made it)
};

struct PrivateDirError {
  enum class Kind {
    not_private,  // a link, a file, or a folder owned by another user stands at the name
    failed,       // the folder could not be made or checked; `os_text` says why
  };
  Kind kind;
  std::string os_text;
};

// Makes `path` a folder only the user can use: a new one is created with mode 0700; an existing
// one must be a real folder (not a link) owned by the user, and is then tightened or kept as
// `existing` asks. The last component is checked without following links, so a link planted at
// the name is refused rather than followed.
std::expected<void, PrivateDirError> ensure_private_dir(const std::filesystem::path& path,
                                                        ExistingFolder existing);

}  // namespace orvik::platform
