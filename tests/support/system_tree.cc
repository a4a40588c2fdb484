/*
 * Builds a throwaway folder of fake system files. Each path given to a method is joined to the
 * root by at(), and add_process goes through write, which makes the parent folders first. The
 * destructor removes the tree and ignores errors, since it must not throw.
 */
#include "support/system_tree.h"

#include <system_error>

#include "support/fake_programs.h"

namespace orvik::testing {

SystemTree::SystemTree() : root_(fresh_test_folder("system-tree-")) {}

SystemTree::~SystemTree() {
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

// Joined as text because operator/ would drop the root when given an absolute path: "/proc/stat"
// must end up below the root.
fs::path SystemTree::at(std::string_view path) const { return root_.string() + std::string(path); }

void SystemTree::write(std::string_view path, const std::string& bytes) const {
  const fs::path file = at(path);
  fs::create_directories(file.parent_path());
  write_file(file, bytes);
}

void SystemTree::link(std::string_view path, const std::string& target) const {
  const fs::path file = at(path);
  fs::create_directories(file.parent_path());
  fs::create_symlink(target, file);
}

void SystemTree::add_process(const Process& p) const {
  const std::string pid = std::to_string(p.pid);
  // Fields 3 to 52 of proc(5); the ones readers use are filled in.
  std::string line = pid + " (" + p.comm + ") " + std::string(1, p.state) + " " + std::to_string(p.ppid) +
                     " 0 0 0 -1 " + std::to_string(p.flags) + " 0 0 0 0 " + std::to_string(p.utime) + " " +
                     std::to_string(p.stime) + " 0 0 20 0 1 0 " + std::to_string(p.start_ticks) + " " +
                     std::to_string(p.vsize) + " " + std::to_string(p.rss);
  // rss above was field 24, so these 28 zeros complete the 52.
  for (int field = 25; field <= 52; ++field) line += " 0";
  write("/proc/" + pid + "/stat", line + "\n");
}

void SystemTree::remove_process(std::uint32_t pid) const {
  fs::remove_all(at("/proc/" + std::to_string(pid)));
}

}  // namespace orvik::testing
