#include "main/app_name.h"

#include <gtest/gtest.h>
#include <orvik/build_settings.h>
#include <stdlib.h>

#include <cstdint>

namespace orvik::shell {
namespace {

TEST(AppName, PersianInAnyVariantElseLatin) {
  const struct {
    std::uint16_t language_id;
    bool persian;
  } cases[] = {
      {0x0429, true},
      {0x0029, true},
      {0x0829, true},
      {0xFC29, true},
      {0x0409, false},
      {0x0401, false},
      {0x040C, false},
      {0x0000, false},
      {0x0028, false},
      // The primary language is 10 bits wide, not 8.
      {0x0129, false},
      {0x0229, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(app_name_for_language(c.language_id), c.persian ? "کوروِل" : "Quorvel")
        << std::hex << c.language_id;
  }
}

TEST(AppName, FollowsTheUserLocale) {
  const struct {
    const char* lang;
    bool persian;
  } cases[] = {
      {"fa_IR.UTF-8", true}, {"fa", true}, {"en_US.UTF-8", false}, {"ar_SA.UTF-8", false}, {"C", false}};
  for (const char* other : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) unsetenv(other);
  for (const auto& c : cases) {
    setenv("LANG", c.lang, 1);
    EXPECT_EQ(localized_app_name(), c.persian ? "کوروِل" : "Quorvel") << c.lang;
  }
}

}  // namespace
}  // namespace orvik::shell
