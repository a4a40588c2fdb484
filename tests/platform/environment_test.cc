/*
 * Checks the helpers that set, read and unset variables in this process's own environment. A value
 * must survive the round trip, an empty value must stay distinct from an unset name, and a name or
 * value the C environment cannot hold must be refused whole rather than cut short.
 */
#include "platform/environment.h"

#include <gtest/gtest.h>

#include <string>

namespace orvik::platform {
namespace {

using namespace std::string_literals;

TEST(Environment, SetReadAndUnset) {
  ASSERT_TRUE(set_env_var("ORVIK_PLATFORM_TEST", "a value = with sign"));
  EXPECT_EQ(env_var("ORVIK_PLATFORM_TEST"), "a value = with sign");
  // Present but empty is not the same as unset.
  ASSERT_TRUE(set_env_var("ORVIK_PLATFORM_TEST", ""));
  EXPECT_EQ(env_var("ORVIK_PLATFORM_TEST"), "");
  ASSERT_TRUE(unset_env_var("ORVIK_PLATFORM_TEST"));
  EXPECT_EQ(env_var("ORVIK_PLATFORM_TEST"), std::nullopt);
  EXPECT_TRUE(unset_env_var("ORVIK_PLATFORM_TEST")) << "unsetting what is unset is no failure";
}

TEST(Environment, RefusesWhatCannotBeAVariable) {
  struct Case {
    std::string name;
    std::string value;
  };
  // The s suffix keeps the NUL inside the std::string. A plain literal would end there, and the
  // third case would then pass the valid name ORVIK_NUL.
  for (const Case& c : {
           Case{"", "x"},
           Case{"A=B", "x"},
           Case{"ORVIK_NUL\0NAME"s, "x"},
           Case{"ORVIK_NUL_VALUE", "before\0after"s},
       }) {
    auto set = set_env_var(c.name, c.value);
    ASSERT_FALSE(set) << c.name;
    EXPECT_EQ(set.error(), "Invalid argument (os error 22)");
  }
  EXPECT_EQ(env_var("ORVIK_NUL"), std::nullopt) << "a name cut at its NUL must not be set";
  EXPECT_EQ(env_var("ORVIK_NUL_VALUE"), std::nullopt) << "a value cut at its NUL must not be set";
  EXPECT_EQ(env_var("HOME\0X"s), std::nullopt);
  // Relies on HOME being set where the tests run, so that a name cut at its NUL would hit a real
  // variable.
  EXPECT_FALSE(unset_env_var("HOME\0X"s));
  EXPECT_TRUE(env_var("HOME").has_value()) << "unsetting a name with a NUL must not unset its prefix";
}

}  // namespace
}  // namespace orvik::platform
