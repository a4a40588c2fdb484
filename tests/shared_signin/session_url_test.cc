// The session address: the next path and percent-encoding.
#include "shared_signin/url/session_url.h"

#include <gtest/gtest.h>

namespace orvik::shared_signin {
namespace {

TEST(NormalizeNextPath, KeepsPathQueryAndFragmentOnly) {
  struct Case {
    std::string address, path;
  };
  const Case cases[] = {
      {"https://panel.orvik.example/app/work?standalone=1&sv=9.11.0.12",
       "/app/work?standalone=1&sv=9.11.0.12"},
      {"https://panel.orvik.example", "/"},
      {"https://panel.orvik.example?x=1", "/?x=1"},
      {"https://panel.orvik.example#top", "/#top"},
      {"https://panel.orvik.example//evil.example/path", "/evil.example/path"},
      {"https://panel.orvik.example////a", "/a"},
      {"  https://h/a/b#f \n", "/a/b#f"},
      {"\u00a0https://h/a\u3000", "/a"},
      {"", "/"},
      {"   ", "/"},
      {"app/work", "/work"},
      {"?q", "/?q"},
      {"a://b://c/d", "/c/d"},
      {"https://h/a://b", "/a://b"},
  };
  for (const Case& c : cases) EXPECT_EQ(normalize_next_path(c.address), c.path) << c.address;
}

TEST(PercentEncodeComponent, KeepsOnlyUnreservedBytes) {
  struct Case {
    std::string text, encoded;
  };
  // Encoding goes byte by byte: `ü` is two bytes in UTF-8 and gives two escapes. The explicit
  // length 2 keeps the NUL, at which a plain literal would end.
  const Case cases[] = {
      {"/app/work?standalone=1&sv=9.11.0.12", "%2Fapp%2Fwork%3Fstandalone%3D1%26sv%3D9.11.0.12"},
      {" ", "%20"},
      {"ü", "%C3%BC"},
      {"AZaz09-._~", "AZaz09-._~"},
      {"+/=#%", "%2B%2F%3D%23%25"},
      {std::string("\0\xff", 2), "%00%FF"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(percent_encode_component(c.text), c.encoded);
}

TEST(SsoSessionUrl, JoinsOriginTicketAndNextPath) {
  // Encoding keeps the `&`, `=` and `#` of the next path from splitting or ending the outer query.
  EXPECT_EQ(sso_session_url("https://panel.orvik.example", "t+1/=", "/app/work?a=1&b=2#x"),
            "https://panel.orvik.example/api/sso/"
            "session?ticket=t%2B1%2F%3D&next=%2Fapp%2Fwork%3Fa%3D1%26b%3D2%23x");
}

}  // namespace
}  // namespace orvik::shared_signin
