// The names in an open folder, read once.
#pragma once

#include <string>
#include <vector>

namespace orvik::security_suite {

struct ListedEntry {
  std::string name;
  unsigned char type;  // d_type; DT_UNKNOWN when the file system does not say
};

// Every entry of the folder open as `fd` but "." and "..", in the order the file system lists
// them. Entries past a failed read are left out.
std::vector<ListedEntry> list_folder(int fd);

}  // namespace orvik::security_suite
