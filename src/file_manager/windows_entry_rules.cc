#include "file_manager/windows_entry_rules.h"

namespace orvik::file_manager {
namespace {

constexpr std::uint64_t unix_epoch_file_time = 116444736000000000ull;
constexpr std::uint64_t file_time_ticks_per_second = 10000000ull;

constexpr std::uint32_t readonly_attribute = 0x1;
constexpr std::uint32_t hidden_attribute = 0x2;
constexpr std::uint32_t directory_attribute = 0x10;
constexpr std::uint32_t reparse_point_attribute = 0x400;
constexpr std::uint32_t name_surrogate_bit = 0x20000000;

bool is_link(const WindowsAttributes& entry) {
  return (entry.attributes & reparse_point_attribute) != 0 && (entry.reparse_tag & name_surrogate_bit) != 0;
}

}  // namespace

std::uint64_t unix_secs_or_zero(std::optional<std::uint64_t> file_time) {
  if (!file_time || *file_time < unix_epoch_file_time) return 0;
  return (*file_time - unix_epoch_file_time) / file_time_ticks_per_second;
}

std::vector<std::string> windows_drive_roots() {
  std::vector<std::string> roots;
  for (char letter = 'A'; letter <= 'Z'; ++letter) roots.push_back(std::string{letter, ':', '\\'});
  return roots;
}

EntryFlags windows_entry_flags(const WindowsAttributes& own, const WindowsAttributes& described,
                               std::string_view final_name) {
  return {
      .dir = (described.attributes & directory_attribute) != 0 && !is_link(described),
      .link = is_link(own),
      .hidden = (own.attributes & hidden_attribute) != 0 || final_name.starts_with('.'),
      .readonly = (described.attributes & readonly_attribute) != 0,
  };
}

}  // namespace orvik::file_manager
