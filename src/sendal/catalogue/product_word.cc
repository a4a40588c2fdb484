#include "sendal/catalogue/product_word.h"

#include <glib.h>

#include <array>
#include <memory>
#include <string>

#include "util/text.h"

namespace orvik::sendal {

std::string unicode_lower(std::string_view text) {
  const std::string valid = decode_utf8_lossy(text);
  std::unique_ptr<gchar, decltype(&g_free)> lower(
      g_utf8_strdown(valid.data(), static_cast<gssize>(valid.size())), g_free);
  return lower ? std::string(lower.get()) : std::string();
}

bool mentions_orvik(std::string_view text) {
  static constexpr std::array<std::string_view, 2> product_words{"orvik", "اورویک"};
  const std::string lower = unicode_lower(text);
  for (std::string_view word : product_words) {
    if (lower.find(word) != std::string::npos) return true;
  }
  return false;
}

}  // namespace orvik::sendal
