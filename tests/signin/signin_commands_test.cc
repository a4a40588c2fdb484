// The five sign-in commands on the headless backend, against the local test service and a real
// secret service: their answers, refusals, jobs and what they leave behind.
#include "signin/signin_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>

#include "framework/testing/headless.h"
#include "main/own_page.h"
#include "shared_signin/net/sso_requests.h"
#include "shared_signin/shared_record.h"
#include "shared_signin/signed_out_marker.h"
#include "signin/last_signed_out_at.h"
#include "signin/signout_watcher.h"
#include "signin_fixture.h"
#include "support/fake_programs.h"

namespace orvik::signin::testing {
namespace {

namespace fs = std::filesystem;
using framework::testing::HeadlessApp;
using framework::testing::HeadlessWindow;
using orvik::testing::reply;
using shared_signin::client_session_path;
using shared_signin::logout_path;
using shared_signin::ticket_path;

// The query matters: forget_here must navigate back to exactly this path and query, while the
// own-page check also accepts a window whose query or deeper path differs.
const std::string panel_path = "/app/work?standalone=1&sv=9.11.0.12";
const std::string minted = R"({"ticket":"ticket-0123456789abcdef"})";
// Must differ from the refresh token in record_text(), so that a test can tell a replaced record
// from one left alone.
const std::string new_refresh_token = "session-refresh-token-0123456789";
// Built from new_refresh_token and so must stay below it: namespace-scope objects of one file are
// initialised in the order of their definitions.
const std::string session =
    R"({"user":{"id":"user-7"},"token":"t","refreshToken":")" + new_refresh_token + "\"}";

// A dropped job: the command must answer, not wait for ever.
void drop_job(std::function<void()>) {}

// Puts the commands into a table, hands the table to a headless app and calls them as a page in a
// window would. A test prepares the stored record, the marker and the scripted replies, invokes a
// command, then compares the answer, the log lines, the requests, the window's operations and what
// is left in the store and the folder. Some tests call signin_forget_task directly and need
// neither app nor window.
class SigninCommands : public SigninTest {
 protected:
  void SetUp() override {
    SigninTest::SetUp();
    make_app(framework::spawn_blocking);
  }

  // Replaces both table and app, so a test that needs another job runner or other options calls it
  // again. It has to add its windows afterwards, because they belong to the app that built them.
  void make_app(JobRunner run_job, SigninOptions signin_options = options()) {
    table = std::make_shared<framework::CommandTable>();
    register_signin_commands(*table, {.panel_url = panel_url(),
                                      .is_own_page = shell::called_from_own_page,
                                      .options = std::move(signin_options),
                                      .run_job = std::move(run_job)});
    framework::AppConfig config;
    // Captures its own share of the table instead of the fixture, so an earlier app keeps a valid
    // table after make_app has replaced the member.
    config.handler = [table = table](framework::CommandCall& call) {
      return framework::dispatch(*table, call);
    };
    app = HeadlessApp::create(std::move(config));
  }

  std::string panel_url() const { return service().origin() + panel_path; }

  // Sets the URL by hand, as the own-page check reads it from the window, and then empties the
  // operation list. What a test later finds there comes from its commands alone.
  std::shared_ptr<HeadlessWindow> add_window(const std::string& label, const std::string& url) {
    framework::WindowSettings settings;
    settings.label = label;
    settings.page = framework::WindowPage::external(url);
    auto window = std::static_pointer_cast<HeadlessWindow>(*app->build_window(std::move(settings)));
    window->set_url(url);
    window->clear_operations();
    return window;
  }

  // Calls as the main frame of the window with this label, from the service's origin. The third
  // origin field is the one that AFrameInsideTheOwnPageIsNotTheOwnPage turns to false.
  Result<Json> invoke(const std::string& command, Json body = Json::object(),
                      const std::string& label = "main") {
    return app->invoke(command, std::move(body), {service().origin(), false, true, label});
  }

  // Answers for every endpoint that would let a command succeed.
  void script_success() {
    // One scripted reply is enough for repeated requests to a path: in
    // TheJobsSendWhatTheServiceNeeds the mint and the share both redeem against the same session
    // reply.
    service().script(ticket_path, {reply(200, minted)});
    service().script(client_session_path, {reply(200, session)});
    service().script(logout_path, {reply(200, "{}")});
  }

  std::int64_t marker() const { return shared_signin::read_signed_out_at(folder); }

  std::shared_ptr<framework::CommandTable> table;
  std::shared_ptr<HeadlessApp> app;
};

// The whole answer to a caller that is not the own page. It gives no reason, and the refusal logs
// nothing.
Result<Json> no(fail("no"));

TEST_F(SigninCommands, RowsRunWhereTheyShould) {
  using framework::RunsOn;
  // The four commands that hand work to a job are asynchronous, so waiting for a lock or a reply
  // does not hold the main thread. State starts no job and takes no lock.
  const std::vector<std::pair<const char*, RunsOn>> rows = {
      {"orvik_signin_state", RunsOn::main_thread},      {"orvik_signin_mint", RunsOn::async_task},
      {"orvik_signin_share", RunsOn::async_task},       {"orvik_signin_forget", RunsOn::async_task},
      {"orvik_signin_forget_here", RunsOn::async_task},
  };
  for (const auto& [name, runs_on] : rows) {
    // Has to be an ASSERT: the next line dereferences the row that was found.
    ASSERT_TRUE(table->find(name)) << name;
    EXPECT_EQ(table->find(name)->runs_on, runs_on) << name;
  }
}

TEST_F(SigninCommands, OnlyTheOwnPageIsServedAndNothingChangesOtherwise) {
  // The first two callers show the right URL under a wrong label, the last two have the right
  // label and a wrong origin. The third keeps the service's port, which is the text after the last
  // colon of its origin, so a matching port alone must not pass.
  const std::vector<std::pair<std::string, std::string>> callers = {
      {"orvik-battle-1", panel_url()},
      {"private-x", panel_url()},
      {"main",
       "http://127.0.0.1:" + service().origin().substr(service().origin().rfind(':') + 1) + panel_path},
      {"main", "https://other.example" + panel_path},
  };
  // orvik_signin_forget is left out because it has no page check;
  // ForgetSignsOutEverywhereAndAdvancesTheMarker calls it from a label without a window.
  const std::vector<std::pair<const char*, Json>> calls = {
      {"orvik_signin_state", Json::object()},
      {"orvik_signin_mint", {{"access", "access-token"}}},
      {"orvik_signin_share", {{"ticket", "ticket-0123456789abcdef"}}},
      {"orvik_signin_forget_here", Json::object()},
  };
  // Everything is ready for success, so a command that slipped past the check would show up as a
  // request, a changed record or a moved marker.
  store_record(record_text());
  write_marker("500\n");
  script_success();
  for (const auto& [label, url] : callers) {
    auto window = add_window(label, url);
    for (const auto& [command, body] : calls) {
      StderrCapture err;
      EXPECT_EQ(invoke(command, body, label), no) << command << " from " << label << " on " << url;
      // The URL is read once even when the label alone rules the caller out, and nothing else is
      // done to the window.
      EXPECT_EQ(window->operations(), std::vector<std::string>{"current_url"}) << command;
      EXPECT_EQ(err.text(), "");
      window->clear_operations();
    }
    // The label "main" comes twice in the list, so each window is closed before the next one is
    // built.
    window->close();
  }
  EXPECT_TRUE(new_requests().empty());
  EXPECT_EQ(stored_record(), record_text());
  EXPECT_EQ(marker(), 500);
  EXPECT_EQ(LAST_SIGNED_OUT_AT.load(), 0);
  EXPECT_FALSE(lock_file_exists());
}

TEST_F(SigninCommands, AFrameInsideTheOwnPageIsNotTheOwnPage) {
  store_record(record_text());
  write_marker("500\n");
  script_success();
  add_window("main", panel_url());
  // Label, window and URL are all those of the own page; only the main-frame flag is false.
  const framework::CallOrigin frame{service().origin(), false, false, "main"};
  for (const auto& [command, body] : std::vector<std::pair<const char*, Json>>{
           {"orvik_signin_state", Json::object()},
           {"orvik_signin_mint", {{"access", "access-token"}}},
           {"orvik_signin_share", {{"ticket", "ticket-0123456789abcdef"}}},
           {"orvik_signin_forget_here", Json::object()},
       }) {
    EXPECT_EQ(app->invoke(command, body, frame), no) << command;
  }
  EXPECT_TRUE(new_requests().empty());
  EXPECT_EQ(stored_record(), record_text());
  EXPECT_EQ(marker(), 500);
}

TEST_F(SigninCommands, ArgumentsAreReadBeforeTheOwnPageCheck) {
  // This label fails the own-page check, so if the page were checked first, each call below would
  // answer "no" instead of naming the argument.
  add_window("orvik-battle-1", panel_url());
  EXPECT_EQ(invoke("orvik_signin_mint", Json::object(), "orvik-battle-1"),
            Result<Json>(fail(
                "invalid args `access` for command `orvik_signin_mint`: command orvik_signin_mint missing "
                "required key access")));
  EXPECT_EQ(
      invoke("orvik_signin_share", Json::object(), "orvik-battle-1"),
      Result<Json>(fail("invalid args `ticket` for command `orvik_signin_share`: command orvik_signin_share "
                        "missing required key ticket")));
  EXPECT_EQ(
      invoke("orvik_signin_mint", {{"access", 5}}, "orvik-battle-1"),
      Result<Json>(fail("invalid args `access` for command `orvik_signin_mint`: invalid type: integer `5`, "
                        "expected a string")));
}

// One run of mint or share: the service's replies, and the answer, request paths and log line
// expected from them.
struct JobCase {
  std::string name;
  const char* command;
  Json body;
  // Replies for ticket_path and client_session_path, in that order. They are scripted even where
  // the job should stop earlier, so that going on would succeed and be noticed.
  std::vector<ScriptedAnswer> ticket, session;
  // Also selects the check on the record: a value means it was replaced, an error means it must be
  // untouched.
  Result<Json> answer;
  // Paths in the order they are sent. The last one shows how far the job came before it stopped.
  std::vector<std::string> requests;
  std::string log;  // the job's line after "[orvik-signin] "
};

TEST_F(SigninCommands, MintAndShareAnswerWithTheirJobsCodes) {
  // The cases keep only c_str() pointers into these two strings, so both must live as long as the
  // list.
  const std::string mint = "orvik_signin_mint", share = "orvik_signin_share";
  const Json access = {{"access", "access-token-1"}};
  const Json ticket = {{"ticket", "page-ticket-0123456789"}};
  const auto ok_ticket = reply(200, minted);
  const auto ok_session = reply(200, session);
  // The status is judged before the body: a 401 or 500 fails even with a well-formed ticket in it.
  // A ticket of 15 bytes or an empty user id is a bad reply. A 10-byte refresh token or a user id
  // with a dot gets through the reply and fails only when the record is to be stored, hence
  // "no-vault" and not "bad-reply". Share starts with the page's own ticket and so never asks
  // ticket_path.
  const std::vector<JobCase> cases = {
      {"mint stored",
       mint.c_str(),
       access,
       {ok_ticket},
       {ok_session},
       Json(true),
       {ticket_path, client_session_path},
       "mint: shared record written"},
      {"ticket refused 401",
       mint.c_str(),
       access,
       {reply(401, minted)},
       {ok_session},
       fail("refused"),
       {ticket_path},
       "mint: refused"},
      {"ticket refused 403",
       mint.c_str(),
       access,
       {reply(403, "")},
       {ok_session},
       fail("refused"),
       {ticket_path},
       "mint: refused"},
      {"ticket 500",
       mint.c_str(),
       access,
       {reply(500, minted)},
       {ok_session},
       fail("unavailable"),
       {ticket_path},
       "mint: unavailable"},
      {"ticket not JSON",
       mint.c_str(),
       access,
       {reply(200, "<html>")},
       {ok_session},
       fail("bad-reply"),
       {ticket_path},
       "mint: bad-reply"},
      {"ticket of 15 bytes",
       mint.c_str(),
       access,
       {reply(200, R"({"ticket":"abcdefghij01234"})")},
       {ok_session},
       fail("bad-reply"),
       {ticket_path},
       "mint: bad-reply"},
      {"session refused",
       mint.c_str(),
       access,
       {ok_ticket},
       {reply(403, session)},
       fail("refused"),
       {ticket_path, client_session_path},
       "mint: refused"},
      {"session 502",
       mint.c_str(),
       access,
       {ok_ticket},
       {reply(502, session)},
       fail("unavailable"),
       {ticket_path, client_session_path},
       "mint: unavailable"},
      {"session without a user id",
       mint.c_str(),
       access,
       {ok_ticket},
       {reply(200, R"({"user":{"id":""},"token":"t","refreshToken":")" + new_refresh_token + "\"}")},
       fail("bad-reply"),
       {ticket_path, client_session_path},
       "mint: bad-reply"},
      {"session refresh token of 10 bytes",
       mint.c_str(),
       access,
       {ok_ticket},
       {reply(200, R"({"user":{"id":"user-7"},"token":"t","refreshToken":"abcdefghij"})")},
       fail("no-vault"),
       {ticket_path, client_session_path},
       "mint: no-vault"},
      {"share stored",
       share.c_str(),
       ticket,
       {ok_ticket},
       {ok_session},
       Json(true),
       {client_session_path},
       "adopt: shared record written"},
      {"share refused",
       share.c_str(),
       ticket,
       {ok_ticket},
       {reply(401, session)},
       fail("refused"),
       {client_session_path},
       "adopt: refused"},
      {"share refresh token of 10 bytes",
       share.c_str(),
       ticket,
       {ok_ticket},
       {reply(200, R"({"user":{"id":"user-7"},"token":"t","refreshToken":"abcdefghij"})")},
       fail("no-vault"),
       {client_session_path},
       "adopt: no-vault"},
      {"share user id with a dot",
       share.c_str(),
       ticket,
       {ok_ticket},
       {reply(200, R"({"user":{"id":"user.7"},"token":"t","refreshToken":")" + new_refresh_token + "\"}")},
       fail("no-vault"),
       {client_session_path},
       "adopt: no-vault"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture is set up and torn down by hand for each case, inside the pair of calls that
    // GoogleTest makes itself. SetUp must therefore bear being called twice in a row at the start,
    // and TearDown twice in a row at the end.
    SetUp();
    // The additional query parameter must not stop the window from counting as the own page.
    add_window("main", panel_url() + "&page=home");
    // A record is there from the start, so success has to overwrite it and failure has to keep it,
    // byte for byte.
    store_record(record_text());
    service().script(ticket_path, c.ticket);
    service().script(client_session_path, c.session);
    StderrCapture err;
    EXPECT_EQ(invoke(c.command, c.body), c.answer);
    EXPECT_EQ(err.lines(), std::vector<std::string>{"[orvik-signin] " + c.log});
    EXPECT_EQ(new_request_paths(), c.requests);
    if (c.answer) {
      // A missing record becomes an empty text, which does not parse, so the ASSERT reports it
      // before stored is dereferenced.
      auto stored = shared_signin::SharedRecord::from_json(stored_record().value_or(""));
      ASSERT_TRUE(stored);
      EXPECT_EQ(stored->user_id, "user-7");
      EXPECT_EQ(stored->refresh_token, new_refresh_token);
    } else {
      EXPECT_EQ(stored_record(), record_text()) << "a failed job leaves the record as it was";
    }
    EXPECT_FALSE(lock_file_exists());
    TearDown();
  }
}

TEST_F(SigninCommands, TheJobsSendWhatTheServiceNeeds) {
  add_window("main", panel_url());
  script_success();
  StderrCapture err;
  ASSERT_EQ(invoke("orvik_signin_mint", {{"access", "access-token-1"}}), Result<Json>(true));
  ASSERT_EQ(invoke("orvik_signin_share", {{"ticket", " page-ticket "}}), Result<Json>(true));
  auto requests = new_requests();
  // Two requests from the mint and one from the share. The ASSERT guards the indexing below.
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].header("Authorization"), "Bearer access-token-1");
  EXPECT_EQ(requests[0].body, R"({"panel":"tavo-desktop"})");
  EXPECT_EQ(requests[1].body, R"({"ticket":"ticket-0123456789abcdef"})")
      << "the minted ticket is redeemed at once";
  // The access token goes only to the ticket endpoint; redeeming relies on the ticket alone.
  EXPECT_EQ(requests[1].header("Authorization"), std::nullopt);
  EXPECT_EQ(requests[2].body, R"({"ticket":" page-ticket "})") << "the page's ticket goes as given";
  // Neither the page's access token nor the refresh token from the reply may appear in the log.
  EXPECT_EQ(err.text().find("access-token-1"), std::string::npos);
  EXPECT_EQ(err.text().find(new_refresh_token), std::string::npos);
}

TEST_F(SigninCommands, EmptyPageValuesAreRefusedWithoutTakingTheLock) {
  add_window("main", panel_url());
  hold_lock();  // a job that took the lock would answer busy after 3 s
  script_success();
  // Blank means empty or whitespace only. The test is only for refusing: a value with other
  // characters in it is sent with its spaces, as the share of " page-ticket " shows.
  const std::vector<std::tuple<const char*, Json, std::string, std::string>> cases = {
      {"orvik_signin_mint", {{"access", "   "}}, "bad-token", "mint: bad-token"},
      {"orvik_signin_mint", {{"access", ""}}, "bad-token", "mint: bad-token"},
      {"orvik_signin_share", {{"ticket", "\t\n"}}, "bad-ticket", "adopt: bad-ticket"},
  };
  for (const auto& [command, body, code, log] : cases) {
    StderrCapture err;
    EXPECT_EQ(invoke(command, body), Result<Json>(fail(code))) << body.dump();
    EXPECT_EQ(err.lines(), std::vector<std::string>{"[orvik-signin] " + log});
  }
  EXPECT_TRUE(new_requests().empty());
}

TEST_F(SigninCommands, ALockHeldElsewhereMakesTheJobsBusy) {
  add_window("main", panel_url());
  store_record(record_text());
  write_marker("500\n");
  script_success();
  hold_lock();
  const std::vector<std::tuple<const char*, Json, std::string>> cases = {
      {"orvik_signin_mint", {{"access", "access-token-1"}}, "mint: busy"},
      {"orvik_signin_forget", Json::object(), "forget: busy"},
  };
  // Each job waits out the lock's time-out; side by side they wait it out together.
  StderrCapture err;
  // invoke blocks until the answer is there, so each call gets a thread of its own. Run one after
  // the other, the calls would add up their waits for the lock.
  std::vector<std::future<Result<Json>>> answers;
  std::vector<std::string> logs;
  for (const auto& [command, body, log] : cases) {
    // The lambda copies command and body, so the thread does not depend on the loop's references.
    answers.push_back(
        std::async(std::launch::async, [this, command, body] { return invoke(command, body); }));
    logs.push_back("[orvik-signin] " + log);
  }
  // Collecting all the answers first also makes sure that both jobs are done before the log is
  // read.
  for (std::size_t i = 0; i < answers.size(); ++i)
    EXPECT_EQ(answers[i].get(), Result<Json>(fail("busy"))) << std::get<0>(cases[i]);
  auto lines = err.lines();
  // Which job gives up first is not fixed, so both lists are sorted before they are compared.
  std::ranges::sort(lines);
  std::ranges::sort(logs);
  EXPECT_EQ(lines, logs);
  EXPECT_TRUE(new_requests().empty());
  EXPECT_EQ(stored_record(), record_text());
  EXPECT_EQ(marker(), 500);
}

TEST_F(SigninCommands, ARequestThatWouldOutlastTheLockIsUnavailable) {
  SigninOptions short_hold = options();
  // The job may work for 1000 ms under the lock, but the reply's head comes after 2500 ms. The
  // request is given up at the limit, and the outcome is the same "unavailable" as for a 500.
  short_hold.lock_work_limit = std::chrono::milliseconds(1000);
  // The options are handed over when the commands are registered, so a changed limit needs a new
  // app.
  make_app(framework::spawn_blocking, short_hold);
  add_window("main", panel_url());
  ScriptedAnswer late = reply(200, minted);
  late.head_delay_ms = 2500;
  service().script(ticket_path, {late});
  service().script(client_session_path, {reply(200, session)});
  StderrCapture err;
  EXPECT_EQ(invoke("orvik_signin_mint", {{"access", "access-token-1"}}), Result<Json>(fail("unavailable")));
  // The session reply is ready, but the job must not go on to redeem once its time is used up.
  EXPECT_EQ(new_request_paths(), std::vector<std::string>{ticket_path});
  EXPECT_EQ(stored_record(), std::nullopt);
}

TEST_F(SigninCommands, AStoreCallPastTheLocksDeadlineIsNoVault) {
  store_record(record_text());
  write_marker("500\n");
  // The service would accept the logout, only too late: 2500 ms against a limit of 1000 ms.
  ScriptedAnswer late = reply(200, "{}");
  late.head_delay_ms = 2500;
  service().script(logout_path, {late});
  SigninOptions short_hold = options();
  short_hold.lock_work_limit = std::chrono::milliseconds(1000);
  StderrCapture err;
  // The logout is cut off at the deadline, so the deletion after it would start too late.
  EXPECT_EQ(signin_forget_task(folder, short_hold),
            SigninResult<bool>(std::unexpected(SigninFailure::no_vault())));
  EXPECT_EQ(err.lines(), std::vector<std::string>{"[orvik-signin] forget: no-vault"});
  EXPECT_EQ(new_request_paths(), std::vector<std::string>{logout_path});
  // A failed logout by itself does not stop a sign-out, but here no time is left for the deletion.
  // Record and marker both stay as they were, so the sign-out is not left half done and can be
  // tried again.
  EXPECT_EQ(stored_record(), record_text());
  EXPECT_EQ(marker(), 500);
  EXPECT_FALSE(lock_file_exists());
}

TEST_F(SigninCommands, StateTellsWhetherAValidRecordIsStored) {
  add_window("main", panel_url());
  // A record may also be an array holding version, user id and refresh token in that order.
  // Version 2 counts as signed out although its other fields are fine, and unreadable text gives
  // false, not an error.
  const std::vector<std::pair<std::optional<std::string>, bool>> cases = {
      {std::nullopt, false},
      {record_text(), true},
      {R"([1,"user-42","abcdefghij0123456789"])", true},
      {R"({"v":2,"user_id":"user-42","refresh_token":"abcdefghij0123456789"})", false},
      {"not json", false},
  };
  for (const auto& [stored, signed_in] : cases) {
    // Clears what the case before left, so that the nullopt case means an empty store wherever it
    // stands in the list.
    delete_record();
    if (stored) store_record(*stored);
    EXPECT_EQ(invoke("orvik_signin_state"), Result<Json>(Json{{"signed_in", signed_in}}))
        << stored.value_or("none");
  }
  EXPECT_TRUE(new_requests().empty());
  EXPECT_FALSE(fs::exists(folder)) << "reading takes no lock";
}

TEST_F(SigninCommands, ForgetSignsOutEverywhereAndAdvancesTheMarker) {
  add_window("main", panel_url());
  store_record(record_text());
  // The service refuses the logout with a 500, and still the record goes and the answer is true:
  // signing out on this device does not wait for the service's consent.
  service().script(logout_path, {reply(500, "")});
  write_marker("500\n");
  {
    StderrCapture err;
    EXPECT_EQ(invoke("orvik_signin_forget", Json::object(), "orvik-battle-9"), Result<Json>(true))
        << "no page check and no window needed";
    EXPECT_EQ(err.lines(), std::vector<std::string>{"[orvik-signin] forget: record removed"});
  }
  auto requests = new_requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, logout_path);
  EXPECT_EQ(requests[0].body, R"({"everywhere":true,"refreshToken":")" + old_refresh_token + "\"}");
  EXPECT_EQ(stored_record(), std::nullopt);
  // The new marker is the larger of the clock and the old value plus one. From 500 the clock wins.
  // From 9'000'000'000'000'000, far ahead of the clock, the result is 9'000'000'000'000'001, so a
  // marker never goes back or repeats.
  const std::int64_t first = marker();
  EXPECT_GT(first, 1'700'000'000'000) << "now, in milliseconds";
  EXPECT_EQ(LAST_SIGNED_OUT_AT.load(), 0) << "the watcher is left to notice it";

  // Without a record nothing is sent, and the marker still grows.
  const std::int64_t far_future = 9'000'000'000'000'000;
  write_marker(std::to_string(far_future) + "\n");
  StderrCapture err;
  EXPECT_EQ(invoke("orvik_signin_forget"), Result<Json>(false));
  EXPECT_EQ(err.lines(), std::vector<std::string>{"[orvik-signin] forget: no record"});
  // new_requests() still holds the one logout from the first part, as reading the list does not
  // empty it; the second forget added nothing.
  EXPECT_EQ(new_requests().size(), 1u);
  EXPECT_EQ(marker(), far_future + 1);
  EXPECT_FALSE(lock_file_exists());
}

TEST_F(SigninCommands, ALogoutThatCannotReachTheServiceStillSignsOut) {
  store_record(record_text());
  write_marker("500\n");
  SigninOptions unreachable = options();
  {
    // Lives only in this block. Its origin is kept after the service is gone, which gives an
    // address where it no longer answers.
    TestService gone;
    unreachable.service.origin = gone.origin();
  }
  StderrCapture err;
  EXPECT_EQ(signin_forget_task(folder, unreachable), SigninResult<bool>(true));
  EXPECT_EQ(err.lines(), std::vector<std::string>{"[orvik-signin] forget: record removed"});
  EXPECT_EQ(stored_record(), std::nullopt);
  EXPECT_GT(marker(), 500);
  EXPECT_FALSE(lock_file_exists());
}

TEST_F(SigninCommands, ForgetHereAlsoClearsThisWindowAndShowsThePanelPage) {
  // The window is deeper in the panel, with another query. It counts as the own page, and the
  // navigation must still lead to panel_url() and not to where it was.
  auto main = add_window("main", service().origin() + "/app/work/files?x=1");
  store_record(record_text());
  script_success();
  StderrCapture err;
  EXPECT_EQ(invoke("orvik_signin_forget_here"), Result<Json>(true));
  EXPECT_EQ(err.lines(),
            (std::vector<std::string>{"[orvik-signin] forget: record removed",
                                      "[orvik-signin] forget: this app clears its cookies now"}));
  // The order matters: the data is cleared before the panel page loads, so that page starts
  // without the old cookies.
  EXPECT_EQ(main->operations(),
            (std::vector<std::string>{"current_url", "clear_browsing_data", "navigate " + panel_url()}));
  EXPECT_EQ(stored_record(), std::nullopt);
  // Unlike plain forget, which leaves LAST_SIGNED_OUT_AT to the watcher, this command has already
  // cleared its own window and records the new marker as acted on.
  EXPECT_EQ(LAST_SIGNED_OUT_AT.load(), marker());

  // This process's own watcher has no news of it.
  main->clear_operations();
  // With both values equal the check only reads the URL. Otherwise the window would be cleared and
  // sent to the panel a second time.
  EXPECT_TRUE(check_signed_out_elsewhere(*main, panel_url()));
  EXPECT_EQ(main->operations(), std::vector<std::string>{"current_url"});
  EXPECT_EQ(err.lines().size(), 2u);
}

TEST_F(SigninCommands, AFailedForgetHereClearsNothing) {
  auto main = add_window("main", panel_url());
  // The job fails as busy before anything is removed, so the window keeps its data and its page,
  // and no sign-out counts as acted on.
  hold_lock();
  StderrCapture err;
  EXPECT_EQ(invoke("orvik_signin_forget_here"), Result<Json>(fail("busy")));
  EXPECT_EQ(main->operations(), std::vector<std::string>{"current_url"});
  EXPECT_EQ(err.lines(), std::vector<std::string>{"[orvik-signin] forget: busy"});
  EXPECT_EQ(LAST_SIGNED_OUT_AT.load(), 0);
}

TEST_F(SigninCommands, WithSharingOffTheyTouchNothingButForgetHereStillClears) {
  // Spaces around the 0 are ignored. The commands were registered in SetUp, before this line, so
  // the switch is read when a command runs.
  env.set("ORVIK_SHARED_SIGNIN", " 0 ");
  auto main = add_window("main", panel_url() + "&x=1");
  store_record(record_text());
  write_marker("500\n");
  script_success();
  StderrCapture err;
  EXPECT_EQ(invoke("orvik_signin_state"), Result<Json>(Json{{"signed_in", false}}));
  // With sharing off the jobs answer false, not an error, and log nothing, although record, marker
  // and replies would let them succeed. State says signed out despite the valid record.
  EXPECT_EQ(invoke("orvik_signin_mint", {{"access", "access-token-1"}}), Result<Json>(false));
  EXPECT_EQ(invoke("orvik_signin_share", {{"ticket", "page-ticket"}}), Result<Json>(false));
  EXPECT_EQ(invoke("orvik_signin_forget"), Result<Json>(false));
  EXPECT_TRUE(new_requests().empty());
  EXPECT_EQ(stored_record(), record_text());
  EXPECT_EQ(marker(), 500);
  EXPECT_EQ(err.text(), "");

  main->clear_operations();
  EXPECT_EQ(invoke("orvik_signin_forget_here"), Result<Json>(false));
  EXPECT_EQ(main->operations(),
            (std::vector<std::string>{"current_url", "clear_browsing_data", "navigate " + panel_url()}));
  // The marker file is only read here: its 500 is taken over as acted on, and neither the file nor
  // the shared record changes.
  EXPECT_EQ(LAST_SIGNED_OUT_AT.load(), 500);
  EXPECT_EQ(stored_record(), record_text());
  EXPECT_EQ(err.lines(), std::vector<std::string>{"[orvik-signin] forget: this app clears its cookies now"});
}

TEST_F(SigninCommands, ForgetHereNeverSetsTheValueActedOnBack) {
  env.set("ORVIK_SHARED_SIGNIN", "0");
  add_window("main", panel_url());
  write_marker("500\n");  // older than the sign-out this process has already acted on
  // 900 is ahead of the marker's 500, so the larger value has to stay. Falling back to 500 would
  // make a sign-out between the two look new again.
  LAST_SIGNED_OUT_AT.store(900);
  StderrCapture err;
  EXPECT_EQ(invoke("orvik_signin_forget_here"), Result<Json>(false));
  EXPECT_EQ(LAST_SIGNED_OUT_AT.load(), 900);
}

// A command waits for its job on the blocking pool, never on a worker: as many stalled mints as
// there are workers, and one more, leave the other asynchronous commands answering at once.
TEST_F(SigninCommands, StalledJobsHoldNoWorker) {
  // Resolves at once and starts no job, so the time it takes is the time spent waiting for a free
  // worker.
  table->add("test_ping", framework::RunsOn::async_task,
             [](framework::CommandCall& call) { call.resolve(true); });
  add_window("main", panel_url());
  ScriptedAnswer stalled = reply(200, minted);
  stalled.head_delay_ms = 30000;  // longer than the client waits for a head
  service().script(ticket_path, {stalled});
  // hardware_concurrency() may return 0 when the number is unknown; there is still one mint then,
  // and the counts at the end still hold.
  const unsigned mints = std::thread::hardware_concurrency() + 1;
  std::vector<std::future<Result<Json>>> pending;
  for (unsigned i = 0; i < mints; ++i) {
    pending.push_back(std::async(std::launch::async, [this] {
      return invoke("orvik_signin_mint", {{"access", "access-token-1"}});
    }));
  }
  // The first request shows that one mint has the lock and is now stuck waiting for the service.
  ASSERT_TRUE(orvik::testing::eventually([] { return !new_request_paths().empty(); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the rest wait for the lock meanwhile

  const auto asked = std::chrono::steady_clock::now();
  EXPECT_EQ(invoke("test_ping"), Result<Json>(true));
  EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(100));

  std::vector<Result<Json>> answers;
  // Every answer is fetched before counting, so no mint is still running when the test ends.
  for (auto& answer : pending) answers.push_back(answer.get());
  // With 8 workers there are 9 mints: one holds the lock and fails on the late reply, and 8 give
  // up on the lock. This needs the holder to stall for longer than the others wait, or a second
  // mint would get the lock and send a request too.
  EXPECT_EQ(std::count(answers.begin(), answers.end(), Result<Json>(fail("unavailable"))), 1);
  EXPECT_EQ(std::count(answers.begin(), answers.end(), Result<Json>(fail("busy"))),
            static_cast<std::ptrdiff_t>(mints - 1));
}

TEST_F(SigninCommands, AJobThatCannotBeJoinedAnswersWorker) {
  // Stands in for a job that is lost after it was handed over; the runner that throws, further
  // down, is one that never starts. Both must end in the same "worker" answer.
  make_app(drop_job);
  auto main = add_window("main", panel_url());
  store_record(record_text());
  script_success();
  const std::vector<std::pair<const char*, Json>> calls = {
      {"orvik_signin_mint", {{"access", "access-token-1"}}},
      {"orvik_signin_share", {{"ticket", "page-ticket"}}},
      {"orvik_signin_forget", Json::object()},
      {"orvik_signin_forget_here", Json::object()},
  };
  for (const auto& [command, body] : calls)
    EXPECT_EQ(invoke(command, body), Result<Json>(fail("worker"))) << command;
  // The three reads come from mint, share and forget_here; forget does not look at the window.
  EXPECT_EQ(main->operations(), (std::vector<std::string>{"current_url", "current_url", "current_url"}))
      << "a failed forget_here clears nothing";
  EXPECT_EQ(stored_record(), record_text());

  // The exception must not leave the command: the caller gets an ordinary error answer.
  make_app([](std::function<void()>) { throw std::runtime_error("no blocking thread"); });
  add_window("main", panel_url());
  EXPECT_EQ(invoke("orvik_signin_forget"), Result<Json>(fail("worker")));
}

}  // namespace
}  // namespace orvik::signin::testing
