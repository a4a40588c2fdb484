// Failed loads reach the window's hook with the error's domain and code; a superseded load is
// seen as cancelled, a load WebKit blocks as status 0, and an HTML string's load never.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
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

TEST(LoadFailed, FailuresReachTheHookWithTheirDomainAndCode) {
  LoopbackServer server;
  server.serve("/ok.html", "text/html", "<p>ok</p>");
  server.hang("/never.html");
  const std::string refused = "http://127.0.0.1:" + std::to_string(closed_port()) + "/";

  framework::WindowSettings settings;
  settings.label = "failing";
  settings.page = framework::WindowPage::external(server.origin() + "/ok.html");
  settings.visible = false;
  auto built = app()->build_window(settings);
  ASSERT_TRUE(built);
  auto window = *built;
  std::mutex mutex;
  std::vector<LoadFailure> failures;
  ASSERT_TRUE(window->on_load_failed([&](const LoadFailure& f) {
    std::lock_guard lock(mutex);
    failures.push_back(f);
  }));
  auto failed_so_far = [&] {
    std::lock_guard lock(mutex);
    return failures.size();
  };

  struct Case {
    const char* name;
    std::function<void()> act;
    std::string uri, domain;
    int code;
    bool cancelled;
  };
  const Case cases[] = {
      {"connection refused", [&] { ASSERT_TRUE(window->navigate(refused)); }, refused, "g-io-error-quark", 39,
       false},
      {"port that WebKit blocks", [&] { ASSERT_TRUE(window->navigate("http://127.0.0.1:1/")); },
       "http://127.0.0.1:1/", "", 0, false},
      {"superseded load",
       [&] {
         ASSERT_TRUE(window->navigate(server.origin() + "/never.html"));
         std::this_thread::sleep_for(std::chrono::milliseconds(300));
         ASSERT_TRUE(window->navigate(server.origin() + "/ok.html"));
       },
       server.origin() + "/never.html", "WebKitNetworkError", 302, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t before = failed_so_far();
    c.act();
    ASSERT_TRUE(eventually([&] { return failed_so_far() > before; }));
    std::lock_guard lock(mutex);
    const LoadFailure& f = failures[before];
    EXPECT_EQ(f.uri, c.uri);
    EXPECT_EQ(f.domain, c.domain);
    EXPECT_EQ(f.code, c.code);
    EXPECT_EQ(f.cancelled, c.cancelled);
  }

  // An HTML string (the offline page, say) superseded by the next load is no failed load.
  const size_t before = failed_so_far();
  ASSERT_TRUE(window->load_html("<p>offline</p>"));
  ASSERT_TRUE(window->navigate(server.origin() + "/ok.html"));
  auto& web = web_window(window);
  ASSERT_TRUE(eventually([&] {
    const char* uri = webkit_web_view_get_uri(web.web_view());
    return uri && std::string(uri) == server.origin() + "/ok.html" &&
           !webkit_web_view_is_loading(web.web_view());
  }));
  EXPECT_EQ(failed_so_far(), before);
  window->close();
}

}  // namespace
}  // namespace orvik::test
