// Failed loads reach the window's hook with the error's domain and code; a superseded load is
// seen as cancelled, a load of ours that WebKit blocks as status 0, and an HTML string's load or
// a page going to about:blank never.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>

#include "harness.h"
#include "loopback_server.h"

namespace orvik::test {
namespace {

using framework::LoadFailure;

// A loopback port nobody listens on.
int closed_port() {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(s);
  return ntohs(address.sin_port);
}

// A hidden window whose failed loads are kept in order.
class WatchedWindow {
 public:
  WatchedWindow(const std::string& label, const std::string& url) {
    framework::WindowSettings settings;
    settings.label = label;
    settings.page = framework::WindowPage::external(url);
    settings.visible = false;
    auto built = app()->build_window(settings);
    EXPECT_TRUE(built) << (built ? "" : built.error());
    if (!built) return;
    window = *built;
    EXPECT_TRUE(window->on_load_failed([log = log_](const LoadFailure& f) {
      std::lock_guard lock(log->mutex);
      log->failures.push_back(f);
    }));
  }
  ~WatchedWindow() {
    if (window) window->close();
  }

  size_t failed_so_far() const {
    std::lock_guard lock(log_->mutex);
    return log_->failures.size();
  }
  LoadFailure failure(size_t index) const {
    std::lock_guard lock(log_->mutex);
    return log_->failures.at(index);
  }
  // Whether the view comes to rest at `url`.
  bool settles_at(const std::string& url) const {
    return eventually([&] {
      WebKitWebView* view = web_window(window).web_view();
      const char* uri = webkit_web_view_get_uri(view);
      return uri && uri == url && !webkit_web_view_is_loading(view);
    });
  }

  framework::WindowHandle window;

 private:
  struct Log {
    std::mutex mutex;
    std::vector<LoadFailure> failures;
  };
  std::shared_ptr<Log> log_ = std::make_shared<Log>();
};

struct Case {
  const char* name;
  std::function<void()> act;
  std::optional<LoadFailure> failure;  // none: no failure is reported...
  std::function<bool()> settled;       // ...once this holds
};

void expect_reports(const WatchedWindow& watched, std::span<const Case> cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t before = watched.failed_so_far();
    c.act();
    if (!c.failure) {
      ASSERT_TRUE(c.settled());
      EXPECT_EQ(watched.failed_so_far(), before);
      continue;
    }
    ASSERT_TRUE(eventually([&] { return watched.failed_so_far() > before; }));
    const LoadFailure f = watched.failure(before);
    EXPECT_EQ(f.uri, c.failure->uri);
    EXPECT_EQ(f.domain, c.failure->domain);
    EXPECT_EQ(f.code, c.failure->code);
    EXPECT_EQ(f.cancelled, c.failure->cancelled);
  }
}

TEST(LoadFailed, FailuresReachTheHookWithTheirDomainAndCode) {
  LoopbackServer server;
  server.serve("/ok.html", "text/html", "<p>ok</p>");
  server.hang("/never.html");
  server.redirect("/to-blocked", "http://127.0.0.1:1/");
  const std::string refused = "http://127.0.0.1:" + std::to_string(closed_port()) + "/";
  WatchedWindow watched("failing", server.origin() + "/ok.html");
  ASSERT_TRUE(watched.window);
  auto& window = watched.window;

  const Case cases[] = {
      {"connection refused", [&] { ASSERT_TRUE(window->navigate(refused)); },
       LoadFailure{refused, "g-io-error-quark", 39, false}, nullptr},
      {"port that WebKit blocks", [&] { ASSERT_TRUE(window->navigate("http://127.0.0.1:1/")); },
       LoadFailure{"http://127.0.0.1:1/", "", 0, false}, nullptr},
      {"another port that WebKit blocks", [&] { ASSERT_TRUE(window->navigate("http://127.0.0.1:6000/")); },
       LoadFailure{"http://127.0.0.1:6000/", "", 0, false}, nullptr},
      {"redirect to a port that WebKit blocks",
       [&] { ASSERT_TRUE(window->navigate(server.origin() + "/to-blocked")); },
       LoadFailure{"http://127.0.0.1:1/", "WebKitPolicyError", 103, false}, nullptr},
      {"superseded load",
       [&] {
         ASSERT_TRUE(window->navigate(server.origin() + "/never.html"));
         std::this_thread::sleep_for(std::chrono::milliseconds(300));
         ASSERT_TRUE(window->navigate(server.origin() + "/ok.html"));
       },
       LoadFailure{server.origin() + "/never.html", "WebKitNetworkError", 302, true}, nullptr},
      // An HTML string (the offline page, say) superseded by the next load is no failed load.
      {"HTML string superseded",
       [&] {
         // The last case's page first, or this string would supersede it: a failure of its own.
         ASSERT_TRUE(watched.settles_at(server.origin() + "/ok.html"));
         ASSERT_TRUE(window->load_html("<p>offline</p>"));
         ASSERT_TRUE(window->navigate(server.origin() + "/ok.html"));
       },
       std::nullopt, [&] { return watched.settles_at(server.origin() + "/ok.html"); }},
  };
  expect_reports(watched, cases);
}

// Loads the page itself starts (a link, a script, the offline page's retry) are reported when
// they fail and only then. WebKit refuses a page's own load to a port it blocks before anything
// starts, so the page just stays.
TEST(LoadFailed, ThePagesOwnLoadsAreReportedOnlyWhenTheyFail) {
  LoopbackServer server;
  const std::string refused = "http://127.0.0.1:" + std::to_string(closed_port()) + "/";
  auto page_going_to = [](const std::string& url, const std::string& then = "") {
    return page_with_script("location.href = " + to_json_text(Json(url)) + ";" + then);
  };
  server.serve("/start.html", "text/html", "<p>start</p>");
  server.serve("/to-blank.html", "text/html", page_going_to("about:blank"));
  server.serve(
      "/to-blocked-port.html", "text/html",
      page_going_to("http://127.0.0.1:1/", "setTimeout(() => report('stayed', location.href), 300);"));
  server.serve("/to-blocked-redirect.html", "text/html", page_going_to("/to-blocked"));
  server.redirect("/to-blocked", "http://127.0.0.1:6000/");
  WatchedWindow watched("page-loads", server.origin() + "/start.html");
  ASSERT_TRUE(watched.window);
  auto& window = watched.window;
  ASSERT_TRUE(watched.settles_at(server.origin() + "/start.html"));

  const Case cases[] = {
      {"page goes to about:blank", [&] { ASSERT_TRUE(window->navigate(server.origin() + "/to-blank.html")); },
       std::nullopt, [&] { return watched.settles_at("about:blank"); }},
      {"page goes to a port that WebKit blocks",
       [&] { ASSERT_TRUE(window->navigate(server.origin() + "/to-blocked-port.html")); }, std::nullopt,
       [&] { return wait_report("stayed") == Json(server.origin() + "/to-blocked-port.html"); }},
      {"page is redirected to a port that WebKit blocks",
       [&] { ASSERT_TRUE(window->navigate(server.origin() + "/to-blocked-redirect.html")); },
       LoadFailure{"http://127.0.0.1:6000/", "WebKitPolicyError", 103, false}, nullptr},
      {"an HTML string's retry fails", [&] { ASSERT_TRUE(window->load_html(page_going_to(refused))); },
       LoadFailure{refused, "g-io-error-quark", 39, false}, nullptr},
  };
  expect_reports(watched, cases);
}

}  // namespace
}  // namespace orvik::test
