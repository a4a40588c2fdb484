#include "util/url.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "node.h"
#include "util/json.h"

namespace orvik {
namespace {

struct AcceptedCase {
  std::string text;
  std::string normalized;
  std::optional<std::string> host;
  std::optional<std::uint16_t> port;
};

const std::vector<AcceptedCase> accepted_cases{
    {"https://panel.example/app/work?standalone=1&sv=9.11.0.12",
     "https://panel.example/app/work?standalone=1&sv=9.11.0.12", "panel.example", std::nullopt},
    {"HTTPS://PANEL.Example/App/Work", "https://panel.example/App/Work", "panel.example", std::nullopt},
    {"https://panel.example:8443/x", "https://panel.example:8443/x", "panel.example", 8443},
    {"https://panel.example:443/x", "https://panel.example/x", "panel.example", std::nullopt},
    {"https://panel.example:/x", "https://panel.example/x", "panel.example", std::nullopt},
    {"http://panel.example:80", "http://panel.example/", "panel.example", std::nullopt},
    {"http://panel.example:443", "http://panel.example:443/", "panel.example", 443},
    {"https://panel.example", "https://panel.example/", "panel.example", std::nullopt},
    {"https://127.0.0.1:9/x", "https://127.0.0.1:9/x", "127.0.0.1", 9},
    {"https://0x7f.1/", "https://127.0.0.1/", "127.0.0.1", std::nullopt},
    {"https://2130706433/", "https://127.0.0.1/", "127.0.0.1", std::nullopt},
    {"https://01.02.03.04/", "https://1.2.3.4/", "1.2.3.4", std::nullopt},
    {"https://1.2.3/", "https://1.2.0.3/", "1.2.0.3", std::nullopt},
    {"https://[0:0::1]:8443/", "https://[::1]:8443/", "[::1]", 8443},
    {"https://[1:0:0:2:0:0:0:3]/", "https://[1:0:0:2::3]/", "[1:0:0:2::3]", std::nullopt},
    {"https://ex%41mple.COM./", "https://example.com./", "example.com.", std::nullopt},
    {"https://fa\u00df.de/", "https://xn--fa-hia.de/", "xn--fa-hia.de", std::nullopt},
    {"ws://panel.example:80/x", "ws://panel.example/x", "panel.example", std::nullopt},
    {"https://user:pa:ss@panel.example/", "https://user:pa%3Ass@panel.example/", "panel.example",
     std::nullopt},
    {"https://user:@panel.example/", "https://user@panel.example/", "panel.example", std::nullopt},
    {"https://panel.example/a/../b/./c", "https://panel.example/b/c", "panel.example", std::nullopt},
    {"https://panel.example/a b?c d'#e f", "https://panel.example/a%20b?c%20d%27#e%20f", "panel.example",
     std::nullopt},
    {"https://panel.example/?#", "https://panel.example/?#", "panel.example", std::nullopt},
    {"https://h\u00e9llo.example/\u00e9", "https://xn--hllo-bpa.example/%C3%A9", "xn--hllo-bpa.example",
     std::nullopt},
    {"data:text/plain,hi", "data:text/plain,hi", std::nullopt, std::nullopt},
    {"about:blank", "about:blank", std::nullopt, std::nullopt},
    {"mailto:a@panel.example", "mailto:a@panel.example", std::nullopt, std::nullopt},
    {"foo://Panel.Example:1/x", "foo://Panel.Example:1/x", "Panel.Example", 1},
    {"t://%25", "t://%25", "%25", std::nullopt},  // a host the web view does not decode
    {"file:///tmp/x", "file:///tmp/x", "", std::nullopt},
    {"file:z:zz9zz?q", "file:///z:zz9zz?q", "", std::nullopt},
    // A path that begins with "//" and no host: "/." keeps the path from reading back as a host.
    {"web+demo:/.//not-a-host/", "web+demo:/.//not-a-host/", std::nullopt, std::nullopt},
    {"zzz-:/..//h", "zzz-:/.//h", std::nullopt, std::nullopt},
};

TEST(ParseUrl, AcceptedAddressesInTheirNormalisedForm) {
  for (const auto& [text, normalized, host, port] : accepted_cases) {
    auto url = parse_url(text);
    ASSERT_TRUE(url) << text << ": " << url.error();
    EXPECT_EQ(url->normalized, normalized) << text;
    EXPECT_EQ(url->host, host) << text;
    EXPECT_EQ(url->port, port) << text;
  }
}

// Node's URL class follows the same WHATWG rules as the web view: every address we accept must
// come out of it with our normalised form and our host.
TEST(ParseUrl, AgreesWithAWhatwgParser) {
  Json texts = Json::array();
  for (const auto& accepted : accepted_cases) texts.push_back(accepted.text);
  auto run =
      testing::run_node("for (const t of " + to_json_text(texts) +
                        ") { const u = new URL(t); console.log(JSON.stringify([u.href, u.hostname])); }\n");
  ASSERT_EQ(run.exit_status, 0) << run.output;
  std::istringstream lines(run.output);
  for (const auto& accepted : accepted_cases) {
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    auto url = parse_url(accepted.text);
    ASSERT_TRUE(url) << accepted.text;
    EXPECT_EQ(Json::parse(line), Json::array({url->normalized, url->host.value_or("")})) << accepted.text;
  }
}

TEST(ParseUrl, PartsOfAnAddress) {
  auto url = parse_url("HTTPS://Us%65r:p%40ss@Panel.Example:8443/a/b?x=1&y=%2F#top");
  ASSERT_TRUE(url) << url.error();
  EXPECT_EQ(url->scheme, "https");
  // The escape of an unreserved letter is decoded, one of reserved "@" kept.
  EXPECT_EQ(url->username, "User");
  EXPECT_EQ(url->password, "p%40ss");
  EXPECT_EQ(url->path, "/a/b");
  EXPECT_EQ(url->query, "x=1&y=%2F");
  EXPECT_EQ(url->fragment, "top");
  EXPECT_EQ(url->effective_port(), 8443);
  EXPECT_EQ(url->origin(), "https://panel.example:8443");
}

TEST(ParseUrl, EffectivePortAndOrigin) {
  struct Case {
    std::string_view text;
    std::optional<std::uint16_t> effective_port;
    std::string_view origin;
  };
  for (const auto& [text, effective_port, origin] : {
           Case{"https://panel.example/x", 443, "https://panel.example"},
           Case{"https://panel.example:443/x", 443, "https://panel.example"},
           Case{"http://127.0.0.1/", 80, "http://127.0.0.1"},
           Case{"http://127.0.0.1:8080/", 8080, "http://127.0.0.1:8080"},
           Case{"data:text/plain,hi", std::nullopt, "null"},
           Case{"file:///tmp/x", std::nullopt, "null"},
       }) {
    auto url = parse_url(text);
    ASSERT_TRUE(url) << text;
    EXPECT_EQ(url->effective_port(), effective_port) << text;
    EXPECT_EQ(url->origin(), origin) << text;
  }
}

// Each of these is either not an absolute address or one that parsers read differently; a check
// that let it through could approve one host while the web view goes to another.
TEST(ParseUrl, RefusesRelativeMalformedAndAmbiguousAddresses) {
  for (std::string_view text : {
           "",
           "a",
           "/app/work",
           "//panel.example/x",
           "panel.example/x",
           "https://panel.example\\@evil.example/",
           "https:\\\\panel.example/",
           "https://panel.example/a\\b",
           "https://panel.example/\tx",
           "https://pan\tel.example/",
           "https://panel.example/\rx",
           "https://panel.example/\nx",
           "https://panel.example/\x01",
           "https://panel.example/\x7f",
           "https://panel.example/\u0085",
           " https://panel.example/",
           "https://panel.example/ ",
           "https://panel.example/\xff",
           "https:panel.example",
           "https:/panel.example",
           "https:///panel.example",
           "https://",
           "https://evil.example@@panel.example/",
           "https://a@b@panel.example/",
           "https://panel.example%2F.evil.example/",
           "https://panel.example%40evil.example/",
           "https://pan el.example/",
           "https://panel.example:99999/",
           "https://panel.example:8x/",
           "https://1.2.3.4.5/",
           "https://example.123/",
           "https://0x100000000/",
           "https://[fe80::1%25eth0]/",
           "https://[zz::1]/",
           "https://panel.example/%zz",
       }) {
    auto url = parse_url(text);
    EXPECT_FALSE(url) << "accepted " << text << " as " << url->normalized;
    if (!url) {
      EXPECT_FALSE(url.error().empty()) << text;
    }
  }
}

}  // namespace
}  // namespace orvik
