#include "platform/system_info/users.h"

#include <pwd.h>

#include <cerrno>
#include <vector>

namespace orvik::platform::system_info {

std::optional<std::string> login_name_of(uid_t uid) {
  std::vector<char> buffer(4096);
  while (true) {
    passwd entry{};
    passwd* found = nullptr;
    const int error = ::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found);
    if (error == ERANGE && buffer.size() < (1u << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (error != 0 || !found || !found->pw_name) return std::nullopt;
    return std::string(found->pw_name);
  }
}

std::map<uid_t, std::optional<std::string>> login_names_of(const std::set<uid_t>& uids) {
  std::map<uid_t, std::optional<std::string>> names;
  for (uid_t uid : uids) names.emplace(uid, login_name_of(uid));
  return names;
}

}  // namespace orvik::platform::system_info
