/*
 * Walks through the wanted path and its numbered variants, skips those in use and lets the
 * caller's maker try each free one. The check only saves attempts; the maker's own answer decides.
 */
#include "file_manager/free_name.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/os_error.h"
#include "util/numbered_name.h"
#include "util/path_rules.h"

namespace orvik::file_manager {
namespace {

bool is_free(const std::string& path) {
  struct stat own;
  // Any lstat failure counts as free, not just a missing entry; the maker then meets the real
  // error and reports it.
  return ::lstat(path.c_str(), &own) != 0;
}

}  // namespace

Result<std::string> make_at_free_name(const std::string& wanted, const MakeAt& make) {
  const auto final = final_name(posix_path_rules, wanted);
  // A path with no final name ("/", "x/..") numbers a name inside it.
  const std::string folder = final ? parent_path(posix_path_rules, wanted).value_or("") : wanted;
  const std::string name(final.value_or(""));
  // The round before first_free_number stands for the wanted path unnumbered. With "a.txt" in use,
  // n = 1 skips it and n = 2 tries "a (2).txt".
  for (unsigned n = first_free_number - 1; n <= last_free_number; ++n) {
    const std::string candidate =
        n < first_free_number ? wanted : join_path(posix_path_rules, folder, numbered_name(name, n));
    if (!is_free(candidate)) continue;
    auto placed = make(candidate);
    if (!placed) return fail(placed.error());
    if (*placed == Placed::made) return candidate;
  }
  return fail(platform::os_error_text(EEXIST));
}

Result<std::string> free_destination_path(const std::string& wanted) {
  return make_at_free_name(wanted, [](const std::string&) -> Result<Placed> { return Placed::made; });
}

}  // namespace orvik::file_manager
