// The user's interface language as a 16-bit Windows-style language identifier, the form the
// shell's language rules are written in: the low 10 bits are the primary language (0x29 Persian,
// 0x09 English, 0x01 Arabic), the high 6 bits the sub-language.
#pragma once

#include <cstdint>
#include <string_view>

namespace orvik::platform {

// English (United States): the answer for the "C" and "POSIX" locales, no locale at all, and a
// language we have no identifier for.
inline constexpr std::uint16_t english_us_language_id = 0x0409;

// The identifier of the user's locale: the first entry of LANGUAGE, else LC_ALL, LC_MESSAGES,
// LANG, the first that is set and not empty.
std::uint16_t user_default_ui_language();

// The identifier of one locale name such as "fa_IR.UTF-8", "en_GB" or "ar".
std::uint16_t language_id_for_locale(std::string_view locale);

constexpr std::uint16_t primary_language_id(std::uint16_t language_id) { return language_id & 0x3FF; }

}  // namespace orvik::platform
