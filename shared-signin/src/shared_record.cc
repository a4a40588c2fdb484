/*
 * Defines which shared records are acceptable and converts them to and from JSON. Both ways to
 * obtain a checked record, create and from_json, apply the same rules for the user id and the
 * token, so a record from either satisfies is_valid.
 */
#include "shared_signin/shared_record.h"

#include <algorithm>

#include "record_reader.h"
#include "shared_signin/clock.h"
#include "util/json.h"

namespace orvik::shared_signin {
namespace {

// Compares plain ranges, so the result does not depend on the locale as isalnum would.
bool is_ascii_alphanumeric(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool is_user_id_byte(char c) { return is_ascii_alphanumeric(c) || c == '-' || c == '_'; }

bool is_token_byte(char c) {
  return is_ascii_alphanumeric(c) || std::string_view("+-./=_~").find(c) != std::string_view::npos;
}

}  // namespace

bool is_valid_user_id(std::string_view user_id) {
  // The test for emptiness is needed because all_of holds for an empty range.
  return !user_id.empty() && user_id.size() <= 64 && std::ranges::all_of(user_id, is_user_id_byte);
}

bool is_valid_refresh_token(std::string_view refresh_token) {
  return refresh_token.size() >= 16 && refresh_token.size() <= 4096 &&
         std::ranges::all_of(refresh_token, is_token_byte);
}

bool SharedRecord::is_valid() const {
  // updated_at is not checked, so a record without one or with a negative one can still be valid.
  return v == 1 && is_valid_user_id(user_id) && is_valid_refresh_token(refresh_token);
}

std::optional<SharedRecord> SharedRecord::create(std::string_view user_id, std::string_view refresh_token) {
  if (!is_valid_user_id(user_id) || !is_valid_refresh_token(refresh_token)) return std::nullopt;
  return SharedRecord{.v = 1,
                      .user_id = std::string(user_id),
                      .refresh_token = std::string(refresh_token),
                      .updated_at = now_ms()};
}

std::optional<SharedRecord> SharedRecord::from_json(std::string_view text) {
  auto record = read_record_json(text);
  // Well-formed text is not enough: a record with "v" 2 is read without trouble and refused here.
  if (!record || !record->is_valid()) return std::nullopt;
  return record;
}

std::string SharedRecord::to_json() const {
  // Writes the object form, one of the two that read_record_json accepts. Validity is not checked
  // on the way out.
  OrderedJson object;
  object["v"] = v;
  object["user_id"] = user_id;
  object["refresh_token"] = refresh_token;
  object["updated_at"] = updated_at;
  return to_json_text(object);
}

}  // namespace orvik::shared_signin
