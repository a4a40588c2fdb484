// Events reach the top document only: a sub-frame's listen and unlisten are refused with a text.
#include <gtest/gtest.h>

#include "harness.h"
#include "loopback_server.h"

namespace orvik::test {
namespace {

// Both documents run the same script and differ only in the `where` prefix of their keys, so one
// window yields four answers.
TEST(Events, ASubFrameCannotListen) {
  LoopbackServer server;
  // settle reports a success and a rejection alike, so a refused call arrives as a report carrying
  // its error text instead of leaving the test to time out.
  const std::string calls = R"js(
const where = window === window.top ? 'top' : 'sub';
const settle = (name, call) => call.then(() => report(where + '-' + name, 'ok'),
                                         (e) => report(where + '-' + name, String(e)));
settle('listen', api.event.listen('ping', () => {}));
settle('unlisten', api.event.unlisten('ping', 1));)js";
  server.serve("/frame.html", "text/html", page_with_script(calls));
  server.serve("/top.html", "text/html", page_with_script(calls, "<iframe src=\"/frame.html\"></iframe>"));
  framework::WindowSettings settings;
  settings.label = "sub-frame-events";
  settings.page = framework::WindowPage::external(server.origin() + "/top.html");
  settings.visible = false;
  auto window = app()->build_window(settings);
  ASSERT_TRUE(window) << window.error();
  const std::string refused = "event listeners are only available in the top-level document";
  const std::pair<const char*, std::string> cases[] = {
      {"top-listen", "ok"},
      {"top-unlisten", "ok"},
      {"sub-listen", refused},
      {"sub-unlisten", refused},
  };
  // wait_report gives an empty optional when its time runs out, which equals no Json, so a missing
  // report fails this comparison just as a wrong text does.
  for (const auto& [key, answer] : cases) EXPECT_EQ(wait_report(key), Json(answer)) << key;
  (*window)->close();
}

}  // namespace
}  // namespace orvik::test
