// Turning a terminal's output into text one read at a time without cutting a character in two:
// a read boundary falls where timing puts it, so a character split by one is held back for the
// next read rather than lost.
#pragma once

#include <string>

namespace orvik::terminal {

// Takes the bytes of `pending` that can go out now and gives them as text, each maximal
// ill-formed part one U+FFFD. When `pending` ends with a correct beginning of a UTF-8 sequence
// (1 to 3 bytes), those stay in it, whatever comes before them.
std::string take_complete_text(std::string& pending);

}  // namespace orvik::terminal
