#include "file_manager/copy_recursive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <utility>
#include <vector>

#include "file_manager/folder_listing.h"
#include "platform/os_error.h"
#include "platform/unique_fd.h"
#include "util/path_rules.h"

namespace orvik::file_manager {
namespace {

using platform::last_os_error;
using platform::os_error_text;
using platform::UniqueFd;

constexpr std::size_t copy_buffer_bytes = 256 * 1024;

using Identity = std::pair<dev_t, ino_t>;

bool is_special(mode_t mode) { return !S_ISREG(mode) && !S_ISDIR(mode); }

Status copy_data(int from, int to) {
  std::vector<char> buffer(copy_buffer_bytes);
  while (true) {
    const ssize_t got = ::read(from, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return fail(last_os_error());
    if (got == 0) return ok();
    if (auto written =
            platform::write_all(to, std::string_view(buffer.data(), static_cast<std::size_t>(got)));
        !written)
      return written;
  }
}

class Copier {
 public:
  explicit Copier(std::string_view into_itself) : into_itself_(into_itself) {}

  // `top` is the entry the caller named: only there is a taken name an answer rather than an
  // error, and a FIFO, socket or device refused rather than left out.
  Result<Placed> copy(const std::string& source, const std::string& target, bool top) {
    struct stat described;
    if (::stat(source.c_str(), &described) != 0) return fail(last_os_error());
    if (S_ISDIR(described.st_mode)) return copy_folder(source, target, described, top);
    if (is_special(described.st_mode)) return skip_special(top);
    return copy_file(source, target, top);
  }

 private:
  Result<Placed> skip_special(bool top) {
    if (top) return fail(os_error_text(EOPNOTSUPP));
    return Placed::made;
  }

  Result<Placed> name_taken(bool top) {
    if (top) return Placed::taken;
    return fail(os_error_text(EEXIST));
  }

  Result<Placed> copy_file(const std::string& source, const std::string& target, bool top) {
    UniqueFd in(::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!in) return fail(last_os_error());
    struct stat opened;
    if (::fstat(in.get(), &opened) != 0) return fail(last_os_error());
    if (!S_ISREG(opened.st_mode)) return skip_special(top);
    UniqueFd out(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!out) return errno == EEXIST ? name_taken(top) : fail(last_os_error());
    auto copied = fill_file(in.get(), std::move(out), opened);
    if (!copied) {
      ::unlink(target.c_str());
      return fail(copied.error());
    }
    return Placed::made;
  }

  static Status fill_file(int in, UniqueFd out, const struct stat& source) {
    if (auto data = copy_data(in, out.get()); !data) return data;
    // The mode given to open is cut by the umask; the source's bits are set afterwards.
    if (::fchmod(out.get(), source.st_mode & 0777) != 0) return fail(last_os_error());
    const timespec times[2] = {source.st_atim, source.st_mtim};
    if (::futimens(out.get(), times) != 0) return fail(last_os_error());
    return out.close();
  }

  Result<Placed> copy_folder(const std::string& source, const std::string& target,
                             const struct stat& described, bool top) {
    const Identity identity{described.st_dev, described.st_ino};
    if (std::ranges::find(chain_, identity) != chain_.end() || made_.contains(identity))
      return fail(std::string(into_itself_));
    auto listing = FolderListing::open(source);
    if (!listing) return fail(listing.error());
    if (top) {
      if (auto parents = make_folders(parent_path(posix_path_rules, target).value_or("")); !parents)
        return fail(parents.error());
    }
    if (::mkdir(target.c_str(), 0777) != 0) return errno == EEXIST ? name_taken(top) : fail(last_os_error());
    struct stat made;
    if (::stat(target.c_str(), &made) == 0) made_.emplace(made.st_dev, made.st_ino);

    chain_.push_back(identity);
    std::string name;
    while (auto item = listing->next()) {
      name.assign(item->name);
      auto copied =
          copy(join_path(posix_path_rules, source, name), join_path(posix_path_rules, target, name), false);
      if (!copied) return fail(copied.error());
    }
    chain_.pop_back();
    return Placed::made;
  }

  std::string_view into_itself_;
  std::vector<Identity> chain_;
  std::set<Identity> made_;
};

}  // namespace

Result<Placed> copy_recursive(const std::string& source, const std::string& target,
                              std::string_view into_itself) {
  return Copier(into_itself).copy(source, target, true);
}

Status make_folders(const std::string& path) {
  struct stat existing;
  if (path.empty() || (::stat(path.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode))) return ok();
  if (auto parent = parent_path(posix_path_rules, path)) {
    if (auto made = make_folders(*parent); !made) return made;
  }
  if (::mkdir(path.c_str(), 0777) == 0) return ok();
  const int error = errno;
  if (error == EEXIST && ::stat(path.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode)) return ok();
  return fail(os_error_text(error));
}

}  // namespace orvik::file_manager
