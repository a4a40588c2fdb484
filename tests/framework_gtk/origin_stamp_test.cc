// The origin a call is stamped with is its document's, not its address's: sandboxed content is
// opaque and refused, while srcdoc and about:blank frames of the own page carry the page's origin.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "framework/gtk/json_reader.h"
#include "framework/page_api.h"
#include "harness.h"
#include "loopback_server.h"

namespace orvik::test {
namespace {

using namespace std::string_literals;
using framework::WindowHandle;
using framework::WindowPage;
using framework::WindowSettings;
using framework::gtk::read_json;

// A frame's script that calls echo and posts the outcome to its parent as {who, ok | error}.
std::string frame_call(const std::string& who) {
  // The name is pasted unescaped into single-quoted literals, so it must hold no quote or
  // backslash. In a top document parent is the window itself, so the outcome then arrives at the
  // page's own listener. The constant api stays available to script that follows.
  return "const api = window." + std::string(framework::page_api::global_name) + ";\n" +
         "api.core.invoke('echo', {value: '" + who + "'}).then(" + "(ok) => parent.postMessage({who: '" +
         who + "', ok}, '*')," + "(error) => parent.postMessage({who: '" + who +
         "', error: String(error)}, '*'));";
}

// Three frames make the same call and the top page gathers their outcomes, reporting once all
// three are in, so their order does not matter.
TEST(OriginStamp, SandboxedFramesAreOpaqueAndBlankFramesCarryTheirParentsOrigin) {
  LoopbackServer server;
  const std::string frame_page = "<!doctype html><script>" + frame_call("sandboxed") + "</script>";
  server.serve("/frame.html", "text/html", frame_page);
  // The about:blank frame has the page API of its own; the parent runs the call inside it.
  const std::string top_script = R"js(
const outcomes = {};
addEventListener('message', (e) => {
  outcomes[e.data.who] = e.data;
  if (Object.keys(outcomes).length === 3) report('outcomes', outcomes);
});
addEventListener('load', () => {
  const blank = document.getElementById('blank').contentWindow;
  blank.eval()js" + to_json_text(Json(frame_call("blank"))) +
                                 R"js();
});)js";
  const std::string srcdoc = "<script>" + frame_call("srcdoc") + "</script>";
  std::string escaped;
  // A double quote would end the srcdoc attribute early, so it is written as an entity.
  for (char c : srcdoc) escaped += c == '"' ? std::string("&quot;") : std::string(1, c);
  // The first frame comes from the page's own server, but sandbox without allow-same-origin gives
  // it an opaque origin all the same.
  server.serve("/top.html", "text/html",
               page_with_script(top_script,
                                "<iframe sandbox=\"allow-scripts\" src=\"/frame.html\"></iframe>"
                                "<iframe srcdoc=\"" +
                                    escaped +
                                    "\"></iframe>"
                                    "<iframe id=\"blank\" src=\"about:blank\"></iframe>"));
  // Taken as a baseline, so that echoes handled before this window do not count.
  const int echoes_before = handled("echo");
  auto window = open_hidden_window("stamps", server.origin() + "/top.html");
  auto outcomes = wait_report("outcomes");
  ASSERT_TRUE(outcomes);
  EXPECT_EQ((*outcomes)["sandboxed"],
            (Json{{"who", "sandboxed"}, {"error", "Command echo not allowed by ACL"}}));
  EXPECT_EQ((*outcomes)["srcdoc"], (Json{{"who", "srcdoc"}, {"ok", "srcdoc"}}));
  EXPECT_EQ((*outcomes)["blank"], (Json{{"who", "blank"}, {"ok", "blank"}}));
  // The srcdoc and blank frames reached the command; the sandboxed one was refused before it.
  EXPECT_EQ(handled("echo"), echoes_before + 2);

  auto seen = checks();
  // Counts the echo checks made for subframes of this window with the given origin and verdict.
  // The label keeps out checks that belong to other windows.
  auto stamped = [&](const std::string& origin, bool allowed) {
    return std::count_if(seen.begin(), seen.end(), [&](const Check& c) {
      return c.command == "echo" && c.origin.window_label == "stamps" && c.origin.origin == origin &&
             !c.origin.top_frame && c.allowed == allowed;
    });
  };
  // An opaque origin is written as the string "null".
  EXPECT_EQ(stamped("null", false), 1);
  EXPECT_EQ(stamped(server.origin(), true), 2);
  window->close();
}

// The response header sandboxes the whole document, so its calls are refused and it cannot report
// its findings. It puts them in its title instead, which the test reads from the view.
TEST(OriginStamp, ATopDocumentSandboxedByItsPolicyIsRefused) {
  LoopbackServer server;
  // Two outcomes are awaited: the echo's, sent as a message, and that of a command name with a NUL
  // inside. Whichever comes second finds two entries and sets the title.
  server.serve("/sandboxed.html", "text/html",
               "<!doctype html><meta charset=\"utf-8\"><script>" + frame_call("top") + R"js(
const seen = [];
addEventListener('message', (e) => {
  seen.push(e.data);
  if (seen.length === 2) document.title = JSON.stringify(seen);
});
api.core.invoke('tts_available\u0000ü').catch((error) => seen.push({who: 'nul', error}) === 2 &&
                                                             (document.title = JSON.stringify(seen)));
</script>)js",
               "\r\nContent-Security-Policy: sandbox allow-scripts");
  const int echoes_before = handled("echo");
  auto window = open_hidden_window("csp-sandbox", server.origin() + "/sandboxed.html");
  auto& web = web_window(window);
  // The title is null until the page sets one, which is read here as empty.
  auto title = [&] {
    const char* t = webkit_web_view_get_title(web.web_view());
    return std::string(t ? t : "");
  };
  ASSERT_TRUE(eventually([&] { return !title().empty(); }));
  auto seen_by_page = read_json(on_main<std::string>(title));
  ASSERT_TRUE(seen_by_page);
  // The two refusals may come in either order. The s suffix keeps the expected message whole, as a
  // plain literal would end at the NUL; the match shows that the name was not cut there.
  EXPECT_THAT(*seen_by_page,
              testing::UnorderedElementsAre(
                  Json{{"who", "top"}, {"error", "Command echo not allowed by ACL"}},
                  Json{{"who", "nul"}, {"error", "Command tts_available\0ü not allowed by ACL"s}}));
  EXPECT_EQ(handled("echo"), echoes_before);
  auto seen = checks();
  // Unlike the frames in the test above, this document is the top frame, and its origin is opaque
  // nonetheless.
  EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const Check& c) {
    return c.command == "echo" && c.origin.window_label == "csp-sandbox" && c.origin.origin == "null" &&
           c.origin.top_frame && !c.allowed;
  }));
  window->close();
}

}  // namespace
}  // namespace orvik::test
