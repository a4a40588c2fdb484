/*
 * Posts JSON over HTTPS with libcurl and hands the reply back in two steps, first the status and
 * then the body on request. SigninHttpClient::post_json builds a Transfer, which owns the curl
 * handles, and drives it until the head is in; HttpReply::read_body drives the same Transfer on to
 * its end. The callbacks on_header and on_body run inside drive and leave the status, the head
 * flag and the bytes in that Transfer. It advances only while drive runs, so a reply whose body is
 * never read is dropped together with its Transfer.
 */
#include "shared_signin/net/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

#include "util/fatal.h"

namespace orvik::shared_signin {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// libcurl's global setup has to come before the first handle. call_once makes first requests on
// several threads wait for a single setup.
void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) fatal("the HTTP client library cannot start");
  });
}

struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

}  // namespace

// One request in flight on a multi handle of its own, so that the head and the body can be waited
// for against separate deadlines.
struct HttpReply::Transfer {
  CURLM* multi = nullptr;
  CURL* easy = nullptr;
  std::unique_ptr<curl_slist, SlistDeleter> headers;
  HttpClientSettings settings;
  std::optional<Clock::time_point> client_deadline;
  Clock::time_point started = Clock::now();
  bool head_complete = false;
  bool finished = false;
  CURLcode result = CURLE_OK;
  long status = 0;
  std::string body;

  // The easy handle must leave the multi handle before either is cleaned up. This body runs before
  // the members are destroyed, so the header list, which libcurl uses without copying, outlives
  // the easy handle. The null checks cover a post_json that got only one of the two handles.
  ~Transfer() {
    if (multi && easy) curl_multi_remove_handle(multi, easy);
    if (easy) curl_easy_cleanup(easy);
    if (multi) curl_multi_cleanup(multi);
  }

  // Counts from `started`, which post_json sets again just before the first drive, so head and
  // body share one total: of 30000 ms, a head that took 6000 leaves 24000 for the body.
  std::optional<Clock::time_point> total_deadline() const {
    if (!settings.total_timeout) return std::nullopt;
    return started + *settings.total_timeout;
  }

  // Runs the transfer until `done` holds, it ends, or `deadline` passes (false).
  template <class Done>
  bool drive(Done done, std::optional<Clock::time_point> deadline) {
    // The order of the checks matters. Work is done first, so data that has already arrived counts
    // even when the deadline has just passed, and `done` is asked before `finished`, so a short
    // reply that ends in the same round as its head still counts as a head received.
    for (;;) {
      int running = 0;
      if (curl_multi_perform(multi, &running) != CURLM_OK) {
        finished = true;
        result = CURLE_FAILED_INIT;
      }
      int queued = 0;
      while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
        if (message->msg == CURLMSG_DONE) {
          finished = true;
          result = message->data.result;
        }
      }
      if (done()) return true;
      if (finished) return false;
      // Rounding up keeps a remainder below one millisecond from becoming a zero wait and a busy
      // loop. With 2500 ms left and no traffic, the waits are 1000, 1000 and 500.
      auto wait = milliseconds(1000);
      if (deadline) {
        auto now = Clock::now();
        if (now >= *deadline) return false;
        wait = std::min(wait, std::chrono::ceil<milliseconds>(*deadline - now));
      }
      curl_multi_poll(multi, nullptr, 0, static_cast<int>(wait.count()), nullptr);
    }
  }

  // An empty value means no limit, so it loses against a set one; two empty values leave the wait
  // unlimited.
  static std::optional<Clock::time_point> earliest(std::optional<Clock::time_point> a,
                                                   std::optional<Clock::time_point> b) {
    if (!a) return b;
    if (!b) return a;
    return std::min(*a, *b);
  }
};

namespace {

size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<HttpReply::Transfer*>(user);
  std::string_view line(data, size * count);
  // The blank line ends a head; an interim 1xx head is followed by the real one.
  if (line == "\r\n" || line == "\n") {
    long status = 0;
    curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 200) {
      transfer->status = status;
      transfer->head_complete = true;
    }
  }
  return size * count;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<HttpReply::Transfer*>(user);
  // The stored size never passes max_reply_body_bytes, because each chunk is checked before it is
  // appended, so the subtraction below cannot wrap. A chunk that exactly fills the remaining room
  // is still taken.
  const size_t bytes = size * count;
  // Answering less than was given ends the transfer with a write error: an unreadable body.
  if (bytes > max_reply_body_bytes - transfer->body.size()) return 0;
  transfer->body.append(data, bytes);
  return bytes;
}

// Goes on after a refused option and reports false if one or more failed; post_json then drops all
// of them.
bool apply_settings(CURL* easy, const HttpClientSettings& settings) {
  bool applied = true;
  if (settings.user_agent)
    applied &= curl_easy_setopt(easy, CURLOPT_USERAGENT, settings.user_agent->c_str()) == CURLE_OK;
  if (settings.connect_timeout) {
    applied &= curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                                static_cast<long>(settings.connect_timeout->count())) == CURLE_OK;
  }
  return applied;
}

bool apply_request(HttpReply::Transfer& transfer, const SigninService& service, std::string_view path,
                   const std::string& body) {
  CURL* easy = transfer.easy;
  std::string url = service.origin + std::string(path);
  bool applied = curl_easy_setopt(easy, CURLOPT_URL, url.c_str()) == CURLE_OK;
  applied &= curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https") == CURLE_OK;
  applied &= curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
  // libcurl keeps only the pointer to this list, which is why the Transfer owns it.
  applied &= curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer.headers.get()) == CURLE_OK;
  // The size has to be set before COPYPOSTFIELDS, which uses it to know how many bytes to copy.
  // The copy is needed because the text is a local of post_json, while the transfer goes on after
  // that returns.
  applied &= curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size())) == CURLE_OK;
  applied &= curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, body.c_str()) == CURLE_OK;
  applied &= curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, on_header) == CURLE_OK;
  applied &= curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer) == CURLE_OK;
  applied &= curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, on_body) == CURLE_OK;
  applied &= curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer) == CURLE_OK;
  if (!service.ca_file.empty())
    applied &= curl_easy_setopt(easy, CURLOPT_CAINFO, service.ca_file.c_str()) == CURLE_OK;
  return applied;
}

std::unique_ptr<curl_slist, SlistDeleter> request_headers(std::optional<std::string_view> bearer_token) {
  std::unique_ptr<curl_slist, SlistDeleter> list;
  auto add = [&](const std::string& header) {
    curl_slist* grown = curl_slist_append(list.get(), header.c_str());
    if (!grown) fatal("out of memory for an HTTP header");
    // The returned head already contains the old list, so the old pointer is released rather than
    // freed. On failure the old list is untouched and still owned here.
    list.release();
    list.reset(grown);
  };
  add("Content-Type: application/json");
  add("Expect:");  // no 100-continue round trip for a small body
  if (bearer_token) add("Authorization: Bearer " + std::string(*bearer_token));
  return list;
}

}  // namespace

// The head limit starts before connecting, so the 4000 ms for the connection are part of its 8000.
// The body gets a fresh 8000 when read_body is called.
HttpClientSettings signin_client_settings() {
  return {.user_agent = "OrvikDesktop-Signin/0.1.0",
          .connect_timeout = milliseconds(4000),
          .head_timeout = milliseconds(8000),
          .body_timeout = milliseconds(8000),
          .total_timeout = std::nullopt};
}

HttpClientSettings default_client_settings() {
  return {.user_agent = std::nullopt,
          .connect_timeout = std::nullopt,
          .head_timeout = std::nullopt,
          .body_timeout = std::nullopt,
          .total_timeout = milliseconds(30000)};
}

// Control characters such as CR and LF are refused, so a token cannot end its header line and
// begin another. Bytes above 0x7E fail whether char is signed or not; an empty value passes.
bool is_sendable_header_value(std::string_view token) {
  return std::ranges::all_of(token, [](char c) { return c >= 0x20 && c <= 0x7E; });
}

HttpReply::HttpReply(std::unique_ptr<Transfer> transfer) : transfer_(std::move(transfer)) {}
// A moved-from reply holds no Transfer, so neither status() nor read_body() may be called on it.
HttpReply::HttpReply(HttpReply&&) noexcept = default;
HttpReply& HttpReply::operator=(HttpReply&&) noexcept = default;
HttpReply::~HttpReply() = default;

int HttpReply::status() const { return static_cast<int>(transfer_->status); }

// Meant for one call per reply, since success moves the body out. If the transfer already ended
// while the head was awaited, `finished` and `result` are still set and drive returns at once.
std::expected<std::string, BodyFailure> HttpReply::read_body() {
  Transfer& transfer = *transfer_;
  std::optional<Clock::time_point> deadline;
  if (transfer.settings.body_timeout) deadline = Clock::now() + *transfer.settings.body_timeout;
  deadline = Transfer::earliest(deadline, transfer.total_deadline());
  auto cut_off = transfer.client_deadline;
  bool complete = transfer.drive([&] { return transfer.finished; }, Transfer::earliest(deadline, cut_off));
  if (complete && transfer.result == CURLE_OK) return std::move(transfer.body);
  // The caller's deadline is blamed only if it has passed and was not later than the client's own
  // limit. With the own limit at 8 s, a caller's deadline at 5 s gives past_deadline, one at 10 s
  // gives unreadable.
  if (cut_off && Clock::now() >= *cut_off && (!deadline || *cut_off <= *deadline)) {
    return std::unexpected(BodyFailure::past_deadline);
  }
  return std::unexpected(BodyFailure::unreadable);
}

SigninHttpClient::SigninHttpClient(SigninService service, HttpClientSettings settings)
    : service_(std::move(service)), settings_(std::move(settings)) {}

std::expected<HttpReply, SendFailure> SigninHttpClient::post_json(
    std::string_view path, const Json& body, std::optional<std::string_view> bearer_token) {
  if (bearer_token && !is_sendable_header_value(*bearer_token)) return std::unexpected(SendFailure::not_sent);
  if (deadline_ && Clock::now() >= *deadline_) return std::unexpected(SendFailure::not_sent);
  init_curl_once();
  auto transfer = std::make_unique<HttpReply::Transfer>();
  transfer->multi = curl_multi_init();
  transfer->easy = curl_easy_init();
  if (!transfer->multi || !transfer->easy) return std::unexpected(SendFailure::not_sent);
  transfer->headers = request_headers(bearer_token);
  transfer->settings = settings_;
  transfer->client_deadline = deadline_;
  // A refused setting does not stop the request: the options are wiped and the default limits take
  // over. This has to happen before apply_request, as the reset would also wipe the URL, the body
  // and the callbacks.
  if (!apply_settings(transfer->easy, settings_)) {
    curl_easy_reset(transfer->easy);
    transfer->settings = default_client_settings();
  }
  std::string text = to_json_text(body);
  if (!apply_request(*transfer, service_, path, text)) return std::unexpected(SendFailure::not_sent);
  if (curl_multi_add_handle(transfer->multi, transfer->easy) != CURLM_OK) {
    return std::unexpected(SendFailure::not_sent);
  }
  transfer->started = std::chrono::steady_clock::now();
  std::optional<Clock::time_point> deadline;
  if (transfer->settings.head_timeout) deadline = transfer->started + *transfer->settings.head_timeout;
  deadline = HttpReply::Transfer::earliest(deadline, transfer->total_deadline());
  deadline = HttpReply::Transfer::earliest(deadline, deadline_);
  HttpReply::Transfer& running = *transfer;
  // not_sent also covers a head that did not arrive in time, so the server may already have acted
  // on the request.
  if (!running.drive([&] { return running.head_complete; }, deadline))
    return std::unexpected(SendFailure::not_sent);
  // Moving the pointer leaves the Transfer at the same address, which the curl callbacks hold as
  // their user data.
  return HttpReply(std::move(transfer));
}

SigninHttpClient signin_http_client(SigninService service) {
  return SigninHttpClient(std::move(service), signin_client_settings());
}

}  // namespace orvik::shared_signin
