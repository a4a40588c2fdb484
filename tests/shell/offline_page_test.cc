/*
 * Tests the page shown when the server cannot be reached: its text, its retry script and the load
 * failures that bring it up. The script is cut out of the rendered HTML and run under node against
 * a fake document, so the retry address is compared as the script sees it, after all escaping. The
 * last test uses a headless window and simulated failures.
 */
#include "main/offline_page.h"

#include <gtest/gtest.h>

#include "framework/testing/headless.h"
#include "node_eval.h"
#include "util/json.h"

namespace orvik::shell {
namespace {

using framework::LoadFailure;
using framework::testing::HeadlessApp;
using framework::testing::HeadlessWindow;

// Moves on by one character after each hit, so overlapping hits count too: "aa" is found twice in
// "aaa".
std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Runs the page's script under node with a fake document, clicks the button, fires the timer
// once, and tells what the page did.
Json run_page_script(const std::string& page) {
  auto open = page.rfind("<script>");
  auto close = page.rfind("</script>");
  EXPECT_NE(open, std::string::npos);
  // The 8 is the length of "<script>", so the cut holds only the code between the tags.
  const std::string script = page.substr(open + 8, close - open - 8);
  // getElementById makes an element on first use and then keeps returning the same one, so the
  // handler the page sets on "r" is the one the epilogue clicks. The timer function only stores
  // its callback, so node does not wait for it.
  const std::string prelude =
      "var replaced = [], timers = [], elements = {};"
      "var location = {replace: (u) => replaced.push(u)};"
      "var document = {getElementById: (id) => (elements[id] = elements[id] || {})};"
      "function setInterval(f, ms) { timers.push({f, ms}); }";
  const std::string epilogue =
      "elements.r.onclick(); timers.forEach((t) => t.f());"
      "console.log(JSON.stringify({replaced, every: timers.map((t) => t.ms)}));";
  return testing::run_node(script, prelude, epilogue);
}

TEST(OfflinePage, RetriesExactlyTheStartAddress) {
  // These hold what could break out of a string literal, end the script element early or open an
  // HTML comment, and entities that must not be decoded on the way.
  const std::string addresses[] = {
      "https://panel.orvik.example/app/work?standalone=1&sv=9.11.0.12",
      "https://panel.orvik.example/a\"b\\c'd",
      "https://panel.orvik.example/</script><script>alert(1)</script>",
      "https://panel.orvik.example/<!--x",
      "https://panel.orvik.example/\n\r\t\u2028\u2029x",
      "https://panel.orvik.example/&amp;&lt;",
  };
  for (const auto& retry : addresses) {
    const std::string page = render_offline_page({"Quorvel", retry}, 39);
    // The one hit is the page's own tag. The third address holds the same text, so it would raise
    // the count if it were written out as it stands.
    EXPECT_EQ(count_of(page, "<script"), 1u) << retry;
    EXPECT_EQ(count_of(page, "</script"), 1u) << retry;
    EXPECT_EQ(count_of(page, "<!--"), 0u) << retry;
    // The address appears twice because the epilogue clicks the button and then fires the timer.
    // The 10000 is the interval in milliseconds, matching the ten seconds the page promises.
    EXPECT_EQ(run_page_script(page), (Json{{"replaced", {retry, retry}}, {"every", {10000}}})) << retry;
  }
}

TEST(OfflinePage, TitleAndErrorLineAreText) {
  const std::string page = render_offline_page({"<b>Q&A \"x\" 'y'</b>", "https://h/"}, 13);
  // The two hits are the title element and the heading. Apostrophes stay as they are, while angle
  // brackets, ampersands and double quotes become entities.
  EXPECT_EQ(count_of(page, "&lt;b&gt;Q&amp;A &quot;x&quot; 'y'&lt;/b&gt;"), 2u);
  EXPECT_EQ(count_of(page, "<b>"), 0u);
  EXPECT_NE(page.find("<small>کدِ خطا · error 13</small>"), std::string::npos);
}

TEST(OfflinePage, ErrorLine) {
  EXPECT_EQ(offline_error_line(0), "کدِ خطا · error 0");
  EXPECT_EQ(offline_error_line(-7), "کدِ خطا · error -7");
  EXPECT_EQ(offline_error_line(39), "کدِ خطا · error 39");
}

TEST(OfflinePage, TheFixedTexts) {
  const std::string page = render_offline_page({"Quorvel", "https://h/"}, 0);
  EXPECT_TRUE(
      page.starts_with("<!doctype html><html lang=\"fa\" dir=\"rtl\"><head><meta charset=\"utf-8\">"));
  for (const char* part : {
           "<title>Quorvel</title>",
           "<div style=\"font-size:44px\">📡</div><h1>Quorvel</h1>",
           "<p>به کارسازِ اورویک دسترسی نیست. پیوندِ اینترنت را بررسی کنید؛ هر ده ثانیه خودمان دوباره "
           "می\u200cکوشیم.</p>",
           "<p class=\"en\">The Orvik server cannot be reached. Check the internet connection — we retry "
           "every 10 "
           "seconds.</p>",
           "<button id=\"r\">دوباره بکوش · Retry</button>",
           "html,body{margin:0;height:100%;background:#0b1220;color:#e6edf6;font-family:Vazirmatn,\"Segoe "
           "UI\","
           "Tahoma,sans-serif}",
           "small{color:#56657d;direction:ltr}",
       }) {
    EXPECT_NE(page.find(part), std::string::npos) << part;
  }
  EXPECT_EQ(page.find(".woff2"), std::string::npos) << "the page loads no font";
}

TEST(OfflinePage, EveryFailureButACancelledOneShowsThePage) {
  auto app = HeadlessApp::create();
  framework::WindowSettings settings;
  settings.label = "main";
  auto window = std::static_pointer_cast<HeadlessWindow>(*app->build_window(settings));
  register_offline_page(window, {"Quorvel", "https://panel.orvik.example/x?a=1&b=2"});

  window->clear_operations();
  // The final true marks the load as cancelled. The window must then record nothing at all, so the
  // page already there stays.
  window->simulate_load_failure({"https://h/", "WebKitNetworkError", 302, true});
  EXPECT_TRUE(window->operations().empty());

  const struct {
    LoadFailure failure;
    const char* line;
  } cases[] = {
      {{"https://h/", "g-io-error-quark", 39, false}, "error 39"},
      {{"https://h/", "g-resolver-error-quark", 13, false}, "error 13"},
      {{"https://h/", "", 0, false}, "error 0"},
      {{"https://h/", "WebKitPolicyError", 102, false}, "error 102"},
  };
  for (const auto& c : cases) {
    window->clear_operations();
    window->simulate_load_failure(c.failure);
    // Exactly one operation for each failure: the page is loaded once, and the window is neither
    // shown nor focused.
    EXPECT_EQ(window->operations(), (std::vector<std::string>{"load_html"}));
    EXPECT_NE(window->state().html.find(std::string(c.line) + "</small>"), std::string::npos) << c.line;
    // The `&` is looked for bare because the address sits in the script, where HTML entities are
    // not decoded.
    EXPECT_NE(window->state().html.find("https://panel.orvik.example/x?a=1&b=2"), std::string::npos);
  }
}

}  // namespace
}  // namespace orvik::shell
