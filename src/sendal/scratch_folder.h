// A private folder for the files a signature check hands to its checker, removed afterwards.
#pragma once

#include <filesystem>

#include "util/result.h"

namespace orvik::sendal {

class ScratchFolder {
 public:
  // A fresh 0700 folder under the temporary folder.
  static Result<ScratchFolder> make();

  ScratchFolder(ScratchFolder&& other) noexcept;
  ScratchFolder& operator=(ScratchFolder&&) = delete;
  ~ScratchFolder();

  const std::filesystem::path& path() const { return path_; }

 private:
  explicit ScratchFolder(std::filesystem::path path) : path_(std::move(path)) {}
  std::filesystem::path path_;
};

}  // namespace orvik::sendal
