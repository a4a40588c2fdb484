// Login names of the passwd database.
#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <set>
#include <string>

namespace orvik::platform::system_info {

// The login name of `uid` (the system's bytes), or none when the database has no entry for it.
std::optional<std::string> login_name_of(uid_t uid);

// The names of the given uids, each looked up once.
std::map<uid_t, std::optional<std::string>> login_names_of(const std::set<uid_t>& uids);

}  // namespace orvik::platform::system_info
