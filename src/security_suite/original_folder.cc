#include "security_suite/original_folder.h"

#include <sys/stat.h>

#include <utility>

#include "platform/open_folder.h"
#include "platform/os_error.h"

namespace orvik::security_suite {
namespace {

struct Reached {
  platform::UniqueFd fd;
  OriginalFolder mark;
};

Result<Reached> reach(const std::string& folder) {
  auto opened = platform::open_folder_without_links(folder);
  if (!opened) return fail(opened.error());
  struct stat start {};
  struct stat reached {};
  if (stat(folder.starts_with('/') ? "/" : ".", &start) != 0 || fstat(opened->get(), &reached) != 0) {
    return fail(platform::last_os_error());
  }
  return Reached{std::move(*opened), {platform::file_id_of(start), platform::file_id_of(reached)}};
}

}  // namespace

std::optional<OriginalPlace> original_place(std::string_view original) {
  const std::size_t slash = original.rfind('/');
  OriginalPlace place;
  place.folder =
      slash == std::string_view::npos ? "." : std::string(original.substr(0, slash == 0 ? 1 : slash));
  place.name = slash == std::string_view::npos ? original : original.substr(slash + 1);
  if (place.name.empty() || place.name == "." || place.name == ".." ||
      original.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  return place;
}

std::optional<OriginalFolder> mark_original_folder(std::string_view original) {
  const auto place = original_place(original);
  if (!place) return std::nullopt;
  auto reached = reach(place->folder);
  if (!reached) return std::nullopt;
  return reached->mark;
}

Result<platform::UniqueFd> reopen_original_folder(const OriginalPlace& place,
                                                  const std::optional<OriginalFolder>& mark) {
  if (!mark) return fail("the folder was not reached without a link when the file was quarantined");
  auto reached = reach(place.folder);
  if (!reached) return fail(reached.error());
  if (reached->mark.start == mark->start && reached->mark.folder != mark->folder) {
    return fail("the folder is not the one the file was quarantined from");
  }
  return std::move(reached->fd);
}

}  // namespace orvik::security_suite
