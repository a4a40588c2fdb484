// The sign-in service's endpoints as calls. None retries and none keeps state.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "shared_signin/net/http_client.h"
#include "util/json.h"

namespace orvik::shared_signin {

enum class SsoErrorKind {
  Rejected,     // status 401 or 403
  Failed,       // not sent, no head in time, another status outside 200-299, or past the deadline
  BadResponse,  // 2xx, but the body is no JSON value in time or lacks a needed field
};

template <class T>
using SsoResult = std::expected<T, SsoErrorKind>;

// The session a redeemed ticket gives; no rule of the shared record is applied here.
struct SsoSession {
  std::string user_id;  // never empty
  std::string token;    // access token
  std::string refresh_token;
};

// What a refresh gives: a new access token and the rotated refresh token.
struct RefreshedSession {
  std::string token;
  std::string refresh_token;
};

inline constexpr const char* ticket_path = "/api/sso/ticket";
inline constexpr const char* client_session_path = "/api/sso/client-session";
inline constexpr const char* refresh_path = "/api/auth/refresh";
inline constexpr const char* logout_path = "/api/auth/logout";
inline constexpr const char* ticket_panel = "tavo-desktop";

// 401/403: Rejected and 1xx/3xx/4xx/5xx: Failed, both without reading the body; else the body
// parsed as one JSON value of any type.
SsoResult<Json> read_json_response(HttpReply& reply);

// POST /api/sso/ticket with the access token as bearer; the reply's "ticket" (16 bytes or more).
SsoResult<std::string> mint_ticket(SigninHttpClient& client, std::string_view access_token);
// POST /api/sso/client-session with the ticket; the reply's user.id, token and refreshToken.
SsoResult<SsoSession> redeem_ticket(SigninHttpClient& client, std::string_view ticket);
// POST /api/auth/refresh with the stored refresh token; the reply's token and refreshToken.
SsoResult<RefreshedSession> refresh_session(SigninHttpClient& client, std::string_view refresh_token);
// POST /api/auth/logout {"everywhere":true,"refreshToken":...}; the outcome is not looked at.
void logout_everywhere(SigninHttpClient& client, std::string_view refresh_token);

}  // namespace orvik::shared_signin
