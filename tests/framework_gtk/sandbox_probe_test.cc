// The sandbox probe: on only where bubblewrap makes WebKit's namespaces, else off with the reason
// bubblewrap gave (or the reason it could not be started).
#include <gtest/gtest.h>

#include "framework/gtk/web_context.h"
#include "support/fake_programs.h"

namespace orvik::framework::gtk {
namespace {

TEST(SandboxProbe, OffWithTheReasonWhereBubblewrapCannotStart) {
  testing::FakeBin bin;
  bin.add("bwrap", "echo 'bwrap: No permissions to create new namespace' >&2\nexit 1");
  const SandboxProbe refused = probe_sandbox((bin.dir() / "bwrap").c_str());
  EXPECT_FALSE(refused.can_start);
  EXPECT_EQ(refused.reason, "bwrap: No permissions to create new namespace");

  const SandboxProbe missing = probe_sandbox((bin.dir() / "no-such-bwrap").c_str());
  EXPECT_FALSE(missing.can_start);
  EXPECT_NE(missing.reason.find("No such file or directory"), std::string::npos) << missing.reason;
}

TEST(SandboxProbe, OnWhereBubblewrapRunsItsNamespaces) {
  testing::FakeBin bin;
  const auto bwrap = bin.record("bwrap");
  EXPECT_TRUE(probe_sandbox(bwrap.path().c_str()).can_start);
  const auto calls = bin.calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].back(), "/bin/true") << "a bare name would be looked up where PATH says";
}

}  // namespace
}  // namespace orvik::framework::gtk
