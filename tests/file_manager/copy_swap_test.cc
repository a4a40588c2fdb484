// A copy into a folder that another user may write (a shared drop folder), while that user
// takes the copy's new folder away and puts something of theirs at its name.
#include <fcntl.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <thread>

#include "file_manager_test_app.h"
#include "platform/unique_fd.h"
#include "support/no_dac.h"

namespace orvik::file_manager {
namespace {

using namespace testing;
using platform::UniqueFd;

constexpr int source_files = 3000;
constexpr int most_attempts = 50;
// Each swap the planter wins comes at another moment of the copy.
constexpr int swaps_wanted = 3;
constexpr uid_t other_user = 65534;

// As root, this thread alone becomes the other user: the raw system calls change one thread's
// credentials, where libc's setresuid would change the whole process's. Otherwise the planter
// stays the test's own user, which a link still shows the copy refusing.
bool become_other_user_in_this_thread() {
  if (!orvik::testing::running_as_root()) return true;
  return ::syscall(SYS_setresgid, -1, other_user, -1) == 0 &&
         ::syscall(SYS_setresuid, -1, other_user, -1) == 0;
}

int usable_cpus() {
  cpu_set_t cpus;
  return ::sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 1;
}

std::size_t files_below(const fs::path& folder) {
  std::size_t count = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) count += entry.is_regular_file();
  return count;
}

// The folder the planter takes away once the copy has made it (in the drop folder, where the copy
// goes into `dest`), what it puts at its name, and the folder that would then receive the copy's
// files.
struct Plant {
  const char* what;
  const char* taken;
  const char* dest;
  std::function<bool(int drop, const char* name, const fs::path& kept)> plant;
  std::function<fs::path(const fs::path& drop, const fs::path& kept)> receiver;
  bool needs_other_user;
};

bool plant_link(int drop, const char* name, const fs::path& kept) {
  return ::symlinkat(kept.c_str(), drop, name) == 0;
}

bool plant_open_folder(int drop, const char* name, const fs::path&) {
  return ::mkdirat(drop, name, 0700) == 0 && ::fchmodat(drop, name, 0777, 0) == 0;
}

fs::path the_kept_folder(const fs::path&, const fs::path& kept) { return kept; }

const Plant plants[] = {
    {"a link to a folder of the copier's", "photos", "", plant_link, the_kept_folder, false},
    {"a folder of the planter's that the copier may write", "photos", "", plant_open_folder,
     [](const fs::path& drop, const fs::path&) { return drop / "photos"; }, true},
    {"a link in place of the destination the copy makes", "new", "new", plant_link, the_kept_folder, false},
};

TEST(FileCopyDestination, WhatIsPutInPlaceOfANewFolderReceivesNothing) {
  if (usable_cpus() < 2) GTEST_SKIP() << "the planter needs a processor of its own to race the copy";
  const fs::path dir = fresh_tree();
  for (int n = 0; n < source_files; ++n) make_file(dir / "photos" / fmt::format("img-{:04}.jpg", n), "jpeg");
  const fs::path drop = dir / "drop", kept = dir / "kept";
  fs::create_directories(drop);
  fs::create_directories(kept);
  fs::permissions(drop, fs::perms::all);
  const std::string source = (dir / "photos").string();

  for (const Plant& plant : plants) {
    if (plant.needs_other_user && !orvik::testing::running_as_root()) {
      std::printf("skipped %s: the tests do not run as root\n", plant.what);
      continue;
    }
    SCOPED_TRACE(plant.what);
    orvik::testing::run_without_dac([&] {
      const UniqueFd drop_fd(::open(drop.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
      ASSERT_TRUE(drop_fd);
      int swaps = 0;
      for (int attempt = 0; attempt < most_attempts && swaps < swaps_wanted; ++attempt) {
        bool swapped = false;
        enum class Planter { starting, ready, refused };
        std::atomic<Planter> state = Planter::starting;
        std::atomic<bool> copying = true;
        std::thread planter([&] {
          if (!become_other_user_in_this_thread()) {
            state = Planter::refused;
            return;
          }
          state = Planter::ready;
          // The new folder is empty only until the copy's first entry is in: removed then, as a
          // writer of the drop folder may, and something else put at its name.
          while (copying) {
            if (::unlinkat(drop_fd.get(), plant.taken, AT_REMOVEDIR) == 0) {
              swapped = plant.plant(drop_fd.get(), plant.taken, kept);
              return;
            }
          }
        });
        while (state == Planter::starting) std::this_thread::yield();
        const auto answer = fm("fm_copy", {{"sources", {source}}, {"dest", (drop / plant.dest).string()}});
        copying = false;
        planter.join();
        ASSERT_EQ(state, Planter::ready) << "the planter could not become the other user";

        EXPECT_EQ(files_below(kept), 0u) << "attempt " << attempt;
        if (swapped) {
          EXPECT_EQ(files_below(plant.receiver(drop, kept)), 0u) << "attempt " << attempt;
        }
        if (answer) {
          EXPECT_EQ(to_json_text(*answer), R"({"done":1})");
          EXPECT_FALSE(swapped);
          EXPECT_EQ(files_below(drop / plant.dest / "photos"), std::size_t{source_files}) << "a whole copy";
        } else {
          EXPECT_TRUE(answer.error() == "No such file or directory (os error 2)" ||
                      answer.error() == "Not a directory (os error 20)" ||
                      answer.error() == "Too many levels of symbolic links (os error 40)")
              << answer.error();
        }
        if (::testing::Test::HasFailure()) return;
        swaps += swapped;
        for (const auto& entry : fs::directory_iterator(drop)) fs::remove_all(entry.path());
        for (const auto& entry : fs::directory_iterator(kept)) fs::remove_all(entry.path());
      }
      EXPECT_EQ(swaps, swaps_wanted) << "the planter seldom got in between; the case proved too little";
    });
  }
}

}  // namespace
}  // namespace orvik::file_manager
