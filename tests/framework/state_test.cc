#include "framework/state.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>

namespace orvik::framework {
namespace {

struct Slot {
  std::string path;
};
struct Other {
  int count = 0;
};

TEST(StateRegistry, TheFirstRegistrationOfATypeWins) {
  StateRegistry states;
  EXPECT_EQ(states.get<Slot>(), nullptr);
  EXPECT_TRUE(states.manage(Slot{"first"}));
  EXPECT_FALSE(states.manage(Slot{"second"}));
  auto slot = states.get<Slot>();
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot->lock()->path, "first");
  EXPECT_EQ(states.get<Other>(), nullptr) << "keyed by type, not by registration order";
}

TEST(StateRegistry, EachStateHasALockOfItsOwn) {
  StateRegistry states;
  ASSERT_TRUE(states.manage(Slot{}));
  ASSERT_TRUE(states.manage(Other{}));
  auto held = states.get<Slot>()->lock();
  // With one lock shared between the states this would wait for ever behind `held`.
  auto other = std::async(std::launch::async, [&] {
    auto guard = states.get<Other>()->lock();
    return ++guard->count;
  });
  ASSERT_EQ(other.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  EXPECT_EQ(other.get(), 1);
  // And the same state is exclusive: a second holder waits until the first lets go.
  auto same = std::async(std::launch::async, [&] { return states.get<Slot>()->lock()->path; });
  EXPECT_EQ(same.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
  held->path = "written while held";
  { auto release = std::move(held); }
  EXPECT_EQ(same.get(), "written while held");
}

}  // namespace
}  // namespace orvik::framework
