// A fixture tree standing in for the running system's /proc, /sys, /dev and /etc, for readers
// that take a root prefix.
//
//   SystemTree tree;
//   tree.write("/proc/meminfo", "MemTotal: 100 kB\n");
//   tree.add_process({.pid = 42, .comm = "sleep"});
//   ... read_memory(tree.root()) ...
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace orvik::testing {

class SystemTree {
 public:
  SystemTree();
  ~SystemTree();
  SystemTree(const SystemTree&) = delete;
  SystemTree& operator=(const SystemTree&) = delete;

  const std::filesystem::path& root() const { return root_; }
  // `path` is absolute as on the system ("/proc/stat"); folders are made as needed.
  std::filesystem::path at(std::string_view path) const;
  void write(std::string_view path, const std::string& bytes) const;
  void link(std::string_view path, const std::string& target) const;

  struct Process {
    std::uint32_t pid = 0;
    std::int64_t ppid = 1;
    std::string comm = "proc";
    char state = 'S';
    std::uint64_t flags = 0;
    std::uint64_t utime = 0, stime = 0;
    std::uint64_t start_ticks = 100;
    std::uint64_t vsize = 0;
    std::int64_t rss = 0;
  };
  // /proc/<pid>/stat as the kernel writes it.
  void add_process(const Process& process) const;
  void remove_process(std::uint32_t pid) const;

 private:
  std::filesystem::path root_;
};

}  // namespace orvik::testing
