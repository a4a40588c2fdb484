/*
 * Carries out changes to the file system and answers each with a small JSON object. New files, new
 * folders, copies and moves go through make_at_free_name, which offers a candidate path to a
 * callback: "taken" leads to the next number, an error ends the command. A rename has one name
 * only and fails when it is in use. Copies and moves handle their sources one after another, so
 * each source is checked against the disk as the earlier ones left it.
 */
#include "file_manager/file_operations.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "file_manager/copy_recursive.h"
#include "file_manager/file_entry.h"
#include "file_manager/free_name.h"
#include "file_manager/into_itself.h"
#include "file_manager/path_checks.h"
#include "platform/os_error.h"
#include "platform/recycle_bin.h"
#include "util/path_rules.h"

namespace orvik::file_manager {
namespace {

using platform::last_os_error;
using platform::os_error_text;

// The length is given because the literal holds a NUL that counts: nine visible characters and the
// NUL make 10. Without it the view would end before the NUL.
constexpr std::string_view refused_name_characters = std::string_view("/\\:*?\"<>|\0", 10);
constexpr char copy_into_itself[] = "cannot copy a folder into itself";
constexpr char move_into_itself[] = "cannot move a folder into itself";

Json path_answer(const std::string& path) { return Json{{"path", json_text(path)}}; }
Json done_answer(std::size_t done) { return Json{{"done", done}}; }

// Where an entry of `path` is acted on: its folder joined with its final name, so "a/." is a.
std::string entry_path(const std::string& path, std::string_view final) {
  return join_path(posix_path_rules, parent_path(posix_path_rules, path).value_or(""), final);
}

// Call this straight after the system call it judges, because it reads errno. Both a descriptor
// and mkdir's 0 count as made.
Result<Placed> taken_on_eexist(int made) {
  if (made >= 0) return Placed::made;
  if (errno == EEXIST) return Placed::taken;
  return fail(last_os_error());
}

// What a copy and a move check of each source before acting on it: its final name.
Result<std::string_view> source_name(const std::string& source, const std::string& dest, SourceLinks links,
                                     const char* into_itself) {
  const auto final = final_name(posix_path_rules, source);
  if (!final) return fail("bad source");
  // An empty folder would be the current one; the page never means that.
  if (dest.empty()) return fail(os_error_text(ENOENT));
  // Checked before any name is tried, so a refused source leaves nothing half made in `dest`.
  if (lands_inside_itself(source, dest, links)) return fail(into_itself);
  return *final;
}

// Every path is checked before the first source is acted on, so a NUL in the last source leaves
// the earlier ones untouched.
Status check_all(const std::vector<std::string>& sources, const std::string& dest) {
  if (auto checked = check_no_nul(sources); !checked) return checked;
  return check_no_nul(dest);
}

}  // namespace

Result<Json> fm_new_file(const std::string& path) {
  if (auto checked = check_no_nul(path); !checked) return fail(checked.error());
  auto made = make_at_free_name(path, [](const std::string& candidate) -> Result<Placed> {
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // Judged before close, which could change errno.
    auto placed = taken_on_eexist(fd);
    if (fd >= 0) ::close(fd);
    return placed;
  });
  if (!made) return fail(made.error());
  return path_answer(*made);
}

Result<Json> fm_mkdir(const std::string& path) {
  if (auto checked = check_no_nul(path); !checked) return fail(checked.error());
  auto made = make_at_free_name(path, [](const std::string& candidate) -> Result<Placed> {
    // A path under a missing folder also counts as free, so the candidate can arrive here without
    // its parents. mkdir makes only the last component and would fail with ENOENT.
    if (auto parents = make_folders(parent_path(posix_path_rules, candidate).value_or("")); !parents)
      return fail(parents.error());
    return taken_on_eexist(::mkdir(candidate.c_str(), 0777));
  });
  if (!made) return fail(made.error());
  return path_answer(*made);
}

Result<Json> fm_rename(const std::string& path, const std::string& name, const RenamePrimitive& primitive) {
  if (auto checked = check_no_nul(path); !checked) return fail(checked.error());
  // Refusing "/" also keeps the entry in its own folder, since the name is joined to that folder
  // below.
  if (name.empty() || name.find_first_of(refused_name_characters) != std::string::npos)
    return fail("invalid name");
  const auto final = final_name(posix_path_rules, path);
  if (!final) return fail(os_error_text(EINVAL));
  const std::string from = entry_path(path, *final);
  const std::string to = entry_path(path, name);
  constexpr char exists[] = "a file with this name already exists";
  struct stat own;
  // An unchanged name is refused here too, because lstat finds the entry itself.
  if (::lstat(to.c_str(), &own) == 0) return fail(exists);
  auto renamed = rename_no_replace(from, to, primitive);
  if (!renamed) return fail(renamed.error());
  // Something may have appeared at the name since the lstat above; the rename reports that instead
  // of replacing it.
  if (*renamed == Placed::taken) return fail(exists);
  return path_answer(to);
}

Result<Json> fm_copy(const std::vector<std::string>& sources, const std::string& dest) {
  if (auto checked = check_all(sources, dest); !checked) return fail(checked.error());
  for (const std::string& source : sources) {
    // Links are followed, so a link to a folder is compared as the folder it leads to.
    auto name = source_name(source, dest, SourceLinks::follow, copy_into_itself);
    if (!name) return fail(name.error());
    auto copied = make_at_free_name(join_path(posix_path_rules, dest, *name), [&](const std::string& target) {
      return copy_recursive(source, target, copy_into_itself);
    });
    if (!copied) return fail(copied.error());
  }
  return done_answer(sources.size());
}

Result<Json> fm_move(const std::vector<std::string>& sources, const std::string& dest,
                     const RenamePrimitive& primitive) {
  if (auto checked = check_all(sources, dest); !checked) return fail(checked.error());
  for (const std::string& source : sources) {
    // A move takes the link itself, not its target. With /a/l linking to /a/d, moving /a/l into
    // /a/d is allowed, while copying it there is refused.
    auto name = source_name(source, dest, SourceLinks::as_they_stand, move_into_itself);
    if (!name) return fail(name.error());
    const std::string from = entry_path(source, *name);
    // Another volume, a folder that may not be changed, a file in use: the rename's error is
    // dropped and the entry is copied instead, at the same free name.
    bool copied = false;
    auto moved = make_at_free_name(join_path(posix_path_rules, dest, *name),
                                   [&](const std::string& target) -> Result<Placed> {
                                     // A "taken" from the rename is a result, not an error, so it
                                     // goes back and the next number is tried by rename again.
                                     // Only an error sets `copied`, and it stays set for this
                                     // source: if the rename to "a.txt" fails and the copy then
                                     // finds "a.txt" taken, "a (2).txt" is copied without another
                                     // rename.
                                     if (!copied) {
                                       if (auto renamed = rename_no_replace(from, target, primitive))
                                         return renamed;
                                       copied = true;
                                     }
                                     return copy_recursive(from, target, move_into_itself);
                                   });
    if (!moved) return fail(moved.error());
    // The source goes to the trash only after its copy was made, so a failed copy never costs the
    // source. After a rename nothing is left at `from` to recycle.
    if (copied) {
      const std::string recycled[] = {from};
      if (auto trashed = platform::move_to_recycle_bin(recycled); !trashed) return fail(trashed.error());
    }
  }
  // Reached only when every source succeeded, so the size of the list is the number done.
  return done_answer(sources.size());
}

Result<Json> fm_trash(const std::vector<std::string>& paths) {
  if (auto trashed = platform::move_to_recycle_bin(paths); !trashed) return fail(trashed.error());
  return done_answer(paths.size());
}

}  // namespace orvik::file_manager
