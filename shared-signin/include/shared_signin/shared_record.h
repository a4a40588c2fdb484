// The shared sign-in record: the user's id and a long-lived refresh token, kept as one JSON text
// in the credential store under a name every program of the suite shares.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvik::shared_signin {

struct SharedRecord {
  std::uint8_t v = 1;           // format version; only 1 is valid
  std::string user_id;          // 1 to 64 bytes of A-Z a-z 0-9 - _
  std::string refresh_token;    // 16 to 4096 bytes of A-Z a-z 0-9 + - . / = _ ~
  std::int64_t updated_at = 0;  // milliseconds since 1970 when built

  // A valid record stamped with now_ms(), or none when either text breaks its rule. The texts
  // are taken as they are, never trimmed.
  static std::optional<SharedRecord> create(std::string_view user_id, std::string_view refresh_token);

  // The valid record in `text`, or none. Accepts the object form (keys in any order, "updated_at"
  // optional, other keys skipped) and the array form [v, user_id, refresh_token(, updated_at)].
  // Strict: a key given twice, a fraction or exponent, a number out of range or anything but
  // white space around the value makes the text invalid.
  static std::optional<SharedRecord> from_json(std::string_view text);

  // {"v":1,"user_id":"...","refresh_token":"...","updated_at":N}: compact, in field order.
  std::string to_json() const;

  bool is_valid() const;
};

bool is_valid_user_id(std::string_view user_id);
bool is_valid_refresh_token(std::string_view refresh_token);

}  // namespace orvik::shared_signin
