// The shared sign-in in the real program built for the local test service, on a virtual display
// with gnome-keyring's secret service: a stored record opens the main window on the hand-off
// address, and a sign-out made by a second process (--orvik-signout) sends that window back to
// its start address with its browsing data cleared.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/process.h"
#include "shared_signin/credential_store.h"
#include "shared_signin/shared_record.h"
#include "shell_e2e/shell_run.h"
#include "util/json.h"

namespace orvik::signin {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using e2e::eventually;

const fs::path output_dir = ORVIK_E2E_OUTPUT;
// The same address is expected later in percent-encoded form as the "next" parameter: "/", "?",
// "=" and "&" become %2F, %3F, %3D and %26. Change it here and session_path in the test must
// follow.
const std::string panel_path = "/app/work?standalone=1&sv=9.11.0.12";
// The tokens and the ticket all differ, so a match in a request or in the log tells which of them
// was used.
const std::string stored_token = "stored-refresh-token-0123456789";
const std::string rotated_token = "rotated-refresh-token-0123456789";
const std::string ticket = "e2e-ticket-0123456789abcdef";

struct Request {
  std::string method, path, body;
  std::optional<std::string> cookie;
};

// Reads the record afresh on each call, one JSON object per line. Parsing runs with exceptions
// off, so a line that is not yet complete comes back as a non-object and is skipped; a later call
// picks it up.
std::vector<Request> requests(const fs::path& record) {
  std::vector<Request> found;
  std::istringstream lines(orvik::testing::read_file(record));
  for (std::string line; std::getline(lines, line);) {
    Json entry = Json::parse(line, nullptr, false);
    if (!entry.is_object()) continue;
    Request request{entry["method"], entry["path"], entry["body"], std::nullopt};
    // No Cookie header leaves the field at nullopt, which the sign-out check tells apart from an
    // empty cookie.
    for (const auto& header : entry["headers"])
      if (header[0] == "Cookie") request.cookie = header[1].get<std::string>();
    found.push_back(std::move(request));
  }
  return found;
}

// The answers of the sign-in endpoints; the session endpoint sets a cookie and goes on to the
// next page, as the service does.
void write_script(const fs::path& file) {
  // Answers are keyed by path. A body is itself JSON text, so it is dumped once here and escaped
  // again when the whole script is dumped.
  Json answers = {
      {"/api/auth/refresh",
       {{{"body", Json{{"token", "e2e-access"}, {"refreshToken", rotated_token}}.dump()}}}},
      {"/api/sso/ticket", {{{"body", Json{{"ticket", ticket}}.dump()}}}},
      {"/api/sso/session",
       {{{"status", 302},
         {"headers", {{"Location", panel_path}, {"Set-Cookie", "orvik_e2e=signed-in; Path=/; Secure"}}}}}},
      {"/api/auth/logout", {{{"body", "{}"}}}},
      {"/report", {{{"body", "{}"}}}},
  };
  // The temporary stream closes at the end of this statement, so the script is complete on disk
  // before the service is given its path.
  std::ofstream(file) << Json{{"generation", 1}, {"answers", answers}}.dump();
}

class SigninEndToEnd : public ::testing::Test {
 protected:
  // Runs once, before the first test of the suite. The test stores its record in the secret
  // service, so a failed unlock is reported here and not as a puzzling store error.
  static void SetUpTestSuite() {
    e2e::make_certificates();
    // gnome-keyring's secret service in the display's private D-Bus session.
    auto unlocked =
        platform::run_process(ORVIK_SECRET_SERVICE, std::vector<std::string>{"--inside-session", "true"});
    ASSERT_TRUE(unlocked && unlocked->success());
  }
};

// The steps build on each other: the script before the service that answers from it, the stored
// record before the shell that looks for it at start, and the first sign-in finished before the
// second process signs out.
TEST_F(SigninEndToEnd, HandOffAtStartThenASignOutFromASecondProcess) {
  fs::create_directories(output_dir);
  const fs::path script = output_dir / "signin-script.json";
  write_script(script);
  e2e::Service service(
      {.pages = ORVIK_E2E_PAGES, .output = output_dir, .name = "signin-service", .script = script});
  const std::string start_url = service.origin() + panel_path;
  ASSERT_TRUE(shared_signin::store_shared_record(
      shared_signin::shared_entry(),
      shared_signin::SharedRecord::create("user-e2e", stored_token)->to_json()));

  e2e::Shell shell(output_dir, "signin-shell");
  // Turns a test of one request into a condition that can be polled. The matcher is copied into
  // the inner lambda because that lambda outlives this call; the service is held by reference, and
  // its record is read again at each look.
  auto seen = [&](auto&& match) {
    return [&, match] {
      for (const auto& r : requests(service.record()))
        if (match(r)) return true;
      return false;
    };
  };
  const std::string session_path =
      "/api/sso/session?ticket=" + ticket + "&next=%2Fapp%2Fwork%3Fstandalone%3D1%26sv%3D9.11.0.12";
  ASSERT_TRUE(eventually(seen([&](const Request& r) { return r.path == session_path; }), 30s))
      << shell.stderr_text();
  // Decoded, the query is answer {"signed_in":true}. Waiting for it means the panel page has been
  // asked for, so the snapshot below holds the whole hand-off.
  ASSERT_TRUE(eventually(
      seen([](const Request& r) { return r.path == "/report?answer%20%7B%22signed_in%22%3Atrue%7D"; }), 20s))
      << shell.stderr_text();

  auto before = requests(service.record());
  // Stops the test here if fewer than four requests came, as the checks below index up to
  // before[3].
  ASSERT_GE(before.size(), 4u);
  EXPECT_EQ(before[0].path, "/api/auth/refresh");
  EXPECT_EQ(before[0].body, R"({"refreshToken":")" + stored_token + "\"}");
  EXPECT_EQ(before[1].path, "/api/sso/ticket");
  EXPECT_EQ(before[2].path, session_path) << "the main window opens on the hand-off address";
  EXPECT_EQ(before[2].method, "GET");
  EXPECT_EQ(before[3].path, panel_path);
  // Path and Secure are attributes for the browser and are not sent back, so the header holds just
  // the name and value.
  EXPECT_EQ(before[3].cookie, "orvik_e2e=signed-in") << "the session's cookie reaches the panel page";
  EXPECT_NE(shell.stderr_text().find("[orvik-signin] start: shared session \u2192 ticket hand-off\n"),
            std::string::npos);
  auto record = shared_signin::read_shared_record(shared_signin::shared_entry());
  // Two checks: the read itself succeeded, and it found a record.
  ASSERT_TRUE(record && *record);
  // The refresh answer carried a new token, and the store must now hold that one; the sign-out
  // below sends it.
  EXPECT_EQ((*record)->refresh_token, rotated_token);

  // A second process of the suite signs out everywhere, without a display.
  platform::ProcessOptions signout{.out = platform::Output::capture, .err = platform::Output::capture};
  // An entry without a value takes DISPLAY out of the child's environment.
  signout.env = {{"DISPLAY", std::nullopt}};
  auto done = platform::run_process(e2e::shell_program().string(),
                                    std::vector<std::string>{"--orvik-signout"}, signout);
  ASSERT_TRUE(done);
  EXPECT_EQ(done->code, 0);
  EXPECT_EQ(done->out, "shared sign-in: signed out (record removed)\n");
  EXPECT_EQ(done->err, "");
  // Called at once instead of polled: the second process has already ended, so its logout request
  // must be in the record by now. The body is compared as text, so key order counts too.
  EXPECT_TRUE(seen([](const Request& r) {
    return r.path == "/api/auth/logout" &&
           r.body == R"({"everywhere":true,"refreshToken":")" + rotated_token + "\"}";
  })());

  // The first program notices it, clears its data and shows its start address again.
  const std::size_t count = requests(service.record()).size();
  // Like seen, but starts at index count, so nothing recorded during the first sign-in can satisfy
  // it.
  auto after_signout = [&](auto&& match) {
    return [&, match] {
      auto all = requests(service.record());
      for (std::size_t i = count; i < all.size(); ++i)
        if (match(all[i])) return true;
      return false;
    };
  };
  ASSERT_TRUE(eventually(after_signout([](const Request& r) {
                           return r.path == "/report?answer%20%7B%22signed_in%22%3Afalse%7D";
                         }),
                         15s))
      << shell.stderr_text();
  auto all = requests(service.record());
  std::vector<Request> later(all.begin() + static_cast<std::ptrdiff_t>(count), all.end());
  // Guards later[0] below.
  ASSERT_FALSE(later.empty());
  EXPECT_EQ(later[0].path, panel_path) << "back to the start address, not the hand-off address";
  // The cookie set at the hand-off was sent to this same path before, so its absence shows that it
  // is gone.
  EXPECT_EQ(later[0].cookie, std::nullopt) << "the browsing data was cleared";
  const std::string wall =
      "[orvik-signin] signed out elsewhere: clearing this app's cookies and showing the sign-in wall\n";
  const std::string err = shell.stderr_text();
  EXPECT_NE(err.find(wall), std::string::npos) << err;
  // First and last position agree only if the text occurs once. Both would also be npos if it
  // never occurred, which the check before rules out.
  EXPECT_EQ(err.find(wall), err.rfind(wall)) << "written once";
  for (const auto& secret : {stored_token, rotated_token, ticket, std::string("e2e-access")})
    EXPECT_EQ(err.find(secret), std::string::npos) << "no secret in the log";
  shell.stop();
}

}  // namespace
}  // namespace orvik::signin
