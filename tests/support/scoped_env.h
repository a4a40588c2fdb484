// Environment variables set or removed for one test and put back afterwards.
//
//   ScopedEnv data_home("XDG_DATA_HOME", "/tmp/x");           // one variable
//   ScopedEnv env;                                            // several, chained
//   env.set("ORVIK_SIGNIN_DIR", folder).set("ORVIK_SHARED_SIGNIN", std::nullopt);
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/environment.h"

namespace orvik::testing {

class ScopedEnv {
 public:
  ScopedEnv() = default;
  ScopedEnv(const std::string& name, std::optional<std::string> value) { set(name, std::move(value)); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  // Puts the variables back in the reverse order they were set, so each ends as it was first.
  ~ScopedEnv() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) (void)apply(it->first, it->second);
  }

  // Sets `name` to `value`, or removes it when `value` is none.
  ScopedEnv& set(const std::string& name, std::optional<std::string> value) {
    saved_.emplace_back(name, platform::env_var(name));
    if (!apply(name, value)) ADD_FAILURE() << "cannot set " << name;
    return *this;
  }

 private:
  static bool apply(const std::string& name, const std::optional<std::string>& value) {
    return bool(value ? platform::set_env_var(name, *value) : platform::unset_env_var(name));
  }

  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace orvik::testing
