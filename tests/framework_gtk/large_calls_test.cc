// Large calls: the arguments' text travels as the body of a request to the calls scheme, joined
// with the call's header by a one-time token. What reaches the command and the page is exactly
// what a small call carries; bodies that do not belong to a waiting header are refused unread.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>

#include "framework/gtk/asset_scheme.h"
#include "framework/gtk/call_bodies.h"
#include "framework/gtk/page_scripts.h"
#include "framework/page_api.h"
#include "harness.h"
#include "loopback_server.h"

namespace orvik::test {
namespace {

using namespace std::string_literals;
using framework::WindowHandle;
using framework::gtk::CallBodies;

// Pads to 32 hex digits, so token(10) is 24 zeros followed by feed000a. Distinct numbers give
// distinct tokens; a test repeats a number only to pair a header with its body or to try a spent
// token again.
std::string token(int n) { return fmt::format("{:032x}", 0xfeed0000 + n); }

// The header of a large echo call as the relay posts it, with `length` announced.
std::string echo_header(const std::string& token, std::size_t length) {
  // The inner text is JSON of its own, an array of 1, the invoke key and the command name. It is
  // encoded a second time below so that it stands as a string literal in the script.
  const std::string head = "[1," + to_json_text(Json(framework::gtk::invoke_key())) + ",\"echo\"]";
  // This is a JavaScript expression, not JSON: self.origin is evaluated in the page that posts the
  // header, and the body's origin is later held against it.
  return "{m: " + to_json_text(Json(head)) + ", o: self.origin, t: true, b: '" + token +
         "', n: " + std::to_string(length) + "}";
}

// The page's own fetch of a body to the calls scheme; its outcome is the answer's status.
std::shared_ptr<std::string> post_body(const WindowHandle& window, const std::string& token,
                                       const std::string& body) {
  // Returns before the fetch has ended, so a test can post a body ahead of its header and read the
  // status later with settled. to_json_text quotes the address and the body as JavaScript string
  // literals.
  return run_async(window, "const r = await fetch(" + to_json_text(Json(framework::gtk::calls_url + token)) +
                               ", {method: 'POST', body: " + to_json_text(Json(body)) +
                               "}); return String(r.status);");
}

// Counts headers and bodies alike that still wait for their other half.
std::size_t pending(const WindowHandle& window) {
  return on_main<std::size_t>([&] { return web_window(window).call_bodies().pending(); });
}

// The fatal assertion needs a function returning void, so a failure here is recorded but does not
// end the calling test.
void wait_loaded(const WindowHandle& window) {
  ASSERT_TRUE(eventually([&] {
    WebKitWebView* view = web_window(window).web_view();
    const char* uri = webkit_web_view_get_uri(view);
    // A view that has not begun its load is not loading either, so the address has to be the
    // page's as well.
    return uri && std::string_view(uri).ends_with(".html") && !webkit_web_view_is_loading(view);
  }));
}

// Started by the first caller and shared by the later ones. It is never deleted, so the
// destructor, which joins the server's threads, does not run at exit.
LoopbackServer& blank_server() {
  static LoopbackServer* server = [] {
    auto* s = new LoopbackServer;
    s->serve("/blank.html", "text/html", page_with_script(""));
    return s;
  }();
  return *server;
}

// For each size the page first reports the text, which shows what the command received, and then
// echoes it, which shows what the page got back. The lone surrogate at the end cannot be written
// in UTF-8 and is expected as U+FFFD on both sides.
TEST(LargeCalls, ArgumentsAndAnswersOnBothSidesOfTheThresholdArriveUnchanged) {
  // Eight UTF-16 code units, sixteen in JSON: two- and four-byte characters, a NUL and escapes.
  const std::string piece = "aü😀"s + '\0' + "\"\\\n";
  constexpr std::size_t json_units = 16;
  // The first two counts lie 64 pieces below and above the threshold, a margin wide enough for the
  // object around the text and the escaped surrogate. The others give 1 Mi and 16 Mi code units
  // before escaping.
  const std::size_t counts[] = {(framework::gtk::large_call - 1024) / json_units,
                                (framework::gtk::large_call + 1024) / json_units, (1 << 20) / 8,
                                (16 << 20) / 8};
  Json list = Json::array();
  for (auto k : counts) list.push_back(k);
  LoopbackServer server;
  server.serve("/large.html", "text/html", page_with_script("const counts = " + to_json_text(list) + R"js(;
const piece = 'aü😀\u0000"\\\n';
(async () => {
  const answers = [];
  for (const k of counts) {
    const text = piece.repeat(k) + '\ud800';  // a lone surrogate last
    await report('argument-' + k, text);
    const echoed = await invoke('echo', {value: text});
    answers.push(echoed === text.slice(0, -1) + '\ufffd');
  }
  report('large-answers', answers);
})();)js"));
  auto window = open_hidden_window("large", server.origin() + "/large.html");
  for (auto k : counts) {
    std::string expected;
    // The three extra bytes are U+FFFD in UTF-8.
    expected.reserve(piece.size() * k + 3);
    for (std::size_t i = 0; i < k; ++i) expected += piece;
    expected += "\xef\xbf\xbd";
    auto argument = wait_report("argument-" + std::to_string(k), std::chrono::seconds(60));
    ASSERT_TRUE(argument) << k;
    // Compared inside EXPECT_TRUE so that a failure does not print the texts, the longest of which
    // has about 23 million bytes.
    EXPECT_TRUE(*argument == expected) << k << " pieces arrived changed";
  }
  // One true for each count, in the order of the list.
  EXPECT_EQ(wait_report("large-answers", std::chrono::seconds(60)), (Json{true, true, true, true}));
  EXPECT_EQ(pending(window), 0u);
  window->close();
}

// The two halves that never meet their partner are started first, so their waiting time runs out
// while the matched pairs are tried.
TEST(LargeCalls, ATokenServesOnceAndOnlyWhileItsHeaderWaits) {
  auto window = open_hidden_window("tokens", blank_server().origin() + "/blank.html");
  wait_loaded(window);
  const int echoes_before = handled("echo");
  const auto started = std::chrono::steady_clock::now();

  // A made-up token is refused once no header claimed it in time; one whose header timed out is
  // refused at once.
  auto made_up = post_body(window, token(1), R"({"value":"made up"})");
  // The announced length of 10 fits the body posted for this token at the end, so that refusal
  // comes from the expiry and not from the length.
  auto expired = start_from_relay_world(window, echo_header(token(2), 10));

  const std::string body = R"({"value":"once"})";
  // Only started, not awaited: the answer cannot come before the body is posted.
  auto header = start_from_relay_world(window, echo_header(token(3), body.size()));
  EXPECT_EQ(settled(post_body(window, token(3), body)), "200");
  EXPECT_EQ(settled(header), "ok:\"once\"");
  EXPECT_EQ(settled(post_body(window, token(3), body)), "403");  // used

  // A body that comes first waits, unread, for its header.
  auto early = post_body(window, token(4), body);
  // The three are the made-up body, the header without a body and this early body; the pair of
  // token 3 has already gone.
  ASSERT_TRUE(eventually([&] { return web_window(window).call_bodies().pending() == 3; }));
  EXPECT_EQ(post_from_relay_world(window, echo_header(token(4), body.size())), "ok:\"once\"");
  EXPECT_EQ(settled(early), "200");

  EXPECT_EQ(settled(expired), "error:the arguments of echo did not arrive in time");
  // The clock was started before either lone half was sent, so the full waiting time must have
  // passed by now.
  EXPECT_GE(std::chrono::steady_clock::now() - started, CallBodies::wait);
  EXPECT_EQ(settled(post_body(window, token(2), "1234567890")), "403");
  EXPECT_EQ(settled(made_up), "403");
  // Only tokens 3 and 4 brought a header and its body together.
  EXPECT_EQ(handled("echo"), echoes_before + 2);
  EXPECT_EQ(pending(window), 0u);
  window->close();
}

// The two servers differ only in their port, which is enough to make the frame's origin another
// one than the top page's.
TEST(LargeCalls, ABodyIsReadOnlyFromTheStampedOriginAndWithTheAnnouncedLength) {
  LoopbackServer top, other;
  other.serve("/frame.html", "text/html", R"(<!doctype html><script>
addEventListener('message', async (e) => {
  const r = await fetch(e.data.url, {method: 'POST', body: e.data.body});
  parent.postMessage(String(r.status), '*');
});</script>)");
  top.serve("/top.html", "text/html",
            page_with_script("", "<iframe src=\"" + other.origin() + "/frame.html\"></iframe>"));
  auto window = open_hidden_window("body-origin", top.origin() + "/top.html");
  wait_loaded(window);
  const int echoes_before = handled("echo");
  const std::string body = R"({"value":"from the frame"})";
  auto header = start_from_relay_world(window, echo_header(token(10), body.size()));
  // The top page hands the address and body to the frame and passes on the status the frame sends
  // back. Adding the listener after postMessage loses nothing, since messages are delivered
  // asynchronously.
  auto from_frame = run_async(
      window, "frames[0].postMessage({url: " + to_json_text(Json(framework::gtk::calls_url + token(10))) +
                  ", body: " + to_json_text(Json(body)) +
                  "}, '*'); return await new Promise((r) => addEventListener('message', "
                  "(e) => r(e.data), {once: true}));");
  EXPECT_EQ(settled(from_frame), "403");
  // The mismatch settles the waiting header too, with an error of its own instead of a timeout.
  EXPECT_EQ(settled(header), "error:the arguments of echo came from another origin");

  // A body one code unit short or long of the announced length.
  for (int n : {11, 12}) {
    // The body has 26 characters, so token 11 announces 27 and token 12 announces 25. Being ASCII,
    // its byte count equals its count of code units.
    auto short_or_long =
        start_from_relay_world(window, echo_header(token(n), body.size() + (n == 11 ? 1 : -1)));
    EXPECT_EQ(settled(post_body(window, token(n), body)), "403");
    EXPECT_EQ(settled(short_or_long), "error:the arguments of echo did not arrive whole");
  }
  EXPECT_EQ(handled("echo"), echoes_before);
  EXPECT_EQ(pending(window), 0u);
  window->close();
}

TEST(LargeCalls, AForeignFramesLargeCallIsRefusedBeforeItsBodyIsRead) {
  LoopbackServer top, foreign;
  const std::string foreign_origin =
      "http://localhost:" + foreign.origin().substr(foreign.origin().rfind(':') + 1);
  foreign.serve(
      "/frame.html", "text/html",
      "<!doctype html><script>window." + std::string(framework::page_api::global_name) +
          ".core.invoke('echo', {value: 'x'.repeat(1 << 20)}).then((v) => parent.postMessage('answered', "
          "'*'), (e) => parent.postMessage(String(e), '*'));</script>");
  top.serve("/top.html", "text/html",
            page_with_script("addEventListener('message', (e) => report('foreign-large', e.data));",
                             "<iframe src=\"" + foreign_origin + "/frame.html\"></iframe>"));
  const int echoes_before = handled("echo");
  const auto started = std::chrono::steady_clock::now();
  auto window = open_hidden_window("foreign-large", top.origin() + "/top.html");
  // The frame cannot report by itself, so it posts the outcome to the top page, which does.
  EXPECT_EQ(wait_report("foreign-large"), Json("Command echo not allowed by ACL"));
  EXPECT_TRUE(
      eventually([&] { return web_window(window).call_bodies().pending() == 0; }, std::chrono::seconds(5)));
  // Finishing sooner than the waiting time shows that the call was refused outright and did not
  // merely time out.
  EXPECT_LT(std::chrono::steady_clock::now() - started, CallBodies::wait);
  EXPECT_EQ(handled("echo"), echoes_before);
  window->close();
}

TEST(LargeCalls, WaitingHalvesAreBoundedAndGoWithTheirWindow) {
  auto window = open_hidden_window("bounds", blank_server().origin() + "/blank.html");
  wait_loaded(window);
  auto early_body = post_body(window, token(20), R"({"value":1})");
  ASSERT_TRUE(eventually([&] { return web_window(window).call_bodies().pending() == 1; }));
  std::vector<std::shared_ptr<std::string>> waiting;
  // Starts at 1 because the early body already takes one place, which makes max_pending halves in
  // all. Tokens from 101 up keep clear of 20 to 22.
  for (std::size_t i = 1; i < CallBodies::max_pending; ++i)
    waiting.push_back(start_from_relay_world(window, echo_header(token(100 + static_cast<int>(i)), 10)));
  ASSERT_TRUE(
      eventually([&] { return web_window(window).call_bodies().pending() == CallBodies::max_pending; }));
  const std::string refused = "error:too many calls with large arguments are waiting for them";
  EXPECT_EQ(post_from_relay_world(window, echo_header(token(21), 10)), refused);
  // The bound holds for bodies as well as for headers.
  EXPECT_EQ(settled(post_body(window, token(22), "{}"), std::chrono::seconds(5)), "403");
  // The refused halves took no place and pushed out none of those waiting.
  EXPECT_EQ(pending(window), CallBodies::max_pending);
  window->close();
  // Closing the window drops its waiting halves at once, without their time running out.
  EXPECT_EQ(pending(window), 0u);
}

TEST(LargeCalls, AHeaderAnnouncingMoreThanTheBoundIsRefused) {
  auto window = open_hidden_window("length-bound", blank_server().origin() + "/blank.html");
  wait_loaded(window);
  // One unit above the bound is refused although nothing else is waiting, with the same error as
  // too many calls.
  EXPECT_EQ(post_from_relay_world(window, echo_header(token(30), CallBodies::max_pending_length + 1)),
            "error:too many calls with large arguments are waiting for them");
  EXPECT_EQ(settled(post_body(window, token(30), "{}"), std::chrono::seconds(5)), "403");
  EXPECT_EQ(pending(window), 0u);
  window->close();
}

}  // namespace
}  // namespace orvik::test
