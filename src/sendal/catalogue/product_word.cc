#include "sendal/catalogue/product_word.h"

#include <array>
#include <string>

#include "util/text.h"

namespace orvik::sendal {

bool mentions_orvik(std::string_view text) {
  static constexpr std::array<std::string_view, 2> product_words{"orvik", "اورویک"};
  // Per character and without a locale: under a Turkish one "I" would become a dotless "ı".
  const std::string lower = unicode_lowercase(text);
  for (std::string_view word : product_words) {
    if (lower.find(word) != std::string::npos) return true;
  }
  return false;
}

}  // namespace orvik::sendal
