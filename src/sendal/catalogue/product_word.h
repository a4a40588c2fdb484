// Whether a text names one of the suite's programs.
#pragma once

#include <string_view>

namespace orvik::sendal {

// True when `text`, lower-cased with the full Unicode rules of every locale alike
// (unicode_lowercase), contains "orvik" or the product's Persian name "اورویک".
bool mentions_orvik(std::string_view text);

}  // namespace orvik::sendal
