// The display name in the user's interface language.
#pragma once

#include <cstdint>
#include <string>

namespace orvik::shell {

// The Persian display name when the primary language (low 10 bits) of `language_id` is Persian
// (0x29), else the Latin one.
std::string app_name_for_language(std::uint16_t language_id);

// app_name_for_language of the user's default interface language.
std::string localized_app_name();

}  // namespace orvik::shell
