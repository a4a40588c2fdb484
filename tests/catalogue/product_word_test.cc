// The product-word test under a locale whose lower-casing differs: Turkish lower-cases "I" to a
// dotless "ı", which would turn "ORVIK" into "orvık".
#include "sendal/catalogue/product_word.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwctype>

#include "support/fake_programs.h"
#include "support/scoped_env.h"
#include "test_support.h"

namespace orvik::sendal::test {
namespace {

constexpr const char* turkish = "tr_TR.UTF-8";

// Makes the process run under the Turkish locale for the test's life, generating it with
// localedef in a folder of the test's own (LOCPATH) when the system has not installed it.
class TurkishLocale {
 public:
  TurkishLocale() {
    if (std::setlocale(LC_ALL, turkish) != nullptr) return;
    const auto folder = fresh_test_folder("locales-");
    sh("localedef -i tr_TR -f UTF-8 " + shell_quoted((folder / turkish).string()));
    env_.set("LOCPATH", folder.string());
    active_ = std::setlocale(LC_ALL, turkish) != nullptr;
  }
  ~TurkishLocale() { std::setlocale(LC_ALL, "C"); }
  bool active() const { return active_; }

 private:
  orvik::testing::ScopedEnv env_;
  bool active_ = true;
};

TEST(ProductWord, IsFoundInEveryLetterCaseUnderATurkishLocale) {
  TurkishLocale locale;
  ASSERT_TRUE(locale.active());
  ASSERT_EQ(std::towlower(L'I'), L'\u0131') << "the locale's own lower-casing is the Turkish one";

  for (const char* text : {"ORVIK", "/opt/ORVIK Apps/run", "Orvik", "orvik", "oRvIk Tool", "اورویک"})
    EXPECT_TRUE(mentions_orvik(text)) << text;
  for (const char* text : {"ORV\u0130K", "ORVK", "", "or vik"}) EXPECT_FALSE(mentions_orvik(text)) << text;
}

}  // namespace
}  // namespace orvik::sendal::test
