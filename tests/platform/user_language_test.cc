#include "platform/user_language.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/environment.h"

namespace orvik::platform {
namespace {

TEST(LanguageIdForLocale, Table) {
  struct Case {
    const char* locale;
    std::uint16_t id;
  };
  for (const Case& c : {
           Case{"fa_IR.UTF-8", 0x0429},
           Case{"fa", 0x0429},
           Case{"fa_AF", 0x0429},
           Case{"en_US", 0x0409},
           Case{"en_GB.UTF-8", 0x0809},
           Case{"ar", 0x0401},
           Case{"ar_EG.UTF-8", 0x0C01},
           Case{"de_LU.UTF-8", 0x0407},  // a territory without a row falls back to its language
           Case{"pt_BR.UTF-8", 0x0416},
           Case{"pt_PT", 0x0816},
           Case{"zh_TW.Big5", 0x0404},
           Case{"zh_CN.GB18030", 0x0804},
           Case{"sr_RS@latin", 0x281A},
           Case{"fil_PH", 0x0464},
           Case{"FA_ir", 0x0429},
           Case{"C", 0x0409},
           Case{"C.UTF-8", 0x0409},
           Case{"POSIX", 0x0409},
           Case{"", 0x0409},
           Case{"xx_YY.UTF-8", 0x0409},
       }) {
    EXPECT_EQ(language_id_for_locale(c.locale), c.id) << c.locale;
  }
}

TEST(PrimaryLanguageId, LowTenBits) {
  EXPECT_EQ(primary_language_id(0x0429), 0x29);
  EXPECT_EQ(primary_language_id(0x0C01), 0x01);
  EXPECT_EQ(primary_language_id(0xFFFF), 0x3FF);
}

TEST(UserDefaultUiLanguage, FirstVariableSetWins) {
  struct Case {
    std::optional<std::string> language, lc_all, lc_messages, lang;
    std::uint16_t id;
  };
  const auto none = std::nullopt;
  for (const Case& c : {
           Case{"fa:en", "en_US.UTF-8", none, "en_US.UTF-8", 0x0429},
           Case{":fa_IR:en", none, none, none, 0x0429},
           Case{"", "ar_SA.UTF-8", "en_US", "fa_IR", 0x0401},
           Case{none, "", "fa_IR.UTF-8", "en_US", 0x0429},
           Case{none, "en_US", "fa_IR.UTF-8", "fa_IR", 0x0409},
           Case{none, none, none, "fa_IR.UTF-8", 0x0429},
           Case{none, none, none, "C", 0x0409},
           Case{none, none, none, none, 0x0409},
       }) {
    const std::pair<const char*, const std::optional<std::string>*> vars[] = {
        {"LANGUAGE", &c.language}, {"LC_ALL", &c.lc_all}, {"LC_MESSAGES", &c.lc_messages}, {"LANG", &c.lang}};
    std::string shown;
    for (const auto& [name, value] : vars) {
      ASSERT_TRUE(*value ? set_env_var(name, **value) : unset_env_var(name));
      shown += std::string(name) + "=" + value->value_or("(unset)") + " ";
    }
    EXPECT_EQ(user_default_ui_language(), c.id) << shown;
  }
}

}  // namespace
}  // namespace orvik::platform
