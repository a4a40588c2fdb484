// Command calls from real pages: answers, exact error texts, origins stamped per frame, the
// refusal of an HTML-string page, and events to every window.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "framework/gtk/command_relay.h"
#include "framework/gtk/page_scripts.h"
#include "harness.h"
#include "loopback_server.h"

namespace orvik::test {
namespace {

using namespace std::string_literals;
using framework::WindowHandle;
using framework::WindowPage;
using framework::WindowSettings;

// Does in C++ what String.repeat does in the page, so the long cases have an expected text built
// independently. The repeated unit is ten bytes of UTF-8 (four ASCII characters, two bytes for ü,
// four for the emoji), so 1 << 18 copies make 2,621,440 bytes.
std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// One page makes all the calls and sends back a single array. A call that resolves is stored under
// "ok" and one that rejects under "error", the same shape as the expected values, so most cases
// need just one comparison.
TEST(PageCalls, AnswersResolveAndErrorsRejectWithTheExactText) {
  struct Case {
    const char* call;           // a page expression that makes the call
    Json expected;              // {"ok": value} or {"error": text}
    bool error_prefix = false;  // the engine words the rest of the error
  };
  const Case cases[] = {
      {"invoke('echo', {value: {a: [1, 'x'], b: null}})", {{"ok", {{"a", {1, "x"}}, {"b", nullptr}}}}},
      {"invoke('echo', {value: 'ünï \"quoted\"'})", {{"ok", "ünï \"quoted\""}}},
      {"invoke('fail', {error: 'disk \"C\" is full: ünï'})", {{"error", "disk \"C\" is full: ünï"}}},
      {"invoke('no_such_command')", {{"error", "Command no_such_command not found"}}},
      // Error texts and command names keep a NUL and every character after it.
      {"invoke('fail', {error: 'cut\\u0000 here: ünï \\ud83d\\ude00'})", {{"error", "cut\0 here: ünï 😀"s}}},
      {"invoke('no_such\\u0000ü')", {{"error", "Command no_such\0ü not found"s}}},
      {"invoke('echo', {value: 1n})", {{"error", "cannot encode the arguments of echo: "}}, true},
      // Megabytes of text with escapes, two- and four-byte characters and a lone surrogate.
      {"invoke('echo', {value: 'a\\\\\"\\n\\u00fc\\ud83d\\ude00'.repeat(1 << 18) + '\\ud800'})",
       {{"ok", repeated("a\\\"\nü😀", 1 << 18) + "\xef\xbf\xbd"}}},
      // A command's own text reaches the page as the same value.
      {"invoke('echo_text', {value: {a: [1, 'x', -0.5, 9007199254740991], b: null, c: {}}})",
       {{"ok", {{"a", {1, "x", -0.5, 9007199254740991}}, {"b", nullptr}, {"c", Json::object()}}}}},
      {"invoke('echo_text', {value: 'a\\\\\"\\n\\u00fc\\ud83d\\ude00'.repeat(1 << 18) + '\\ud800'})",
       {{"ok", repeated("a\\\"\nü😀", 1 << 18) + "\xef\xbf\xbd"}}},
  };
  // The expressions travel as a JSON array, which is also a valid JavaScript literal, so their
  // quotes and backslashes reach eval unchanged. The page awaits each call before the next, which
  // keeps the answers in table order.
  Json calls = Json::array();
  for (const auto& c : cases) calls.push_back(c.call);
  LoopbackServer server;
  server.serve("/calls.html", "text/html", page_with_script("const calls = " + to_json_text(calls) + R"js(;
(async () => {
  const out = [];
  for (const call of calls) {
    try { out.push({ok: await eval(call)}); } catch (e) { out.push({error: e}); }
  }
  report('answers', out);
})();)js"));
  auto window = open_hidden_window("calls", server.origin() + "/calls.html");
  auto answers = wait_report("answers");
  ASSERT_TRUE(answers);
  // Answers are matched to cases by index alone, so a different length has to stop the test before
  // the loop.
  ASSERT_EQ(answers->size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Json& answer = (*answers)[i];
    if (cases[i].error_prefix) {
      // If the call resolved after all, there is no "error" key and value() gives an empty text,
      // which fails the prefix check instead of throwing.
      EXPECT_TRUE(answer.value("error", "").starts_with(cases[i].expected["error"].get<std::string>()))
          << cases[i].call << ": " << answer;
    } else {
      EXPECT_EQ(answer, cases[i].expected) << cases[i].call;
    }
  }
  window->close();
}

// Hand-made messages take the place of the page's invoke, so the native end sees keys and shapes
// that invoke would not send.
TEST(PageCalls, TheNativeEndChecksTheKeyAndTheShapeOfEveryCall) {
  LoopbackServer server;
  server.serve("/blank.html", "text/html", page_with_script("report('blank-ready', true);"));
  auto window = open_hidden_window("relay-world", server.origin() + "/blank.html");
  // The messages take their origin from location.origin, so the served page must be loaded before
  // the first one is posted.
  ASSERT_EQ(wait_report("blank-ready"), Json(true));
  // Encoded with its quotes, so the key can be spliced into the JSON text of a call and into the
  // JavaScript array of the sixth case alike.
  const std::string key = to_json_text(Json(framework::gtk::invoke_key()));
  // The relay's message: {m: "[id, key, command, args]", o: origin, t: is the top frame}.
  auto message = [](const std::string& call, const std::string& stamp = ", o: location.origin, t: true}") {
    // The call is already JSON text; encoding it again turns it into a JavaScript string literal.
    // The stamp supplies the rest of the object and its closing brace, so passing ", t: true}"
    // yields a message without an origin.
    return "{m: " + to_json_text(Json(call)) + stamp;
  };
  struct Case {
    std::string message;
    std::string outcome;
  };
  // After one good call and one with a wrong key, the shapes break one at a time: no arguments
  // element, JSON cut short, no origin, m as an array instead of text, and a bare string instead
  // of an object.
  const Case cases[] = {
      {message("[1," + key + ",\"echo\",{\"value\":[5]}]"), "ok:[5]"},
      {message("[1,\"forged\",\"echo\",{\"value\":5}]"),
       std::string("error:") + framework::gtk::invalid_invoke_key},
      {message("[1," + key + ",\"echo\"]"), "error:malformed command call"},
      {message("[1," + key + ",\"echo\",{\"value\":"), "error:malformed command call"},
      {message("[1," + key + ",\"echo\",{}]", ", t: true}"), "error:malformed command call"},
      {"{m: [1, " + key + ", 'echo', {}], o: location.origin, t: true}", "error:malformed command call"},
      {to_json_text(Json("[1," + key + ",\"echo\",{}]")), "error:malformed command call"},
  };
  const int echoes_before = handled("echo");
  for (const auto& c : cases) EXPECT_EQ(post_from_relay_world(window, c.message), c.outcome) << c.message;
  // Of the seven messages only the first may reach the handler. The count is compared as a
  // difference because other tests call echo too.
  EXPECT_EQ(handled("echo"), echoes_before + 1);
  window->close();
}

TEST(PageCalls, EachFrameIsStampedWithItsOwnOriginAndCannotReachTheRelay) {
  // Two servers give the page and its frame different origins; with one server the stamps could
  // not be told apart.
  LoopbackServer top, other;
  // The && chain yields undefined at the first missing link, so "undefined" is reported whether
  // window.webkit, its handlers or the relay itself is absent.
  const std::string frame_script = R"js(
report('frame', {origin: location.origin, init: window.initRan === true,
                 relay: typeof (window.webkit && window.webkit.messageHandlers &&
                                window.webkit.messageHandlers.orvik)});)js";
  other.serve("/frame.html", "text/html", page_with_script(frame_script));
  top.serve("/top.html", "text/html",
            page_with_script("report('top', {init: window.initRan === true});",
                             "<iframe src=\"" + other.origin() + "/frame.html\"></iframe>"));
  auto window = open_hidden_window("frames", top.origin() + "/top.html", "window.initRan = true;");
  // The frame and the top page may report in either order, so each is awaited under its own name.
  auto frame = wait_report("frame");
  auto top_report = wait_report("top");
  ASSERT_TRUE(frame && top_report);
  EXPECT_EQ((*frame)["origin"], other.origin());
  EXPECT_EQ((*frame)["init"], true);
  EXPECT_EQ((*frame)["relay"], "undefined");
  EXPECT_EQ((*top_report)["init"], true);

  // Taken after both reports have arrived, so the checks of both calls are in the copy.
  auto seen = checks();
  // Every property must match on the same check; an origin from one call and a frame mark from
  // another do not add up to a match.
  auto stamped = [&](const std::string& origin, bool top_frame) {
    return std::any_of(seen.begin(), seen.end(), [&](const Check& c) {
      return c.command == "report" && c.origin.origin == origin && c.origin.top_frame == top_frame &&
             c.origin.window_label == "frames" && !c.origin.local;
    });
  };
  EXPECT_TRUE(stamped(other.origin(), false));
  EXPECT_TRUE(stamped(top.origin(), true));
  // The right stamp being present is not enough: the frame's origin must also not appear marked as
  // the top frame.
  EXPECT_FALSE(stamped(other.origin(), true));
  window->close();
}

TEST(PageCalls, AnHtmlStringPageHasTheOpaqueOriginAndIsRefused) {
  auto window = open_hidden_window("html-string", "about:blank");
  const int echoes_before = handled("echo");
  // The outcome goes into the document title because report is itself a command, and this page is
  // expected to have its commands refused.
  ASSERT_TRUE(window->load_html(
      page_with_script("invoke('echo', {value: 1}).then(() => { document.title = 'answered'; },"
                       " (e) => { document.title = 'refused:' + e; });")));
  auto& web = web_window(window);
  auto title = [&] {
    // WebKit may return null while there is no title; the empty string stands for that, and the
    // wait below goes on until it changes.
    const char* t = webkit_web_view_get_title(web.web_view());
    return std::string(t ? t : "");
  };
  ASSERT_TRUE(eventually([&] { return !title().empty(); }));
  EXPECT_EQ(on_main<std::string>(title), "refused:Command echo not allowed by ACL");
  EXPECT_EQ(handled("echo"), echoes_before);
  // The recorded check shows where the refusal came from: the opaque origin was stamped as the
  // text "null", not local, and not allowed.
  auto seen = checks();
  EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const Check& c) {
    return c.command == "echo" && c.origin.origin == "null" && !c.origin.local && !c.allowed;
  }));
  window->close();
}

// Both windows load the same page, and the w query parameter gives each its own report names.
TEST(PageCalls, AnEventReachesTheListenersOfEveryWindow) {
  LoopbackServer server;
  server.serve("/listen.html", "text/html", page_with_script(R"js(
const who = new URLSearchParams(location.search).get('w');
api.event.listen('ping', (e) => report('got-' + who, {event: e.event, payload: e.payload}))
  .then(() => report('listening-' + who, true), (e) => report('listening-' + who, String(e)));)js"));
  auto one = open_hidden_window("events-one", server.origin() + "/listen.html?w=one");
  auto two = open_hidden_window("events-two", server.origin() + "/listen.html?w=two");
  // Both listeners must be registered before the emit, or the event could pass a window by. A
  // failed listen reports its error text instead of true, so it shows up here.
  ASSERT_EQ(wait_report("listening-one"), Json(true));
  ASSERT_EQ(wait_report("listening-two"), Json(true));
  ASSERT_TRUE(app()->emit("ping", Json{{"n", 7}, {"text", "ünï"}}));
  const Json expected = {{"event", "ping"}, {"payload", {{"n", 7}, {"text", "ünï"}}}};
  EXPECT_EQ(wait_report("got-one"), expected);
  EXPECT_EQ(wait_report("got-two"), expected);
  one->close();
  two->close();
}

}  // namespace
}  // namespace orvik::test
