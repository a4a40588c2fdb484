// The sign-in service client against the local HTTPS test service: what each request sends and
// how each kind of reply ends.
#include <gtest/gtest.h>

#include <thread>

#include "scoped_env.h"
#include "shared_signin/net/sso_requests.h"
#include "support/test_service.h"

namespace orvik::shared_signin {
namespace {

using orvik::testing::RecordedRequest;
using orvik::testing::reply;
using orvik::testing::ScriptedAnswer;
using orvik::testing::TestService;

struct ReplyCase {
  int status;
  std::string body;
  std::optional<SsoErrorKind> error;  // none: success
};

std::string describe(const ReplyCase& c) { return std::to_string(c.status) + " " + c.body; }

class SsoClient : public ::testing::Test {
 protected:
  // A proxy set on the machine must not carry the loopback requests away.
  SsoClient() {
    // The lower-case and upper-case names are separate variables, so each has to be removed.
    for (const char* name : {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
      env_.set(name, std::nullopt);
  }

  SigninService service_info() const { return {service_.origin(), service_.ca_file().string()}; }

  // The only request the service received.
  RecordedRequest only_request() const {
    auto requests = service_.requests();
    // Not a fatal assertion, because those can't be used in a function that returns a value.
    EXPECT_EQ(requests.size(), 1u);
    // front() on an empty list would be undefined, so a missing request becomes an empty one and
    // the caller's own checks fail on it.
    return requests.empty() ? RecordedRequest{} : requests.front();
  }

  void expect_sent(const RecordedRequest& request, std::string_view path, std::string_view body,
                   std::optional<std::string> authorization) const {
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, path);
    // The body is compared as text, so field order and spacing are part of what is checked.
    EXPECT_EQ(request.body, body);
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.header("User-Agent"), "OrvikDesktop-Signin/0.1.0");
    // No value here means that the header must be absent, which is different from an empty one.
    EXPECT_EQ(request.header("Authorization"), authorization);
    EXPECT_EQ(request.header("Cookie"), std::nullopt);
  }

  // Answers the next request to `path` as `c` says and runs `call`, which must send exactly that
  // request with `body` and `authorization`, and end as `c` says. Gives the call's result.
  template <class Call>
  auto run_case(const ReplyCase& c, std::string_view path, std::string_view body,
                std::optional<std::string> authorization, Call call) {
    // The service keeps its requests across the cases of a test, so the check is for one more than
    // before, not for a total of one.
    std::size_t sent_before = service_.requests().size();
    // The answer must be in place before `call` runs, as the request goes out inside it.
    service_.script(path, {reply(c.status, c.body)});
    auto result = call();
    EXPECT_EQ(result.has_value(), !c.error) << describe(c);
    // Both sides are checked because error() may not be read from a success and the case may
    // expect none; a mismatch has already been reported above.
    if (!result && c.error) {
      EXPECT_EQ(result.error(), *c.error) << describe(c);
    }
    auto requests = service_.requests();
    // Exactly one more: a repeated request or a followed redirect would show up here.
    EXPECT_EQ(requests.size(), sent_before + 1) << describe(c);
    if (!requests.empty()) expect_sent(requests.back(), path, body, authorization);
    return result;
  }

  testing::ScopedEnv env_;
  TestService service_;
  // Must stay below `service_`: members are initialised in order of declaration, and this one
  // needs the running service's origin and certificate file.
  SigninHttpClient client_ = signin_http_client(service_info());
};

TEST_F(SsoClient, MintTicketSendsTheBearerAndReadsTheTicket) {
  // The ticket must be a string of at least 16 characters: `0123456789abcdef` passes and the same
  // text without its last character fails. The status is judged before the body, so a 401 or 403
  // is Rejected and a 404 is Failed although each carries a good ticket. A 204 counts as success
  // but has nothing to read, which makes it a bad response, and a 302 is Failed instead of being
  // followed.
  const ReplyCase cases[] = {
      {200, R"({"ticket":"0123456789abcdef"})", std::nullopt},
      {201, R"(  {"ticket":"0123456789abcdefXYZ","other":1}  )", std::nullopt},
      {200, R"({"ticket":"0123456789abcde"})", SsoErrorKind::BadResponse},
      {200, R"({"ticket":1234567890123456})", SsoErrorKind::BadResponse},
      {200, R"({"other":"0123456789abcdef"})", SsoErrorKind::BadResponse},
      {200, R"(["0123456789abcdef"])", SsoErrorKind::BadResponse},
      {200, "<html><body>hello</body></html>", SsoErrorKind::BadResponse},
      {200, R"({"ticket":"0123456789abcdef"} x)", SsoErrorKind::BadResponse},
      {204, "", SsoErrorKind::BadResponse},
      {401, R"({"ticket":"0123456789abcdef"})", SsoErrorKind::Rejected},
      {403, R"({"ticket":"0123456789abcdef"})", SsoErrorKind::Rejected},
      {404, R"({"ticket":"0123456789abcdef"})", SsoErrorKind::Failed},
      {500, "", SsoErrorKind::Failed},
      {302, "", SsoErrorKind::Failed},
  };
  for (const ReplyCase& c : cases) {
    // The call is passed as a lambda so that run_case can count the requests and script the answer
    // before it happens.
    auto ticket = run_case(c, ticket_path, R"({"panel":"tavo-desktop"})", "Bearer access.Token-1",
                           [&] { return mint_ticket(client_, "access.Token-1"); });
    if (ticket) {
      EXPECT_EQ(*ticket, Json::parse(c.body)["ticket"]) << describe(c);
    }
  }
}

TEST_F(SsoClient, TokenThatCannotFormAHeaderIsNeverSent) {
  // A good answer is ready, so a token that did get sent would produce a ticket and fail the
  // checks below.
  service_.script(ticket_path, {reply(200, R"({"ticket":"0123456789abcdef"})")});
  // Each token has a byte outside printable ASCII. CR and LF would end the header line and start
  // another one, and the explicit length 3 keeps the NUL inside its string.
  const std::string tokens[] = {"a\r\nX-Injected: 1", "a\nb", "a\tb", std::string("a\0b", 3), "\x7f", "tök"};
  for (const std::string& token : tokens) {
    auto ticket = mint_ticket(client_, token);
    ASSERT_FALSE(ticket);
    EXPECT_EQ(ticket.error(), SsoErrorKind::Failed);
  }
  // Since the refused tokens left no request behind, the check below can demand that exactly one
  // was received.
  EXPECT_TRUE(service_.requests().empty());

  // Spaces are printable and go as they are, untrimmed inside.
  ASSERT_TRUE(mint_ticket(client_, "two words"));
  EXPECT_EQ(only_request().header("Authorization"), "Bearer two words");
}

TEST_F(SsoClient, RedeemTicketSendsNoAuthorizationAndReadsTheSession) {
  // The user id must be a non-empty string inside `user`, while the two tokens need only be
  // strings: the second case accepts both empty. A null or a number is refused, and further fields
  // are ignored. The last reply with status 200 lacks its closing brace, so it isn't JSON at all.
  const ReplyCase cases[] = {
      {200, R"({"user":{"id":"u1","name":"x"},"token":"acc","refreshToken":"ref","more":[]})", std::nullopt},
      {200, R"({"user":{"id":"u1"},"token":"","refreshToken":""})", std::nullopt},
      {200, R"({"user":{"id":""},"token":"acc","refreshToken":"ref"})", SsoErrorKind::BadResponse},
      {200, R"({"user":{"id":7},"token":"acc","refreshToken":"ref"})", SsoErrorKind::BadResponse},
      {200, R"({"user":"u1","token":"acc","refreshToken":"ref"})", SsoErrorKind::BadResponse},
      {200, R"({"id":"u1","token":"acc","refreshToken":"ref"})", SsoErrorKind::BadResponse},
      {200, R"({"user":{"id":"u1"},"refreshToken":"ref"})", SsoErrorKind::BadResponse},
      {200, R"({"user":{"id":"u1"},"token":null,"refreshToken":"ref"})", SsoErrorKind::BadResponse},
      {200, R"({"user":{"id":"u1"},"token":"acc","refreshToken":5})", SsoErrorKind::BadResponse},
      {200, R"({"user":{"id":"u1"},"token":"acc","refreshToken":"ref")", SsoErrorKind::BadResponse},
      {401, "", SsoErrorKind::Rejected},
      {503, "", SsoErrorKind::Failed},
  };
  for (const ReplyCase& c : cases) {
    // The ticket goes out unchanged, with its outer spaces, and the slash isn't escaped in the
    // JSON text.
    auto session = run_case(c, client_session_path, R"({"ticket":" ticket/+= "})", std::nullopt,
                            [&] { return redeem_ticket(client_, " ticket/+= "); });
    if (!session) continue;
    // The expected values are read from the reply itself, so the cases don't need to repeat them.
    Json expected = Json::parse(c.body);
    EXPECT_EQ(session->user_id, expected["user"]["id"]);
    EXPECT_EQ(session->token, expected["token"]);
    EXPECT_EQ(session->refresh_token, expected["refreshToken"]);
  }
}

TEST_F(SsoClient, RefreshSendsTheStoredTokenAndReadsBothTokens) {
  // Both tokens are required: a reply with just the access token is a bad response, not a refresh
  // that keeps the stored token. A `user` object is ignored here, unlike when a ticket is
  // redeemed. The 500 reply holds two good tokens and still fails by its status.
  const ReplyCase cases[] = {
      {200, R"({"token":"acc","refreshToken":"rotated","user":{"id":"ignored"}})", std::nullopt},
      {200, R"({"token":"acc"})", SsoErrorKind::BadResponse},
      {200, R"({"refreshToken":"rotated"})", SsoErrorKind::BadResponse},
      {200, R"({"token":1,"refreshToken":"rotated"})", SsoErrorKind::BadResponse},
      {200, "not json", SsoErrorKind::BadResponse},
      {401, "", SsoErrorKind::Rejected},
      {403, "", SsoErrorKind::Rejected},
      {500, R"({"token":"acc","refreshToken":"rotated"})", SsoErrorKind::Failed},
  };
  for (const ReplyCase& c : cases) {
    auto refreshed = run_case(c, refresh_path, R"({"refreshToken":"stored/refresh+token="})", std::nullopt,
                              [&] { return refresh_session(client_, "stored/refresh+token="); });
    if (!refreshed) continue;
    EXPECT_EQ(refreshed->token, "acc");
    EXPECT_EQ(refreshed->refresh_token, "rotated");
  }
}

TEST_F(SsoClient, LogoutPutsEverywhereFirstAndIgnoresTheReply) {
  // A failing status and a body that isn't JSON together show that the caller sees neither; the
  // request is all there is to check.
  service_.script(logout_path, {reply(500, "oops")});
  logout_everywhere(client_, "stored-token");
  // Because bodies are compared as text, this also fixes `everywhere` as the first field.
  expect_sent(only_request(), logout_path, R"({"everywhere":true,"refreshToken":"stored-token"})",
              std::nullopt);
}

TEST_F(SsoClient, NoServiceOrAnUntrustedOneIsFailed) {
  std::string closed_origin;
  {
    // Lives for this block alone, which leaves a well-formed origin whose service is gone.
    TestService gone;
    closed_origin = gone.origin();
  }
  SigninHttpClient nowhere = signin_http_client({closed_origin, service_.ca_file().string()});
  EXPECT_EQ(mint_ticket(nowhere, "tok").error(), SsoErrorKind::Failed);
  // There is no result to check: the call just has to return normally when nothing answers.
  logout_everywhere(nowhere, "tok");

  // Without the test authority the service's certificate is not trusted: nothing is answered.
  service_.script(ticket_path, {reply(200, R"({"ticket":"0123456789abcdef"})")});
  SigninHttpClient untrusting = signin_http_client({service_.origin(), ""});
  EXPECT_EQ(mint_ticket(untrusting, "tok").error(), SsoErrorKind::Failed);
  // The certificate is checked during the TLS handshake, before the HTTP request goes out, so the
  // bearer token isn't sent either.
  EXPECT_TRUE(service_.requests().empty());
}

TEST_F(SsoClient, SettingsOfTheSigninClient) {
  const HttpClientSettings& settings = client_.settings();
  EXPECT_EQ(settings.user_agent, "OrvikDesktop-Signin/0.1.0");
  EXPECT_EQ(settings.connect_timeout, std::chrono::milliseconds(4000));
  EXPECT_EQ(settings.head_timeout, std::chrono::milliseconds(8000));
  EXPECT_EQ(settings.body_timeout, std::chrono::milliseconds(8000));
  // No limit covers the request as a whole. The head and the body have 8 s each, so a slow but
  // successful reply may take longer than 8 s in total.
  EXPECT_EQ(settings.total_timeout, std::nullopt);
}

TEST_F(SsoClient, DeadlineCutsRequestsShortAsNotCompleted) {
  using namespace std::chrono_literals;
  using Clock = std::chrono::steady_clock;
  struct Case {
    const char* name;
    // Counted from just before the request; a negative value means that the deadline has already
    // passed.
    std::chrono::milliseconds deadline_in;
    int head_delay_ms;
    std::optional<int> stall_after;
    bool sent;
  };
  // A deadline in the past stops the request before it leaves; in the other two cases the service
  // has received it by the time the call is cut short. The 5 s delays lie far beyond the bound of
  // 400 + 500 = 900 ms, so a client that sat them out would fail the test.
  const Case cases[] = {
      {"deadline already past", -1ms, 0, std::nullopt, false},
      {"head after the deadline", 400ms, 5000, std::nullopt, true},
      {"body after the deadline", 400ms, 0, 5, true},
  };
  for (const Case& c : cases) {
    std::size_t sent_before = service_.requests().size();
    ScriptedAnswer answer = reply(200, R"({"ticket":"0123456789abcdef"})");
    answer.head_delay_ms = c.head_delay_ms;
    answer.stall_after = c.stall_after;
    answer.stall_ms = 5000;
    service_.script(ticket_path, {answer});
    // A new client for each case keeps its deadline away from the next case and from the shared
    // client.
    SigninHttpClient client = signin_http_client(service_info());
    auto start = Clock::now();
    client.set_deadline(start + c.deadline_in);
    auto ticket = mint_ticket(client, "tok");
    auto took = Clock::now() - start;
    ASSERT_FALSE(ticket) << c.name;
    // A body cut off by the deadline is Failed, whereas one that runs into its own time-out is a
    // BadResponse, as the next test shows.
    EXPECT_EQ(ticket.error(), SsoErrorKind::Failed) << c.name;
    // The max keeps a past deadline from making the bound smaller than the 500 ms of slack.
    EXPECT_LT(took, std::max(c.deadline_in, 0ms) + 500ms) << c.name;
    EXPECT_EQ(service_.requests().size(), sent_before + (c.sent ? 1 : 0)) << c.name;
  }
}

// The three waits run side by side so the whole test takes as long as the longest.
TEST_F(SsoClient, HeadAndBodyTimeOutsHoldTheirBounds) {
  using namespace std::chrono_literals;
  using Clock = std::chrono::steady_clock;
  struct Case {
    const char* name;
    int head_delay_ms;
    std::optional<int> stall_after;
    std::optional<SsoErrorKind> error;  // none: the ticket arrives
    std::chrono::milliseconds at_least, at_most;
  };
  // A head that never comes is Failed; once a 200 head is in, a stalled body is a BadResponse.
  // With the head after 1 s the body limit ends at 1 + 8 = 9 s, and a head after 7 s is still
  // within its own 8 s. Each upper bound adds 600 ms of slack.
  const Case cases[] = {
      {"head never comes", 30000, std::nullopt, SsoErrorKind::Failed, 8000ms, 8600ms},
      {"body stalls", 0, 5, SsoErrorKind::BadResponse, 8000ms, 8600ms},
      // The body's 8 s start when the head is in, not when the request went out.
      {"late head, then the body stalls", 1000, 5, SsoErrorKind::BadResponse, 9000ms, 9600ms},
      {"late head, body in time", 7000, std::nullopt, std::nullopt, 7000ms, 7600ms},
  };
  std::vector<std::thread> runs;
  for (const Case& c : cases) {
    // `c` is captured by reference, which holds because `cases` outlives the threads: they are
    // joined before the test returns.
    runs.emplace_back([&c] {
      // Each run has its own service, so the answers scripted for the same path can't be mixed up
      // between threads.
      TestService service;
      SigninHttpClient client = signin_http_client({service.origin(), service.ca_file().string()});
      ScriptedAnswer answer = reply(200, R"({"ticket":"0123456789abcdef"})");
      answer.head_delay_ms = c.head_delay_ms;
      answer.stall_after = c.stall_after;
      answer.stall_ms = 30000;
      service.script(ticket_path, {answer});
      auto start = Clock::now();
      auto ticket = mint_ticket(client, "tok");
      auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
      // A fatal assertion here leaves the lambda alone: this thread ends early, while the others
      // go on and are still joined.
      ASSERT_EQ(ticket.has_value(), !c.error) << c.name;
      if (c.error) {
        EXPECT_EQ(ticket.error(), *c.error) << c.name;
      }
      EXPECT_GE(took, c.at_least) << c.name;
      EXPECT_LE(took, c.at_most) << c.name;
    });
  }
  for (auto& run : runs) run.join();
}

}  // namespace
}  // namespace orvik::shared_signin

namespace orvik::shared_signin {
namespace {

// A ticket reply padded with white space to exactly `size` bytes.
std::string ticket_reply_of_size(std::size_t size) {
  std::string body = R"({"ticket":"0123456789abcdef"})";
  // `size` must be at least the 29 bytes of the bare reply, because the subtraction is unsigned
  // and would wrap round to a huge count. JSON allows white space after the value, so the padded
  // reply still parses.
  body.append(size - body.size(), ' ');
  return body;
}

TEST_F(SsoClient, AReplyPastAMebibyteIsABadResponse) {
  // A reply of exactly the limit is accepted. One byte more is refused, although the whole ticket
  // lies within the first 29 bytes and the rest is padding.
  service_.script(ticket_path, {reply(200, ticket_reply_of_size(max_reply_body_bytes))});
  EXPECT_EQ(mint_ticket(client_, "access"), SsoResult<std::string>("0123456789abcdef"));
  service_.script(ticket_path, {reply(200, ticket_reply_of_size(max_reply_body_bytes + 1))});
  EXPECT_EQ(mint_ticket(client_, "access"),
            SsoResult<std::string>(std::unexpected(SsoErrorKind::BadResponse)));

  // A service that streams without end is given up on at the bound, long before the body time-out.
  ScriptedAnswer endless = reply(200, R"({"ticket":"0123456789abcdef"})");
  endless.endless = true;
  service_.script(ticket_path, {endless});
  const auto asked = std::chrono::steady_clock::now();
  EXPECT_EQ(mint_ticket(client_, "access"),
            SsoResult<std::string>(std::unexpected(SsoErrorKind::BadResponse)));
  // Four seconds is half of the 8 s body time-out, so an end this early can't come from that
  // time-out.
  EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(4));
}

}  // namespace
}  // namespace orvik::shared_signin

namespace orvik::shared_signin {
namespace {

// Turns a success into no value, so that an unexpected success fails the comparison cleanly;
// error() may not be read from a result that holds a value.
template <class T>
std::optional<SsoErrorKind> error_of(const SsoResult<T>& result) {
  if (result) return std::nullopt;
  return result.error();
}

// The JSON parser alone takes a NUL for the end of its input.
TEST_F(SsoClient, ANulInAReplyMakesItABadResponse) {
  const std::string ticket = R"({"ticket":"0123456789abcdef"})";
  const std::string session = R"({"user":{"id":"u1"},"token":"t","refreshToken":"r"})";
  const std::string refreshed = R"({"token":"t","refreshToken":"r"})";
  // Built from a count, because a string made from the literal "\0" alone would be empty.
  const std::string nul(1, '\0');
  const std::optional bad = SsoErrorKind::BadResponse;
  // The two endings show that a NUL is refused both with text after it and as the very last byte.
  for (const std::string& around : {nul + "junk", nul}) {
    // PrintToString escapes the NUL, which keeps the trace readable.
    SCOPED_TRACE(::testing::PrintToString(around));
    service_.script(ticket_path, {reply(200, ticket + around)});
    EXPECT_EQ(error_of(mint_ticket(client_, "access")), bad);
    service_.script(client_session_path, {reply(200, session + around)});
    EXPECT_EQ(error_of(redeem_ticket(client_, "ticket")), bad);
    service_.script(refresh_path, {reply(200, refreshed + around)});
    EXPECT_EQ(error_of(refresh_session(client_, "refresh")), bad);
  }
  // A NUL in front is tested as well: a parser that stops there would see empty input.
  service_.script(ticket_path, {reply(200, nul + ticket)});
  EXPECT_EQ(error_of(mint_ticket(client_, "access")), bad);

  service_.script(ticket_path, {reply(200, ticket)});
  EXPECT_TRUE(mint_ticket(client_, "access")) << "and without the NUL it reads";
}

}  // namespace
}  // namespace orvik::shared_signin
