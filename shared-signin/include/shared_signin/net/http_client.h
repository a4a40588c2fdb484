// The blocking HTTPS client of the sign-in service.
//
// Requests are POSTs of a JSON body to the service origin plus a path. No cookies are kept, no
// redirect is followed and only https is spoken. The reply's head and its body are waited for
// separately, each against its own time-out.
#pragma once

#include <chrono>
#include <cstddef>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "shared_signin/net/signin_service.h"
#include "util/json.h"

namespace orvik::shared_signin {

struct HttpClientSettings {
  std::optional<std::string> user_agent;
  std::optional<std::chrono::milliseconds> connect_timeout;
  std::optional<std::chrono::milliseconds> head_timeout;   // from the start until the head is in
  std::optional<std::chrono::milliseconds> body_timeout;   // from the start of reading the body
  std::optional<std::chrono::milliseconds> total_timeout;  // the whole request, head and body
};

// User-Agent "OrvikDesktop-Signin/0.1.0", connect 4 s, head 8 s, body 8 s.
HttpClientSettings signin_client_settings();
// The client library's own defaults: no User-Agent of ours, 30 s for the whole request.
HttpClientSettings default_client_settings();

// The replies are small JSON objects; a body past this many bytes is not read to its end.
inline constexpr std::size_t max_reply_body_bytes = std::size_t{1} << 20;

enum class SendFailure { not_sent };
enum class BodyFailure {
  unreadable,     // a read error, the body time-out, the connection closed early, or a body
                  // longer than max_reply_body_bytes
  past_deadline,  // the client's deadline came first
};

// A reply whose head has arrived. Move-only; dropping it abandons the rest of the transfer.
class HttpReply {
 public:
  struct Transfer;
  explicit HttpReply(std::unique_ptr<Transfer> transfer);
  HttpReply(HttpReply&&) noexcept;
  HttpReply& operator=(HttpReply&&) noexcept;
  ~HttpReply();

  int status() const;
  // Reads the whole body, within the body time-out counted from now.
  std::expected<std::string, BodyFailure> read_body();

 private:
  std::unique_ptr<Transfer> transfer_;
};

class SigninHttpClient {
 public:
  SigninHttpClient(SigninService service, HttpClientSettings settings);

  // POSTs `body` (compact, keys in ascending order) with Content-Type "application/json" and,
  // when given, "Authorization: Bearer <token>". Fails as not sent when the request cannot be
  // formed (a token that is not printable ASCII), sent or answered with a head in time.
  std::expected<HttpReply, SendFailure> post_json(std::string_view path, const Json& body,
                                                  std::optional<std::string_view> bearer_token = {});

  // From now on a request that would start or end after `deadline` fails: not sent, or its body
  // past_deadline. For work that must be over while it still holds the device lock.
  void set_deadline(std::chrono::steady_clock::time_point deadline) { deadline_ = deadline; }

  const SigninService& service() const { return service_; }
  const HttpClientSettings& settings() const { return settings_; }

 private:
  SigninService service_;
  HttpClientSettings settings_;
  std::optional<std::chrono::steady_clock::time_point> deadline_;
};

// The client for `service` with the sign-in settings; the client library's defaults when a
// client with those settings cannot be built.
SigninHttpClient signin_http_client(SigninService service = compiled_signin_service());

// Whether `token` can stand in an Authorization header: printable ASCII, no control characters.
bool is_sendable_header_value(std::string_view token);

}  // namespace orvik::shared_signin
