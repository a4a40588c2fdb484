// The test service itself: answer lists, reply headers, static pages and the request record, as
// the other suites rely on them.
#include "support/test_service.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <fstream>

namespace orvik::testing {
namespace {

struct Fetched {
  long status = 0;
  // The raw header lines, status line included, as curl hands them over.
  std::string head;
  std::string body;
};

// Serves both head and body. curl aborts the transfer when the returned count differs from the
// size it passed.
size_t append(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

// Makes one request, a POST if `post_body` is given and a GET otherwise. A failed transfer fails
// the test but still returns what arrived.
Fetched fetch(const TestService& service, const std::string& path, const char* post_body = nullptr) {
  Fetched fetched;
  CURL* curl = curl_easy_init();
  std::string url = service.origin() + path;
  std::string ca = service.ca_file().string();
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_CAINFO, ca.c_str());
  // Keeps proxy settings in the environment from diverting requests to 127.0.0.1.
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
  // Without this curl would resolve "/../secret.txt" to "/secret.txt" itself, and the service
  // would never see the dots.
  curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, append);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &fetched.head);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, append);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &fetched.body);
  // curl keeps the pointer and takes the length with strlen, so the text must outlive the transfer
  // and cannot hold a zero byte.
  if (post_body) curl_easy_setopt(curl, CURLOPT_POSTFIELDS, post_body);
  EXPECT_EQ(curl_easy_perform(curl), CURLE_OK) << url;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &fetched.status);
  curl_easy_cleanup(curl);
  return fetched;
}

TEST(TestService, AnswersInTurnTheLastRepeatingUntilRescripted) {
  TestService service;
  EXPECT_TRUE(service.origin().starts_with("https://127.0.0.1:"));
  ScriptedAnswer teapot = reply(418, "short");
  teapot.headers = {{"X-Test", "yes"}, {"Content-Type", "text/plain"}};
  service.script("/api/x", {reply(200, R"({"n":1})"), teapot});
  EXPECT_EQ(fetch(service, "/api/x", "a").body, R"({"n":1})");
  // Two rounds: the first reaches the second answer of the list, the next shows it repeating. The
  // query does not take part in the match.
  for (int i = 0; i < 2; ++i) {
    Fetched second = fetch(service, "/api/x?q=1", "b");
    EXPECT_EQ(second.status, 418);
    EXPECT_EQ(second.body, "short");
    EXPECT_NE(second.head.find("X-Test: yes"), std::string::npos);
    EXPECT_NE(second.head.find("Content-Type: text/plain"), std::string::npos);
  }
  service.script("/api/y", {reply(201, "")});
  // /api/x had moved on to 418; scripting /api/y alone puts it back to 200.
  EXPECT_EQ(fetch(service, "/api/x", "c").status, 200) << "a new script starts every list again";
  EXPECT_EQ(fetch(service, "/api/y", "d").status, 201);
}

TEST(TestService, RecordsEachRequest) {
  TestService service;
  service.script("/api/x", {reply(200, "{}")});
  // The byte 0xff is not valid UTF-8, so it survives the JSON record because the body travels as
  // hex.
  fetch(service, "/api/x?k=v", "payload \xff bytes");
  fetch(service, "/nothing");
  auto requests = service.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path, "/api/x?k=v");
  EXPECT_EQ(requests[0].body, "payload \xff bytes");
  // 8 bytes, then 0xff, then 6 more make 15; the lower-case name also tests the caseless lookup.
  EXPECT_EQ(requests[0].header("content-length"), "15");
  EXPECT_EQ(requests[0].header("Host"), service.origin().substr(std::string("https://").size()));
  EXPECT_EQ(requests[1].method, "GET");
  EXPECT_EQ(requests[1].body, "");
}

TEST(TestService, ServesStaticPagesInsideItsFolderOnly) {
  auto root = std::filesystem::path(std::getenv("TMPDIR")) / "pages-test";
  std::filesystem::create_directories(root / "site" / "app" / "work");
  std::ofstream(root / "site" / "app" / "work" / "index.html") << "<p>panel</p>";
  std::ofstream(root / "site" / "style.css") << "p{}";
  // Lies one level above the served folder, exactly where /../secret.txt would lead.
  std::ofstream(root / "secret.txt") << "outside";
  TestService service(TestService::Options{.pages = root / "site"});
  struct Case {
    std::string path;
    long status;
    std::string body, content_type;
  };
  const Case cases[] = {
      {"/app/work?standalone=1&sv=9.11.0.12", 200, "<p>panel</p>", "text/html"},
      {"/app/work/index.html", 200, "<p>panel</p>", "text/html"},
      {"/style.css", 200, "p{}", "text/css"},
      {"/missing.html", 404, "not found", "text/plain"},
      {"/../secret.txt", 404, "not found", "text/plain"},
  };
  for (const Case& c : cases) {
    Fetched page = fetch(service, c.path);
    EXPECT_EQ(page.status, c.status) << c.path;
    EXPECT_EQ(page.body, c.body) << c.path;
    EXPECT_NE(page.head.find("Content-Type: " + c.content_type), std::string::npos) << c.path;
  }
}

}  // namespace
}  // namespace orvik::testing
