// The shared record with no secret service at all: every operation fails with the store's
// message, and nothing is written anywhere in its place.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "platform/environment.h"
#include "shared_signin/credential_store.h"

namespace orvik::shared_signin {
namespace {

// Everything under the test's HOME, XDG folders and TMPDIR.
std::set<std::string> files_in_test_folders() {
  std::set<std::string> files;
  for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                           "XDG_RUNTIME_DIR", "TMPDIR"}) {
    auto folder = platform::env_var(name);
    if (!folder || folder->empty() || !std::filesystem::exists(*folder)) continue;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(*folder))
      files.insert(entry.path());
  }
  return files;
}

TEST(CredentialStoreUnavailable, EveryOperationFailsAndNothingIsWritten) {
  // No session bus to reach and no display to start one on.
  ASSERT_TRUE(platform::unset_env_var("DBUS_SESSION_BUS_ADDRESS"));
  ASSERT_TRUE(platform::unset_env_var("DISPLAY"));
  auto before = files_in_test_folders();

  SharedEntry entry = shared_entry();
  auto stored = store_shared_record(entry, SharedRecord::create("u1", "abcdefghij012345")->to_json());
  ASSERT_FALSE(stored);
  EXPECT_FALSE(stored.error().empty());
  auto read = read_shared_record(entry);
  ASSERT_FALSE(read);
  EXPECT_FALSE(read.error().empty());
  auto deleted = delete_shared_record(entry);
  ASSERT_FALSE(deleted);
  EXPECT_FALSE(deleted.error().empty());

  EXPECT_EQ(files_in_test_folders(), before);
}

}  // namespace
}  // namespace orvik::shared_signin
