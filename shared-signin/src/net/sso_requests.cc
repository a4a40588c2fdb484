/*
 * Carries out the sign-in calls to the service: minting a ticket, redeeming it for a session,
 * refreshing a session and logging out. The first three go through post_and_read, which maps
 * transport, status and parsing failures to an SsoErrorKind, and then pick out the fields they
 * need with string_field. A missing or mistyped field makes the whole reply a BadResponse, so
 * callers never get a partly filled result.
 */
#include "shared_signin/net/sso_requests.h"

namespace orvik::shared_signin {
namespace {

// The reply of a POST, or the kind of its failure.
SsoResult<Json> post_and_read(SigninHttpClient& client, std::string_view path, const Json& body,
                              std::optional<std::string_view> bearer_token = {}) {
  auto reply = client.post_json(path, body, bearer_token);
  if (!reply) return std::unexpected(SsoErrorKind::Failed);
  return read_json_response(*reply);
}

// The pointer leads into `object` and is valid only as long as that lives, so callers copy the
// string before their reply goes away. Null stands for a non-object, a missing key and a value of
// another type alike.
const std::string* string_field(const Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return nullptr;
  return found->get_ptr<const std::string*>();
}

}  // namespace

SsoResult<Json> read_json_response(HttpReply& reply) {
  // The status decides before the body is touched: 401 gives Rejected, 302 or 500 gives Failed,
  // and in those cases the body is not read.
  int status = reply.status();
  if (status == 401 || status == 403) return std::unexpected(SsoErrorKind::Rejected);
  if (status < 200 || status > 299) return std::unexpected(SsoErrorKind::Failed);
  auto body = reply.read_body();
  if (!body) {
    // Cut off by the caller's deadline, the reply was never completed rather than bad.
    return std::unexpected(body.error() == BodyFailure::past_deadline ? SsoErrorKind::Failed
                                                                      : SsoErrorKind::BadResponse);
  }
  Json value = parse_json_text(*body);
  if (value.is_discarded()) return std::unexpected(SsoErrorKind::BadResponse);
  return value;
}

SsoResult<std::string> mint_ticket(SigninHttpClient& client, std::string_view access_token) {
  auto reply = post_and_read(client, ticket_path, Json{{"panel", ticket_panel}}, access_token);
  if (!reply) return std::unexpected(reply.error());
  const std::string* ticket = string_field(*reply, "ticket");
  // A ticket of 15 bytes is refused, one of 16 is taken.
  if (!ticket || ticket->size() < 16) return std::unexpected(SsoErrorKind::BadResponse);
  return *ticket;
}

SsoResult<SsoSession> redeem_ticket(SigninHttpClient& client, std::string_view ticket) {
  auto reply = post_and_read(client, client_session_path, Json{{"ticket", ticket}});
  if (!reply) return std::unexpected(reply.error());
  // Looking for "user" first keeps operator[] from inserting the key into the reply or throwing on
  // a value that is not an object.
  const std::string* user_id =
      reply->is_object() && reply->contains("user") ? string_field((*reply)["user"], "id") : nullptr;
  const std::string* token = string_field(*reply, "token");
  const std::string* refresh_token = string_field(*reply, "refreshToken");
  if (!user_id || user_id->empty() || !token || !refresh_token)
    return std::unexpected(SsoErrorKind::BadResponse);
  return SsoSession{*user_id, *token, *refresh_token};
}

SsoResult<RefreshedSession> refresh_session(SigninHttpClient& client, std::string_view refresh_token) {
  auto reply = post_and_read(client, refresh_path, Json{{"refreshToken", refresh_token}});
  if (!reply) return std::unexpected(reply.error());
  const std::string* token = string_field(*reply, "token");
  const std::string* rotated = string_field(*reply, "refreshToken");
  // Both tokens are required: a reply with a new "token" but no "refreshToken" is refused as a
  // whole.
  if (!token || !rotated) return std::unexpected(SsoErrorKind::BadResponse);
  return RefreshedSession{*token, *rotated};
}

void logout_everywhere(SigninHttpClient& client, std::string_view refresh_token) {
  // Only that the request goes out matters; the reply is dropped unread.
  [[maybe_unused]] auto reply =
      client.post_json(logout_path, Json{{"everywhere", true}, {"refreshToken", refresh_token}});
}

}  // namespace orvik::shared_signin
