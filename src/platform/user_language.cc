#include "platform/user_language.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string>

#include "platform/environment.h"

namespace orvik::platform {

namespace {

struct LocaleLanguage {
  std::string_view locale;  // "language" or "language_TERRITORY"
  std::uint16_t id;
};

// A territory row is looked up before its language's row; a language row holds the identifier
// Windows gives that language's most common form.
constexpr std::array language_table{
    LocaleLanguage{"af", 0x0436},    LocaleLanguage{"am", 0x045E},    LocaleLanguage{"ar", 0x0401},
    LocaleLanguage{"ar_EG", 0x0C01}, LocaleLanguage{"ar_IQ", 0x0801}, LocaleLanguage{"az", 0x042C},
    LocaleLanguage{"be", 0x0423},    LocaleLanguage{"bg", 0x0402},    LocaleLanguage{"bn", 0x0445},
    LocaleLanguage{"bn_BD", 0x0845}, LocaleLanguage{"bs", 0x141A},    LocaleLanguage{"ca", 0x0403},
    LocaleLanguage{"cs", 0x0405},    LocaleLanguage{"da", 0x0406},    LocaleLanguage{"de", 0x0407},
    LocaleLanguage{"de_AT", 0x0C07}, LocaleLanguage{"de_CH", 0x0807}, LocaleLanguage{"el", 0x0408},
    LocaleLanguage{"en", 0x0409},    LocaleLanguage{"en_AU", 0x0C09}, LocaleLanguage{"en_CA", 0x1009},
    LocaleLanguage{"en_GB", 0x0809}, LocaleLanguage{"en_IE", 0x1809}, LocaleLanguage{"en_IN", 0x4009},
    LocaleLanguage{"en_NZ", 0x1409}, LocaleLanguage{"es", 0x0C0A},    LocaleLanguage{"es_AR", 0x2C0A},
    LocaleLanguage{"es_MX", 0x080A}, LocaleLanguage{"et", 0x0425},    LocaleLanguage{"eu", 0x042D},
    LocaleLanguage{"fa", 0x0429},    LocaleLanguage{"fi", 0x040B},    LocaleLanguage{"fil", 0x0464},
    LocaleLanguage{"fr", 0x040C},    LocaleLanguage{"fr_BE", 0x080C}, LocaleLanguage{"fr_CA", 0x0C0C},
    LocaleLanguage{"fr_CH", 0x100C}, LocaleLanguage{"gl", 0x0456},    LocaleLanguage{"he", 0x040D},
    LocaleLanguage{"hi", 0x0439},    LocaleLanguage{"hr", 0x041A},    LocaleLanguage{"hu", 0x040E},
    LocaleLanguage{"hy", 0x042B},    LocaleLanguage{"id", 0x0421},    LocaleLanguage{"is", 0x040F},
    LocaleLanguage{"it", 0x0410},    LocaleLanguage{"ja", 0x0411},    LocaleLanguage{"ka", 0x0437},
    LocaleLanguage{"kk", 0x043F},    LocaleLanguage{"ko", 0x0412},    LocaleLanguage{"lt", 0x0427},
    LocaleLanguage{"lv", 0x0426},    LocaleLanguage{"mk", 0x042F},    LocaleLanguage{"mn", 0x0450},
    LocaleLanguage{"mr", 0x044E},    LocaleLanguage{"ms", 0x043E},    LocaleLanguage{"nb", 0x0414},
    LocaleLanguage{"nl", 0x0413},    LocaleLanguage{"nl_BE", 0x0813}, LocaleLanguage{"nn", 0x0814},
    LocaleLanguage{"no", 0x0414},    LocaleLanguage{"pa", 0x0446},    LocaleLanguage{"pl", 0x0415},
    LocaleLanguage{"ps", 0x0463},    LocaleLanguage{"pt", 0x0816},    LocaleLanguage{"pt_BR", 0x0416},
    LocaleLanguage{"ro", 0x0418},    LocaleLanguage{"ru", 0x0419},    LocaleLanguage{"sk", 0x041B},
    LocaleLanguage{"sl", 0x0424},    LocaleLanguage{"sq", 0x041C},    LocaleLanguage{"sr", 0x281A},
    LocaleLanguage{"sv", 0x041D},    LocaleLanguage{"sw", 0x0441},    LocaleLanguage{"ta", 0x0449},
    LocaleLanguage{"te", 0x044A},    LocaleLanguage{"tg", 0x0428},    LocaleLanguage{"th", 0x041E},
    LocaleLanguage{"tr", 0x041F},    LocaleLanguage{"uk", 0x0422},    LocaleLanguage{"ur", 0x0420},
    LocaleLanguage{"uz", 0x0443},    LocaleLanguage{"vi", 0x042A},    LocaleLanguage{"zh", 0x0804},
    LocaleLanguage{"zh_HK", 0x0C04}, LocaleLanguage{"zh_SG", 0x1004}, LocaleLanguage{"zh_TW", 0x0404},
};

std::optional<std::uint16_t> look_up(std::string_view locale) {
  auto row = std::find_if(language_table.begin(), language_table.end(),
                          [&](const LocaleLanguage& entry) { return entry.locale == locale; });
  if (row == language_table.end()) return std::nullopt;
  return row->id;
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::uint16_t language_id_for_locale(std::string_view locale) {
  // language[_territory][.codeset][@modifier]
  locale = locale.substr(0, locale.find_first_of(".@"));
  const std::size_t underscore = locale.find('_');
  const std::string language = lower(locale.substr(0, underscore));
  if (underscore != std::string_view::npos) {
    if (auto id = look_up(language + "_" + upper(locale.substr(underscore + 1)))) return *id;
  }
  return look_up(language).value_or(english_us_language_id);
}

std::uint16_t user_default_ui_language() {
  for (std::string_view name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const std::string value = env_var(name).value_or("");
    // LANGUAGE is a list of preferences separated by colons; its first entry is the one shown.
    std::string_view rest = value;
    while (rest.starts_with(':')) rest.remove_prefix(1);
    if (!rest.empty()) return language_id_for_locale(rest.substr(0, rest.find(':')));
  }
  return english_us_language_id;
}

}  // namespace orvik::platform
