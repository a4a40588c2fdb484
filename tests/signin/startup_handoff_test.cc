// The start-up hand-off against the local test service and a real secret service: every outcome's
// one line, the first address, LAST_SIGNED_OUT_AT, and what is left in the store and the folder.
#include "signin/startup_handoff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <thread>

#include "shared_signin/credential_store.h"
#include "shared_signin/net/sso_requests.h"
#include "shared_signin/shared_record.h"
#include "shared_signin/url/session_url.h"
#include "signin/last_signed_out_at.h"
#include "signin_fixture.h"
#include "support/fake_programs.h"

namespace orvik::signin::testing {
namespace {

namespace fs = std::filesystem;
using orvik::testing::reply;

// The query is there on purpose: its ?, = and & must be escaped when the whole path becomes the
// value of "next".
const std::string panel_path = "/app/work?standalone=1&sv=9.11.0.12";
const std::string refreshed = R"({"token":"access-1","refreshToken":")" + rotated_refresh_token + R"("})";
// Contains +, / and =, which would change meaning or be misread in a query, so the hand-off
// address is right only if the ticket is escaped.
const std::string ticket = "ticket+0123456789/abc=";
const std::string minted = R"({"ticket":")" + ticket + R"("})";

// What a case expects in the store afterwards. A refusal empties it. A failure keeps the old
// record as long as no usable rotated token has arrived, and the rotated record once only the
// ticket step is left to fail.
enum class Left { nothing, old_record, rotated_record, as_stored };

struct HandoffCase {
  std::string name;
  std::optional<std::string> stored;  // the stored secret, none: nothing stored
  // An empty list leaves the path without a script; the cases that do so also expect no request to
  // it.
  std::vector<ScriptedAnswer> refresh, ticket;
  std::string line;  // the one line after "[orvik-signin] "
  bool handed_off;
  Left record_after;
  std::vector<std::string> requests;  // the paths asked for, in order
};

class StartupHandoff : public SigninTest {
 protected:
  // Put together on each call, since the origin is known only once the suite's service is running.
  std::string start_url() const { return service().origin() + panel_path; }
};

// The cases follow the hand-off in its order: read the record, refresh, store the rotated token,
// ask for a ticket, build the address. Each stops one step at a time, so the request list shows
// how far it got. Whatever the outcome, the start writes one line, takes over the marker's value
// and releases the lock.
TEST_F(StartupHandoff, EachOutcomeItsLineAddressRecordAndFolder) {
  using shared_signin::refresh_path;
  using shared_signin::ticket_path;
  const std::string start = "start: own sign-in ";
  // The status is judged before the body: 401, 500 and 404 come with a body that would do for a
  // 200, yet 401 is a refusal and the others count as offline. The numeric refresh token has 17
  // digits, so its type and not its length rules it out. A rotated token that is too short or
  // holds a space cannot go into a record, which gives no-vault before any ticket is asked for; a
  // short ticket comes after the rotated token was stored and gives offline.
  const std::vector<HandoffCase> cases = {
      {"no record", std::nullopt, {}, {}, start + "(no-record)", false, Left::nothing, {}},
      {"a record of version 2",
       R"({"v":2,"user_id":"u","refresh_token":"abcdefghij0123456789"})",
       {},
       {},
       start + "(no-record)",
       false,
       Left::as_stored,
       {}},
      {"refresh refused 403",
       record_text(),
       {reply(403, "{}")},
       {},
       start + "(refused)",
       false,
       Left::nothing,
       {refresh_path}},
      {"refresh refused 401",
       record_text(),
       {reply(401, refreshed)},
       {},
       start + "(refused)",
       false,
       Left::nothing,
       {refresh_path}},
      {"refresh failed 500",
       record_text(),
       {reply(500, refreshed)},
       {},
       start + "(offline)",
       false,
       Left::old_record,
       {refresh_path}},
      {"refresh 404",
       record_text(),
       {reply(404, refreshed)},
       {},
       start + "(offline)",
       false,
       Left::old_record,
       {refresh_path}},
      {"refresh token a number",
       record_text(),
       {reply(200, R"({"token":"a","refreshToken":12345678901234567})")},
       {},
       start + "(offline)",
       false,
       Left::old_record,
       {refresh_path}},
      {"refresh without token",
       record_text(),
       {reply(200, R"({"refreshToken":")" + rotated_refresh_token + "\"}")},
       {},
       start + "(offline)",
       false,
       Left::old_record,
       {refresh_path}},
      {"refresh answer not JSON",
       record_text(),
       {reply(200, "<html>")},
       {},
       start + "(offline)",
       false,
       Left::old_record,
       {refresh_path}},
      {"rotated token of 15 bytes",
       record_text(),
       {reply(200, R"({"token":"a","refreshToken":"abcdefghij01234"})")},
       {},
       start + "(no-vault)",
       false,
       Left::old_record,
       {refresh_path}},
      {"rotated token with a space",
       record_text(),
       {reply(200, R"({"token":"a","refreshToken":"abcdefghij 0123456789"})")},
       {},
       start + "(no-vault)",
       false,
       Left::old_record,
       {refresh_path}},
      {"ticket refused 401",
       record_text(),
       {reply(200, refreshed)},
       {reply(401, minted)},
       start + "(refused)",
       false,
       Left::nothing,
       {refresh_path, ticket_path}},
      {"ticket failed 500",
       record_text(),
       {reply(200, refreshed)},
       {reply(500, minted)},
       start + "(offline)",
       false,
       Left::rotated_record,
       {refresh_path, ticket_path}},
      {"ticket of 15 bytes",
       record_text(),
       {reply(200, refreshed)},
       {reply(200, R"({"ticket":"abcdefghij01234"})")},
       start + "(offline)",
       false,
       Left::rotated_record,
       {refresh_path, ticket_path}},
      {"ticket missing",
       record_text(),
       {reply(200, refreshed)},
       {reply(200, "{}")},
       start + "(offline)",
       false,
       Left::rotated_record,
       {refresh_path, ticket_path}},
      {"hand-off",
       record_text(),
       {reply(200, refreshed)},
       {reply(200, minted)},
       "start: shared session \u2192 ticket hand-off",
       true,
       Left::rotated_record,
       {refresh_path, ticket_path}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Run again for each case, on top of the framework's own call, to get a new folder, an empty
    // store, cleared scripts and a new starting point for counting requests.
    SetUp();
    // The blanks around the number check that the marker is trimmed before it is read as 1234.
    write_marker(" 1234 \n");
    if (c.stored) store_record(*c.stored);
    service().script(refresh_path, c.refresh);
    service().script(ticket_path, c.ticket);

    StderrCapture err;
    const std::string first = startup_signin_handoff(start_url(), options());
    EXPECT_EQ(err.lines(), std::vector<std::string>{"[orvik-signin] " + c.line});

    // Both values are escaped in full: "ticket+0123456789/abc=" becomes
    // "ticket%2B0123456789%2Fabc%3D", and the & inside the start address becomes %26, so it does
    // not end the "next" value early.
    const std::string handoff_url = service().origin() +
                                    "/api/sso/session?ticket=ticket%2B0123456789%2Fabc%3D" +
                                    "&next=%2Fapp%2Fwork%3Fstandalone%3D1%26sv%3D9.11.0.12";
    EXPECT_EQ(first, c.handed_off ? handoff_url : start_url());
    EXPECT_EQ(LAST_SIGNED_OUT_AT.load(), 1234);
    EXPECT_EQ(new_request_paths(), c.requests);
    // The folder stays because the lock file is made in it; only the lock itself has to be gone,
    // on the failing paths as well.
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_FALSE(lock_file_exists());

    auto now_stored = stored_record();
    switch (c.record_after) {
      case Left::nothing:
        EXPECT_EQ(now_stored, std::nullopt);
        break;
      case Left::as_stored:
        EXPECT_EQ(now_stored, std::nullopt) << "an invalid record still reads as none";
        EXPECT_TRUE(shared_signin::read_shared_record(shared_signin::shared_entry()).has_value());
        break;
      case Left::old_record:
        EXPECT_EQ(now_stored, record_text());
        break;
      case Left::rotated_record: {
        ASSERT_TRUE(now_stored);
        auto record = shared_signin::SharedRecord::from_json(*now_stored);
        ASSERT_TRUE(record);
        // The refresh answer holds no user id, so this value can only come from the record that
        // was stored before.
        EXPECT_EQ(record->user_id, user_id) << "the user id is carried over";
        EXPECT_EQ(record->refresh_token, rotated_refresh_token);
        // Far above the 5 that record_text() sets, so the record was stamped anew when the token
        // was replaced.
        EXPECT_GT(record->updated_at, 1'700'000'000'000);
        break;
      }
    }
    TearDown();
  }
}

TEST_F(StartupHandoff, AServiceThatCannotBeReachedIsOffline) {
  write_marker("1234\n");
  store_record(record_text());
  SigninOptions unreachable = options();
  {
    // Starting a service and letting it go out of scope yields a well-formed local address at
    // which nothing answers any more. The suite's own service keeps running, and only the origin
    // in the options is changed.
    TestService gone;
    unreachable.service.origin = gone.origin();
  }
  StderrCapture err;
  EXPECT_EQ(startup_signin_handoff(start_url(), unreachable), start_url());
  EXPECT_EQ(err.lines(), std::vector<std::string>{"[orvik-signin] start: own sign-in (offline)"});
  EXPECT_EQ(LAST_SIGNED_OUT_AT.load(), 1234);
  EXPECT_EQ(stored_record(), record_text()) << "the old refresh token stays";
  EXPECT_FALSE(lock_file_exists());
}

// Follows the tokens from step to step: the stored refresh token goes out in the first body, and
// the access token from that answer authorizes the second request.
TEST_F(StartupHandoff, TheRequestsCarryTheStoredTokenAndTheNewAccessToken) {
  store_record(record_text());
  service().script(shared_signin::refresh_path, {reply(200, refreshed)});
  service().script(shared_signin::ticket_path, {reply(200, minted)});
  StderrCapture err;
  (void)startup_signin_handoff(start_url(), options());
  auto requests = new_requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].body, R"({"refreshToken":")" + old_refresh_token + "\"}");
  // The refresh token in the body is the only credential of this request; there is no access token
  // yet.
  EXPECT_EQ(requests[0].header("Authorization"), std::nullopt);
  EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
  EXPECT_EQ(requests[1].body, R"({"panel":"tavo-desktop"})");
  EXPECT_EQ(requests[1].header("Authorization"), "Bearer access-1");
  // The log line names the outcome only, as the ticket and the access token each work as a
  // credential.
  EXPECT_EQ(err.text().find(ticket), std::string::npos) << "no ticket in the log";
  EXPECT_EQ(err.text().find("access-1"), std::string::npos);
}

TEST_F(StartupHandoff, TheNextPathIsTheStartAddressesPathQueryAndFragment) {
  // "//app" is reduced to "/app", because a browser reads a leading double slash as the start of a
  // host name. An address without a path gives "/". An escape already present is escaped again,
  // %20 to %2520, so that decoding "next" once gives back the original text.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {service().origin() + "//app#top", "%2Fapp%23top"},
      {service().origin(), "%2F"},
      {service().origin() + "/app/work/files?path=a%20b#x", "%2Fapp%2Fwork%2Ffiles%3Fpath%3Da%2520b%23x"},
  };
  for (const auto& [start, next] : cases) {
    SetUp();
    store_record(record_text());
    service().script(shared_signin::refresh_path, {reply(200, refreshed)});
    service().script(shared_signin::ticket_path, {reply(200, minted)});
    StderrCapture err;
    const std::string first = startup_signin_handoff(start, options());
    // Only the end is compared, since the ticket before it is the same in each case.
    EXPECT_TRUE(first.ends_with("&next=" + next)) << start << " gave " << first;
    TearDown();
  }
}

// Blanks around the 0 are ignored, so all three spellings switch sharing off. The record and the
// refresh script would otherwise lead to a request and a rotated token, which makes the untouched
// state below meaningful.
TEST_F(StartupHandoff, SharingOffTouchesNothing) {
  for (const char* off : {"0", " 0 ", "\t0\n"}) {
    SetUp();
    // Set after SetUp, which removes this variable.
    env.set("ORVIK_SHARED_SIGNIN", off);
    store_record(record_text());
    service().script(shared_signin::refresh_path, {reply(200, refreshed)});
    StderrCapture err;
    EXPECT_EQ(startup_signin_handoff(start_url(), options()), start_url());
    EXPECT_EQ(err.lines(), std::vector<std::string>{"[orvik-signin] start: off"});
    EXPECT_EQ(LAST_SIGNED_OUT_AT.load(), 0);
    EXPECT_FALSE(fs::exists(folder)) << "the folder is not even made";
    EXPECT_TRUE(new_requests().empty());
    EXPECT_EQ(stored_record(), record_text());
    TearDown();
  }
}

// Only a lone 0 after trimming switches sharing off. "00" and "0 0" are compared as text and not
// as numbers, so they leave it on, and so does the word "false".
TEST_F(StartupHandoff, SharingStaysOnForOtherValues) {
  for (const char* on : {"00", "false", "1", "", "0 0"}) {
    SetUp();
    env.set("ORVIK_SHARED_SIGNIN", on);
    StderrCapture err;
    // With nothing stored, the no-record line is the sign that the start got past the switch and
    // looked in the store.
    EXPECT_EQ(startup_signin_handoff(start_url(), options()), start_url());
    EXPECT_EQ(err.lines(), std::vector<std::string>{"[orvik-signin] start: own sign-in (no-record)"}) << on;
    TearDown();
  }
}

TEST_F(StartupHandoff, TheMarkerSeedsTheValueWhateverItHolds) {
  // A sign is accepted, so "+42" gives 42 and "-5" stays negative. 9223372036854775808 is one more
  // than a signed 64-bit integer holds; it gives 0, as text that is no number does, and is not cut
  // down to the largest value.
  const std::vector<std::pair<std::optional<std::string>, std::int64_t>> cases = {
      {std::nullopt, 0}, {"abc", 0}, {"-5\n", -5}, {"+42", 42}, {"9223372036854775808", 0}};
  for (const auto& [content, value] : cases) {
    SetUp();
    // A value that no case expects, so a result of 0 must have been written by the start and is
    // not left over from SetUp.
    LAST_SIGNED_OUT_AT.store(77);
    if (content) write_marker(*content);
    StderrCapture err;
    (void)startup_signin_handoff(start_url(), options());
    EXPECT_EQ(LAST_SIGNED_OUT_AT.load(), value) << content.value_or("(none)");
    TearDown();
  }
}

// The marker is taken over even though the lock is not obtained, whereas the record and the
// service are left alone without it. Refreshing replaces the stored token, so two programs doing
// it at once could leave one of them with a token that no longer counts.
TEST_F(StartupHandoff, ALockHeldByAnotherProgramGivesBusyAfterTheWait) {
  write_marker("1234\n");
  store_record(record_text());
  service().script(shared_signin::refresh_path, {reply(200, refreshed)});
  hold_lock();
  StderrCapture err;
  EXPECT_EQ(startup_signin_handoff(start_url(), options()), start_url());
  EXPECT_EQ(err.lines(), std::vector<std::string>{"[orvik-signin] start: own sign-in (busy)"});
  EXPECT_EQ(LAST_SIGNED_OUT_AT.load(), 1234);
  EXPECT_TRUE(lock_file_exists()) << "the other holder's lock stays";
  // The scripted refresh would have succeeded, so the lack of requests is due to the lock alone.
  EXPECT_TRUE(new_requests().empty());
  EXPECT_EQ(stored_record(), record_text());
}

TEST_F(StartupHandoff, ALockLeftByAGoneProgramIsTakenOver) {
  // The file holds the same text as a fresh lock, so its age alone decides: at 21 seconds it
  // counts as left behind.
  hold_lock(21);
  StderrCapture err;
  EXPECT_EQ(startup_signin_handoff(start_url(), options()), start_url());
  EXPECT_EQ(err.lines(), std::vector<std::string>{"[orvik-signin] start: own sign-in (no-record)"});
  // Taken over and then released like a lock of the start's own.
  EXPECT_FALSE(lock_file_exists());
}

// Without a folder there is no place for the lock file, so the start reports busy, just as when
// another program holds the lock, and leaves the record as it was.
TEST_F(StartupHandoff, ASignInFolderThatCannotBeMadeIsBusy) {
  fs::create_directories(folder.parent_path());
  std::ofstream(folder.string() + "-file") << "x";
  // The parent of this path is a regular file, so no directory can be made below it, whatever
  // rights the test runs with.
  env.set("ORVIK_SIGNIN_DIR", folder.string() + "-file/below");
  store_record(record_text());
  StderrCapture err;
  EXPECT_EQ(startup_signin_handoff(start_url(), options()), start_url());
  EXPECT_EQ(err.lines(), std::vector<std::string>{"[orvik-signin] start: own sign-in (busy)"});
  EXPECT_EQ(stored_record(), record_text());
}

TEST_F(StartupHandoff, ARefreshThatWouldOutlastTheLockCountsAsOffline) {
  store_record(record_text());
  ScriptedAnswer late = reply(200, refreshed);
  // The answer itself is good and only late: it begins after 2500 ms while the work under the lock
  // may take 1000 ms. The start gives up first, so the rotated token is not stored and the old
  // record stays.
  late.head_delay_ms = 2500;
  service().script(shared_signin::refresh_path, {late});
  service().script(shared_signin::ticket_path, {reply(200, minted)});
  SigninOptions short_hold = options();
  short_hold.lock_work_limit = std::chrono::milliseconds(1000);
  StderrCapture err;
  EXPECT_EQ(startup_signin_handoff(start_url(), short_hold), start_url());
  EXPECT_EQ(err.lines(), std::vector<std::string>{"[orvik-signin] start: own sign-in (offline)"});
  EXPECT_EQ(stored_record(), record_text());
  // Released although the request was cut short, so the next start need not wait for the lock to
  // age.
  EXPECT_FALSE(lock_file_exists());
}

TEST_F(StartupHandoff, TwoStartsAtOnceTakeTurnsAtTheLock) {
  store_record(record_text());
  ScriptedAnswer slow = reply(200, refreshed);
  slow.head_delay_ms = 3500;  // longer than the other start waits for the lock
  // A second good answer is queued, so a start that wrongly got past the lock would hand off as
  // well, and the busy line below would be missing.
  service().script(shared_signin::refresh_path, {slow, reply(200, refreshed)});
  service().script(shared_signin::ticket_path, {reply(200, minted)});
  StderrCapture err;
  std::string first;
  std::thread other([&] { first = startup_signin_handoff(start_url(), options()); });
  // Waits until the lock file shows that the other thread is the holder; otherwise this thread
  // could take the lock first and the two roles would be swapped. The slow answer then keeps the
  // lock held while the second start waits in vain.
  EXPECT_TRUE(orvik::testing::eventually([&] { return lock_file_exists(); }, std::chrono::seconds(20),
                                         std::chrono::milliseconds(5)));
  EXPECT_EQ(startup_signin_handoff(start_url(), options()), start_url());
  // Needed before "first" is read, as the other thread writes it, and before the lines are
  // collected, as its line comes last.
  other.join();
  EXPECT_TRUE(first.starts_with(service().origin() + "/api/sso/session?ticket="));
  auto lines = err.lines();
  // Sorted so that the comparison does not depend on which start wrote first; "own" sorts before
  // "shared".
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{"[orvik-signin] start: own sign-in (busy)",
                                             "[orvik-signin] start: shared session \u2192 ticket hand-off"}));
}

}  // namespace
}  // namespace orvik::signin::testing
