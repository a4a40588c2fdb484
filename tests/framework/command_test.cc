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

std::string text_of(const Result<Json>& r) { return r ? to_json_text(*r) : "error: " + r.error(); }

// A responder that keeps every answer it is asked to deliver.
struct Answers {
  std::shared_ptr<std::vector<std::string>> seen = std::make_shared<std::vector<std::string>>();
  Responder responder() const {
    return Responder([seen = seen](Result<Json> answer) { seen->push_back(text_of(answer)); });
  }
};

TEST(Responder, TheFirstAnswerWinsAcrossCopies) {
  Answers answers;
  Responder first = answers.responder();
  Responder copy = first;
  copy.resolve(1);
  first.reject("late");
  copy.resolve(2);
  EXPECT_TRUE(first.answered());
  EXPECT_EQ(*answers.seen, std::vector<std::string>{"1"});
}

TEST(Responder, ACallDroppedWithoutAnAnswerIsRejected) {
  Answers answers;
  {
    Responder responder = answers.responder();
    Responder copy = responder;
  }
  EXPECT_EQ(*answers.seen, std::vector<std::string>{"error: command was dropped without an answer"});
}

// Builds a call of `name` whose answer lands in a future.
struct PendingCall {
  std::promise<Result<Json>> answer;
  std::future<Result<Json>> future = answer.get_future();
  CommandCall call;

  PendingCall(const std::string& name, const AppHandle& app)
      : call(name, Json::object(), nullptr, app, CallOrigin{},
             Responder([this](Result<Json> result) { answer.set_value(std::move(result)); })) {}

  std::string wait() {
    if (future.wait_for(std::chrono::seconds(60)) != std::future_status::ready) return "no answer";
    return text_of(future.get());
  }
};

TEST(Dispatch, MainThreadRowsAnswerBeforeReturningAsyncRowsAfter) {
  auto app = HeadlessApp::create();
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
