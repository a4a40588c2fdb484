// A fresh folder under TMPDIR for one test, removed with everything in it afterwards.
//
// Its scripts are written directly, with no PATH of their own and on no PATH until a test puts
// the folder there: the runner's tests need programs at known places that nothing but the runner
// under test starts.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "support/fake_programs.h"

namespace orvik::platform::testing {

class TempFolder {
 public:
  TempFolder() : path_(orvik::testing::fresh_test_folder("platform.")) {}
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // Writes `body` to `name` with `mode` and gives its full path.
  std::string write(std::string_view name, std::string_view body, mode_t mode = 0644) const {
    const std::filesystem::path file = path_ / name;
    orvik::testing::write_file(file, std::string(body));
    ::chmod(file.c_str(), mode);
    return file.string();
  }
  // A shell script run by /bin/sh.
  std::string script(std::string_view name, std::string_view body) const {
    return write(name, "#!/bin/sh\n" + std::string(body) + "\n", 0755);
  }

 private:
  std::filesystem::path path_;
};

}  // namespace orvik::platform::testing
