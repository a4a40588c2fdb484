#include "remote/password_rules.h"

#include <cstddef>

#include "util/text.h"

namespace orvik::remote {

bool is_acceptable_password(std::string_view password) {
  constexpr std::size_t min_characters = 8;
  constexpr std::size_t max_bytes = 128;
  if (password.size() > max_bytes) return false;
  if (password.find_first_of("\"'") != std::string_view::npos) return false;
  std::size_t characters = 0;
  for (std::string_view rest = password; !rest.empty(); ++characters)
    rest.remove_prefix(read_utf8_char(rest).size);
  return characters >= min_characters;
}

}  // namespace orvik::remote
