#include "file_manager/copy_recursive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <utility>
#include <vector>

#include "file_manager/file_data_copy.h"
#include "file_manager/folder_listing.h"
#include "platform/file_id.h"
#include "platform/os_error.h"
#include "platform/unique_fd.h"
#include "util/path_rules.h"

namespace orvik::file_manager {
namespace {

using platform::file_id_of;
using platform::FileId;
using platform::last_os_error;
using platform::os_error_text;
using platform::os_status;
using platform::UniqueFd;

bool is_special(mode_t mode) { return !S_ISREG(mode) && !S_ISDIR(mode); }

// The source's mode bits and times, given to a copy once its content is in.
Status take_attributes(int fd, const struct stat& source) {
  if (auto mode = os_status(::fchmod(fd, source.st_mode & 0777)); !mode) return mode;
  const timespec times[2] = {source.st_atim, source.st_mtim};
  return os_status(::futimens(fd, times));
}

Result<UniqueFd> open_folder(const std::string& path) {
  UniqueFd fd(::open(path.empty() ? "." : path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!fd) return fail(last_os_error());
  return fd;
}

struct MadeFolder {
  UniqueFd fd;
  FileId id;
};

// The folder this copy has just made at `name` in `parent`, opened with `access` (O_PATH or
// O_RDONLY) as it stands: anyone who can write `parent` can put a link or a folder of theirs in
// its place, so it must be a real folder, and this user's.
Result<MadeFolder> open_made_folder(int parent, const std::string& name, int access) {
  UniqueFd made(::openat(parent, name.c_str(), access | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!made) return fail(last_os_error());
  struct stat info;
  if (::fstat(made.get(), &info) != 0) return fail(last_os_error());
  if (!S_ISDIR(info.st_mode)) return fail(os_error_text(ENOTDIR));
  if (info.st_uid != ::geteuid()) return fail(os_error_text(ELOOP));
  return MadeFolder{std::move(made), file_id_of(info)};
}

// `path` opened to make entries in, with every missing folder up to it made first (mode 0777
// under the umask). What is there already is taken as the path names it, links and all; a folder
// made here is opened from its parent's descriptor, so nothing put in its place is followed.
Result<UniqueFd> open_making_folders(const std::string& path) {
  struct stat existing;
  if (path.empty() || (::stat(path.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode)))
    return open_folder(path);
  auto above = open_making_folders(parent_path(posix_path_rules, path).value_or(""));
  if (!above) return above;
  const auto final = final_name(posix_path_rules, path);
  if (!final) return open_folder(path);  // "x/..": x is made now
  const std::string name(*final);
  if (::mkdirat(above->get(), name.c_str(), 0777) == 0) {
    auto made = open_made_folder(above->get(), name, O_PATH);
    if (!made) return fail(made.error());
    return std::move(made->fd);
  }
  if (errno != EEXIST) return fail(last_os_error());
  // Something came to the name meanwhile: a folder is accepted as it stands, a link or a file
  // is in the way.
  UniqueFd there(::openat(above->get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!there) return fail(os_error_text(EEXIST));
  return there;
}

enum class Missing { refused, made };

// The folder an entry is made in. Below the top it is a folder this copy made, open already; for
// the entry the caller named it is the target's folder, opened by its path when first needed (so
// a source that cannot be read says so before a missing destination does). O_PATH: a drop folder
// that others may write but not list is enough.
class TargetFolder {
 public:
  explicit TargetFolder(int fd) : fd_(fd) {}
  explicit TargetFolder(std::string path) : path_(std::move(path)) {}

  bool is_top() const { return fd_ < 0; }

  // For the top folder, `missing` says whether missing folders up to it are made.
  Result<int> fd(Missing missing = Missing::refused) {
    if (fd_ >= 0) return fd_;
    if (!opened_) {
      auto opened = missing == Missing::made ? open_making_folders(path_) : open_folder(path_);
      if (!opened) return fail(opened.error());
      opened_ = std::move(*opened);
    }
    return opened_.get();
  }

 private:
  int fd_ = -1;
  std::string path_;
  UniqueFd opened_;
};

class Copier {
 public:
  explicit Copier(std::string_view into_itself) : into_itself_(into_itself) {}

  // Only at the top is a taken name an answer rather than an error, and a FIFO, socket or
  // device refused rather than left out.
  Result<Placed> copy(const std::string& source, TargetFolder& folder, const std::string& name) {
    struct stat described;
    if (::stat(source.c_str(), &described) != 0) return fail(last_os_error());
    if (S_ISDIR(described.st_mode)) return copy_folder(source, folder, name, described);
    if (is_special(described.st_mode)) return skip_special(folder);
    return copy_file(source, folder, name);
  }

 private:
  static Result<Placed> skip_special(const TargetFolder& folder) {
    if (folder.is_top()) return fail(os_error_text(EOPNOTSUPP));
    return Placed::made;
  }

  static Result<Placed> name_taken(const TargetFolder& folder) {
    if (folder.is_top()) return Placed::taken;
    return fail(os_error_text(EEXIST));
  }

  Result<Placed> copy_file(const std::string& source, TargetFolder& folder, const std::string& name) {
    UniqueFd in(::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!in) return fail(last_os_error());
    struct stat opened;
    if (::fstat(in.get(), &opened) != 0) return fail(last_os_error());
    if (!S_ISREG(opened.st_mode)) return skip_special(folder);
    auto at = folder.fd();
    if (!at) return fail(at.error());
    UniqueFd out(::openat(*at, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!out) return errno == EEXIST ? name_taken(folder) : fail(last_os_error());
    auto copied = fill_file(in.get(), std::move(out), opened);
    if (!copied) {
      ::unlinkat(*at, name.c_str(), 0);
      return fail(copied.error());
    }
    return Placed::made;
  }

  Status fill_file(int in, UniqueFd out, const struct stat& source) {
    if (auto data = data_.copy(in, out.get(), source); !data) return data;
    // The mode given to openat is cut by the umask; the source's bits are set afterwards.
    if (auto attributes = take_attributes(out.get(), source); !attributes) return attributes;
    return out.close();
  }

  Result<Placed> copy_folder(const std::string& source, TargetFolder& folder, const std::string& name,
                             const struct stat& described) {
    const FileId identity = file_id_of(described);
    if (std::ranges::find(chain_, identity) != chain_.end() || made_.contains(identity))
      return fail(std::string(into_itself_));
    auto listing = FolderListing::open(source);
    if (!listing) return fail(listing.error());
    auto at = folder.fd(Missing::made);
    if (!at) return fail(at.error());
    auto made = make_own_folder(*at, name);
    if (!made) return fail(made.error());
    if (!*made) return name_taken(folder);
    TargetFolder inside(made->get());

    chain_.push_back(identity);
    std::string entry_name;
    while (auto item = listing->next()) {
      entry_name.assign(item->name);
      auto copied = copy(join_path(posix_path_rules, source, entry_name), inside, entry_name);
      if (!copied) return fail(copied.error());
    }
    chain_.pop_back();
    // Closed to everyone else until now: a private folder's files are never open to others
    // between their copy and their folder's.
    if (auto attributes = take_attributes(made->get(), described); !attributes)
      return fail(attributes.error());
    return Placed::made;
  }

  // `name` made in the folder `at` as a folder only this user may enter, and opened: no
  // descriptor when the name is taken.
  Result<UniqueFd> make_own_folder(int at, const std::string& name) {
    if (::mkdirat(at, name.c_str(), 0700) != 0) {
      if (errno == EEXIST) return UniqueFd();
      return fail(last_os_error());
    }
    auto made = open_made_folder(at, name, O_RDONLY);
    if (!made) return fail(made.error());
    made_.insert(made->id);
    return std::move(made->fd);
  }

  std::string_view into_itself_;
  std::vector<FileId> chain_;
  std::set<FileId> made_;
  FileDataCopy data_;
};

}  // namespace

Result<Placed> copy_recursive(const std::string& source, const std::string& target,
                              std::string_view into_itself) {
  const auto name = final_name(posix_path_rules, target);
  if (!name) return fail(os_error_text(EINVAL));
  TargetFolder folder(parent_path(posix_path_rules, target).value_or(""));
  return Copier(into_itself).copy(source, folder, std::string(*name));
}

Status make_folders(const std::string& path) {
  if (auto opened = open_making_folders(path); !opened) return fail(opened.error());
  return ok();
}

}  // namespace orvik::file_manager
