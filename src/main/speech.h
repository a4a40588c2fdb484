// Speech for the page through the "spd-say" program: tts_available, tts_speak, tts_stop.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "framework/command_table.h"

namespace orvik::shell {

// "spd-say" when `which spd-say` exits with 0, else none.
std::optional<std::string> find_speech_program();

// The "-r" value for a page's rate: clamped to 0.1..2, then (r - 1) x 100 rounded half away
// from zero, all in single precision; always -90..100.
std::string speech_rate_argument(double rate);

// The arguments of the speak run: "-r" and the rate, "-l" and the language up to its first "-"
// or "_" when a language is given, then "--" and the text (NULs written as spaces).
std::vector<std::string> speak_arguments(const std::string& text, const std::optional<std::string>& lang,
                                         double rate);

// Adds the three speech rows; tts_available's first answer is kept for the life of the table.
void register_speech_commands(framework::CommandTable& table);

}  // namespace orvik::shell
