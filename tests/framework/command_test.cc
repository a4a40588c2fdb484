/*
 * Checks that a command call is answered exactly once and that a command table sends each call to
 * its handler in the right way. The Responder tests collect answers in a shared list and cover
 * copies, dropped calls and JsonText. The Dispatch tests use PendingCall, which puts the answer in
 * a future, to tell rows that answer before dispatch returns from those that answer later. Others
 * go through HeadlessApp, to see what a page would receive.
 */
#include "framework/command.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <vector>

#include "framework/command_table.h"
#include "framework/testing/headless.h"

namespace orvik::framework {
namespace {

using testing::HeadlessApp;

// The answer as the page gets it; a command's own text is marked, to tell it from a value.
std::string text_of(const Result<Answer>& r) {
  if (!r) return "error: " + r.error();
  if (auto* text = std::get_if<JsonText>(&*r)) return "text " + text->text();
  return to_json_text(std::get<Json>(*r));
}

// A responder that keeps every answer it is asked to deliver.
struct Answers {
  // Shared with each responder's callback, so the list can still be read after the responder is
  // gone, and a rejection made while it is destroyed is recorded too.
  std::shared_ptr<std::vector<std::string>> seen = std::make_shared<std::vector<std::string>>();
  Responder responder() const {
    return Responder([seen = seen](Result<Answer> answer) { seen->push_back(text_of(answer)); });
  }
};

TEST(Responder, TheFirstAnswerWinsAcrossCopies) {
  Answers answers;
  Responder first = answers.responder();
  Responder copy = first;
  // The copies share one answer: this resolve settles the call for `first` too, so the reject and
  // the second resolve are dropped without a trace.
  copy.resolve(1);
  first.reject("late");
  copy.resolve(2);
  EXPECT_TRUE(first.answered());
  EXPECT_EQ(*answers.seen, std::vector<std::string>{"1"});
}

TEST(Responder, ACallDroppedWithoutAnAnswerIsRejected) {
  Answers answers;
  {
    // Two copies go out of scope but one rejection is expected: it is sent when the last copy is
    // gone.
    Responder responder = answers.responder();
    Responder copy = responder;
  }
  EXPECT_EQ(*answers.seen, std::vector<std::string>{"error: command was dropped without an answer"});
}

TEST(Responder, ACommandsOwnTextIsDeliveredAsItWroteIt) {
  Answers answers;
  // The space in `[1, 2]` would be lost if the text were parsed and written again, so it shows
  // that the text passes through unchanged.
  answers.responder().resolve(JsonText(R"({"b":[1, 2]})"));
  answers.responder().answer(Result<JsonText>(JsonText("null")));
  answers.responder().answer(Result<JsonText>(fail("no text")));
  answers.responder().answer(Result<Json>(Json("value")));
  EXPECT_EQ(*answers.seen,
            (std::vector<std::string>{R"(text {"b":[1, 2]})", "text null", "error: no text", R"("value")"}));
}

TEST(Responder, TheHeadlessPageGetsTheTextOfEitherKindOfAnswer) {
  CommandTable table;
  table.add("as_text", RunsOn::main_thread,
            [](CommandCall& call) { call.resolve(JsonText(R"({"b":[1, 2]})")); });
  table.add("as_value", RunsOn::main_thread, [](CommandCall& call) { call.resolve(Json{{"b", {1, 2}}}); });
  table.add("not_json", RunsOn::main_thread, [](CommandCall& call) { call.resolve(JsonText("{")); });
  // The handler refers to the table without copying it, so the table has to outlive the app.
  auto app = HeadlessApp::create(
      AppConfig{.handler = [&table](CommandCall& call) { return dispatch(table, call); }});
  EXPECT_EQ(app->invoke_text("as_text"), R"({"b":[1, 2]})");
  EXPECT_EQ(app->invoke_text("as_value"), R"({"b":[1,2]})");
  EXPECT_EQ(app->invoke("as_text"), (Json{{"b", {1, 2}}}));
  EXPECT_EQ(text_of(app->invoke("not_json")), "error: test: the answer's text is not one JSON value");
  EXPECT_EQ(app->invoke_text("unknown"), Result<std::string>(fail("Command unknown not found")));
}

// Builds a call of `name` whose answer lands in a future.
struct PendingCall {
  // Member order matters. The future needs the promise to be there first, and members are
  // destroyed in reverse, so a call dropped unanswered can still put its rejection into a living
  // promise. The responder holds `this`, so the object must stay where it was built.
  std::promise<Result<Answer>> answer;
  std::future<Result<Answer>> future = answer.get_future();
  CommandCall call;

  PendingCall(const std::string& name, const AppHandle& app)
      : call(name, Json::object(), nullptr, app, CallOrigin{},
             Responder([this](Result<Answer> result) { answer.set_value(std::move(result)); })) {}

  // The time limit turns a lost answer into a failed comparison instead of a hang. Call it once,
  // since get() empties the future.
  std::string wait() {
    if (future.wait_for(std::chrono::seconds(60)) != std::future_status::ready) return "no answer";
    return text_of(future.get());
  }
};

TEST(Dispatch, MainThreadRowsAnswerBeforeReturningAsyncRowsAfter) {
  auto app = HeadlessApp::create();
  // Holds the async row back until the test has seen that dispatch returned with no answer. It
  // must be released before wait(), or the row would still be blocked.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  CommandTable table;
  table.add("main_row", RunsOn::main_thread, [](CommandCall& call) { call.resolve("main"); });
  table.add("async_row", RunsOn::async_task, [released](CommandCall& call) {
    // Held until the dispatcher has returned: a row run inline would never get past this.
    released.wait();
    call.resolve("async");
  });

  PendingCall main_call("main_row", app);
  ASSERT_TRUE(dispatch(table, main_call.call));
  ASSERT_EQ(main_call.future.wait_for(std::chrono::seconds(0)), std::future_status::ready);
  EXPECT_EQ(main_call.wait(), R"("main")");

  PendingCall async_call("async_row", app);
  ASSERT_TRUE(dispatch(table, async_call.call));
  EXPECT_NE(async_call.future.wait_for(std::chrono::seconds(0)), std::future_status::ready);
  release.set_value();
  EXPECT_EQ(async_call.wait(), R"("async")");
}

TEST(Dispatch, OnlyTheExactWholeNameIsServed) {
  auto app = HeadlessApp::create();
  CommandTable table;
  table.add("tts_speak", RunsOn::main_thread, [](CommandCall& call) { call.resolve(true); });
  for (const char* name : {"TTS_SPEAK", "tts_speak ", " tts_speak", "tts_spea", "tts_speak_now", ""}) {
    PendingCall pending(name, app);
    // A name that is not served gives false and leaves the call unanswered, so that the caller can
    // still answer it.
    EXPECT_FALSE(dispatch(table, pending.call)) << name;
    EXPECT_FALSE(pending.call.responder().answered()) << "the framework answers an unserved name: " << name;
  }
}

TEST(Dispatch, AnAsyncTaskThatEndsWithoutAnsweringRejectsThePage) {
  CommandTable table;
  table.add("forgets", RunsOn::async_task, [](CommandCall&) {});
  auto app = HeadlessApp::create(
      AppConfig{.handler = [&table](CommandCall& call) { return dispatch(table, call); }});
  EXPECT_EQ(text_of(app->invoke("forgets")), "error: command was dropped without an answer");
  EXPECT_EQ(text_of(app->invoke("unknown")), "error: Command unknown not found");
}

TEST(CommandTableDeathTest, ANameAddedTwiceIsAnInternalFault) {
  // The statement runs in a child process, which must exit with code 101 and print the message to
  // stderr. The two rows differ in where they run, so the name alone makes them clash.
  EXPECT_EXIT(
      {
        CommandTable table;
        table.add("twice", RunsOn::main_thread, [](CommandCall&) {});
        table.add("twice", RunsOn::async_task, [](CommandCall&) {});
      },
      ::testing::ExitedWithCode(101), "command twice is in the command table twice");
}

}  // namespace
}  // namespace orvik::framework
