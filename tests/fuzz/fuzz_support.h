// What the fuzz targets share: the input as text or bytes, held in an anonymous file for the
// readers that take a descriptor, and a check that stops the run with its reason.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <string_view>

#include "platform/unique_fd.h"

namespace orvik::fuzz {

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// A property the reader must keep: when it does not, the run ends here and libFuzzer keeps the
// input that showed it.
inline void require(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "property broken: %s\n", property);
  std::abort();
}

// The input as a file of its own, for readers that read through a descriptor.
inline platform::UniqueFd file_holding(std::span<const std::uint8_t> bytes) {
  platform::UniqueFd fd(::memfd_create("fuzz-input", MFD_CLOEXEC));
  require(fd.get() >= 0, "memfd_create works");
  require(bool(platform::write_all(fd.get(), bytes)), "the input can be written");
  return fd;
}

// A fresh folder of the target's own under the temporary folder, made once per process, for
// readers that take a tree (a /proc of the input's making).
inline std::filesystem::path scratch_folder(const char* prefix) {
  std::string folder = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
  require(::mkdtemp(folder.data()) != nullptr, "a scratch folder can be made");
  return folder;
}

// `file` made to hold exactly `bytes`.
inline void write_file(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

}  // namespace orvik::fuzz
