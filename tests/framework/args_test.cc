/*
 * Checks how commands read their parameters and which error text the caller gets when a read
 * fails. Most tests put a small reading function into a HeadlessApp handler, invoke it with a JSON
 * or raw body, and compare the whole answer as text. Large tables cover types, ranges, null and
 * missing keys. The later tests fix the order of reads: window, then managed state, then
 * arguments, with the first failure as the answer. The messages are compared word for word, so a
 * change of wording in the reader breaks rows here.
 */
#include "framework/args.h"

#include <gtest/gtest.h>

#include "framework/testing/headless.h"

namespace orvik::framework {
namespace {

using testing::HeadlessApp;

// Runs `read` on a call of `command` with `body` and gives its answer.
Result<Json> answer_of(const std::string& command, CommandBody body, std::function<void(CommandCall&)> read) {
  // The handler keeps its own copy of `read`, and returning true tells the framework that the name
  // was served. An answer therefore has to come from `read` itself, by resolve or reject.
  auto app = HeadlessApp::create(AppConfig{.handler = [read](CommandCall& call) {
    read(call);
    return true;
  }});
  // No window is built in this app, so the label `main` stands for nothing here; that is fine as
  // long as `read` does not ask for the calling window.
  CallOrigin origin{"orvik://localhost", true, true, "main"};
  // A body is either JSON or bytes, and each kind has its own way into the app. std::get throws if
  // the body is neither, so a new kind would show up at once.
  if (auto* json = std::get_if<Json>(&body)) return app->invoke(command, *json, origin);
  return app->invoke_raw(command, std::get<std::vector<std::uint8_t>>(body), origin);
}

// Reads one argument by `spec` and answers with what was read. The body text must itself be valid
// JSON, since it is parsed before the app sees it; a bare `7` or `null` is valid and reaches the
// reader. An optional that came back empty is answered as the string "none", which keeps it apart
// from a JSON null.
template <class Spec>
Result<Json> read_one(const std::string& body_text, Spec spec) {
  return answer_of("cmd", Json::parse(body_text), [spec](CommandCall& call) {
    auto value = read_arg(call, spec);
    if (!value) return call.reject(value.error());
    // Only optional specs yield a value with has_value(). The choice is made at compile time
    // because `**value` would not compile for a plain bool or number.
    if constexpr (requires { value->has_value(); }) {
      if (!value->has_value()) return call.resolve("none");
      call.resolve(Json(**value));
    } else {
      call.resolve(Json(*value));
    }
  });
}

// A string value keeps its JSON quotes, so the value "x" reads differently from a bare error text.
std::string text_of(const Result<Json>& r) { return r ? to_json_text(*r) : "error: " + r.error(); }

// The specs have different types, so each row hides its own behind a function from body text to
// answer; that lets one array hold them all.
struct Case {
  const char* body;
  std::function<Result<Json>(const std::string&)> read;
  const char* expected;
};

// Null and a missing key are alike for optional and defaulted reads, giving none or the default,
// but a required read words them differently: `invalid type: null` against `missing required key`.
// A default covers absence only: `{"k":1}` read as a bool with default false is an error. Keys
// match by exact case, so `K` does not serve `k`. In a list the bad element is named, not the
// list.
TEST(Args, TypesRangesNullAndMissingKeys) {
  // An integer outside the range is an `invalid value`, while a number of the wrong kind is an
  // `invalid type`. For u16, 65535 passes and 70000 is an invalid value, but 80.0 is an invalid
  // type although it is whole. For u32 the edge lies between 4294967295 and 4294967296.
  // 18446744073709551616 is one more than u64 holds, so the parser turns it into floating point
  // and the error becomes one of type. The other way round, the integer 3 is accepted as a double
  // and written as 3.0.
  const Case cases[] = {
      {R"({"k":"x"})", [](auto& b) { return read_one(b, required<std::string>("k")); }, R"("x")"},
      {R"({"k":5})", [](auto& b) { return read_one(b, required<std::string>("k")); },
       "error: invalid args `k` for command `cmd`: invalid type: integer `5`, expected a string"},
      {R"({})", [](auto& b) { return read_one(b, required<std::string>("k")); },
       "error: invalid args `k` for command `cmd`: command cmd missing required key k"},
      {R"({"k":null})", [](auto& b) { return read_one(b, required<std::string>("k")); },
       "error: invalid args `k` for command `cmd`: invalid type: null, expected a string"},
      {R"({"k":null})", [](auto& b) { return read_one(b, optional<std::string>("k")); }, R"("none")"},
      {R"({})", [](auto& b) { return read_one(b, optional<std::string>("k")); }, R"("none")"},
      {R"({"k":1})", [](auto& b) { return read_one(b, optional<std::string>("k")); },
       "error: invalid args `k` for command `cmd`: invalid type: integer `1`, expected a string"},
      {R"({"k":["a","b"]})", [](auto& b) { return read_one(b, required<std::vector<std::string>>("k")); },
       R"(["a","b"])"},
      {R"({"k":["a",1]})", [](auto& b) { return read_one(b, required<std::vector<std::string>>("k")); },
       "error: invalid args `k` for command `cmd`: invalid type: integer `1`, expected a string"},
      {R"({"k":"a"})", [](auto& b) { return read_one(b, required<std::vector<std::string>>("k")); },
       "error: invalid args `k` for command `cmd`: invalid type: string \"a\", expected a sequence"},
      {R"({})", [](auto& b) { return read_one(b, with_default<bool>("k", false)); }, "false"},
      {R"({"k":null})", [](auto& b) { return read_one(b, with_default<bool>("k", true)); }, "true"},
      {R"({"k":1})", [](auto& b) { return read_one(b, with_default<bool>("k", false)); },
       "error: invalid args `k` for command `cmd`: invalid type: integer `1`, expected a boolean"},
      {R"({"k":65535})", [](auto& b) { return read_one(b, optional<std::uint16_t>("k")); }, "65535"},
      {R"({"k":70000})", [](auto& b) { return read_one(b, optional<std::uint16_t>("k")); },
       "error: invalid args `k` for command `cmd`: invalid value: integer `70000`, expected u16"},
      {R"({"k":80.5})", [](auto& b) { return read_one(b, optional<std::uint16_t>("k")); },
       "error: invalid args `k` for command `cmd`: invalid type: floating point `80.5`, expected u16"},
      {R"({"k":80.0})", [](auto& b) { return read_one(b, optional<std::uint16_t>("k")); },
       "error: invalid args `k` for command `cmd`: invalid type: floating point `80.0`, expected u16"},
      {R"({"k":1e0})", [](auto& b) { return read_one(b, required<std::uint32_t>("k")); },
       "error: invalid args `k` for command `cmd`: invalid type: floating point `1.0`, expected u32"},
      {R"({"k":-1})", [](auto& b) { return read_one(b, required<std::uint32_t>("k")); },
       "error: invalid args `k` for command `cmd`: invalid value: integer `-1`, expected u32"},
      {R"({"k":4294967295})", [](auto& b) { return read_one(b, required<std::uint32_t>("k")); },
       "4294967295"},
      {R"({"k":4294967296})", [](auto& b) { return read_one(b, required<std::uint32_t>("k")); },
       "error: invalid args `k` for command `cmd`: invalid value: integer `4294967296`, expected u32"},
      {R"({"k":18446744073709551615})", [](auto& b) { return read_one(b, optional<std::uint64_t>("k")); },
       "18446744073709551615"},
      {R"({})", [](auto& b) { return read_one(b, with_default<std::uint64_t>("k", 500)); }, "500"},
      {R"({"k":null})", [](auto& b) { return read_one(b, with_default<std::uint64_t>("k", 500)); }, "500"},
      {R"({"k":2.5})", [](auto& b) { return read_one(b, optional<double>("k")); }, "2.5"},
      {R"({"k":3})", [](auto& b) { return read_one(b, with_default<double>("k", 1.0)); }, "3.0"},
      {R"({"k":"3"})", [](auto& b) { return read_one(b, with_default<double>("k", 1.0)); },
       "error: invalid args `k` for command `cmd`: invalid type: string \"3\", expected f64"},
      {R"([1])", [](auto& b) { return read_one(b, optional<std::string>("k")); },
       "error: invalid args `k` for command `cmd`: invalid type: sequence, expected a map of named "
       "arguments"},
      {R"({"k":-1})", [](auto& b) { return read_one(b, optional<std::uint16_t>("k")); },
       "error: invalid args `k` for command `cmd`: invalid value: integer `-1`, expected u16"},
      {R"({"k":null})", [](auto& b) { return read_one(b, optional<std::uint16_t>("k")); }, R"("none")"},
      {R"({"k":null})", [](auto& b) { return read_one(b, required<std::uint32_t>("k")); },
       "error: invalid args `k` for command `cmd`: invalid type: null, expected u32"},
      {R"({"K":1})", [](auto& b) { return read_one(b, required<std::uint32_t>("k")); },
       "error: invalid args `k` for command `cmd`: command cmd missing required key k"},
      {R"({"k":"1"})", [](auto& b) { return read_one(b, required<std::uint32_t>("k")); },
       "error: invalid args `k` for command `cmd`: invalid type: string \"1\", expected u32"},
      {R"({"k":18446744073709551616})", [](auto& b) { return read_one(b, optional<std::uint64_t>("k")); },
       "error: invalid args `k` for command `cmd`: invalid type: floating point `1.8446744073709552e+19`, "
       "expected u64"},
      {R"({"k":-9})", [](auto& b) { return read_one(b, with_default<std::uint64_t>("k", 500)); },
       "error: invalid args `k` for command `cmd`: invalid value: integer `-9`, expected u64"},
      {R"({"k":null})", [](auto& b) { return read_one(b, required<double>("k")); },
       "error: invalid args `k` for command `cmd`: invalid type: null, expected f64"},
      {R"({"k":-0.5})", [](auto& b) { return read_one(b, required<double>("k")); }, "-0.5"},
      {R"({"k":null})", [](auto& b) { return read_one(b, required<std::vector<std::string>>("k")); },
       "error: invalid args `k` for command `cmd`: invalid type: null, expected a sequence"},
      {R"({"k":[]})", [](auto& b) { return read_one(b, required<std::vector<std::string>>("k")); }, "[]"},
      {R"({"k":"true"})", [](auto& b) { return read_one(b, with_default<bool>("k", false)); },
       "error: invalid args `k` for command `cmd`: invalid type: string \"true\", expected a boolean"},
      // A body that is not an object fails every read, optional and defaulted ones included.
      {R"(null)", [](auto& b) { return read_one(b, with_default<bool>("k", false)); },
       "error: invalid args `k` for command `cmd`: invalid type: null, expected a map of named arguments"},
      {R"("k")", [](auto& b) { return read_one(b, optional<std::string>("k")); },
       "error: invalid args `k` for command `cmd`: invalid type: string \"k\", expected a map of named "
       "arguments"},
      {R"(7)", [](auto& b) { return read_one(b, required<std::string>("k")); },
       "error: invalid args `k` for command `cmd`: invalid type: integer `7`, expected a map of named "
       "arguments"},
  };
  for (const auto& c : cases) {
    // The body is printed on failure because the rows have no names; two rows can share a body, so
    // compare the expected text as well.
    EXPECT_EQ(text_of(c.read(c.body)), c.expected) << c.body;
  }
}

TEST(Args, ReadsInOrderAndStopsAtTheFirstFailure) {
  // All three reads would fail on this body: `text` is missing, `lang` is a number and `rate` is a
  // string. Only `text` is reported, because it comes first in the read_args call, not because of
  // any order in the body.
  auto result = answer_of("tts_speak", Json::parse(R"({"lang":7,"rate":"x"})"), [](CommandCall& call) {
    auto args = read_args(call, required<std::string>("text"), optional<std::string>("lang"),
                          with_default<double>("rate", 1.0));
    if (!args) return call.reject(args.error());
    call.resolve(nullptr);
  });
  EXPECT_EQ(
      text_of(result),
      "error: invalid args `text` for command `tts_speak`: command tts_speak missing required key text");

  // The key `other` is not asked for and is ignored. The absent `lang` gives an empty optional and
  // the absent `rate` its default of 1.0. The expected text lists the keys alphabetically, not in
  // the order they are written below.
  auto ok_result = answer_of("tts_speak", Json::parse(R"({"text":"hi","other":1})"), [](CommandCall& call) {
    auto args = read_args(call, required<std::string>("text"), optional<std::string>("lang"),
                          with_default<double>("rate", 1.0));
    if (!args) return call.reject(args.error());
    auto& [text, lang, rate] = *args;
    call.resolve(Json{{"text", text}, {"lang", lang.has_value()}, {"rate", rate}});
  });
  EXPECT_EQ(text_of(ok_result), R"({"lang":false,"rate":1.0,"text":"hi"})");
}

// Not handed to states().manage() in any test, so looking it up has to fail.
struct UnregisteredState {};

TEST(Args, StateComesBeforeArgumentsAndRawBodiesFailEveryRead) {
  // An unregistered state with a bad argument answers the state error.
  auto result = answer_of("pty_write", Json::parse(R"({"id":"x"})"), [](CommandCall& call) {
    // The type selects the state, while the string is only the field name quoted in the error.
    auto state = call.state<UnregisteredState>("state");
    if (!state) return call.reject(state.error());
    call.resolve(nullptr);
  });
  EXPECT_EQ(text_of(result), "error: state not managed for field `state` on command `pty_write`");

  // An optional read turns a missing key into none, but here there is no map to look in, so it
  // fails as well.
  auto raw = answer_of("cmd", std::vector<std::uint8_t>{1, 2}, [](CommandCall& call) {
    auto value = read_arg(call, optional<std::string>("k"));
    if (!value) return call.reject(value.error());
    call.resolve(nullptr);
  });
  EXPECT_EQ(
      text_of(raw),
      "error: invalid args `k` for command `cmd`: invalid type: bytes, expected a map of named arguments");

  // A command that reads no argument still runs on a raw body.
  auto no_args =
      answer_of("cmd", std::vector<std::uint8_t>{1}, [](CommandCall& call) { call.resolve(true); });
  EXPECT_EQ(text_of(no_args), "true");
}

TEST(Args, UnservedNameAndMissingWindow) {
  // Returning false leaves the answer to the framework, which reports the name as not found. For
  // `needs_window` the handler returns true and must answer by itself, which it does by passing on
  // the window error.
  auto app = HeadlessApp::create(AppConfig{.handler = [](CommandCall& call) {
    if (call.name() != "needs_window") return false;
    auto window = call.window();
    if (!window) call.reject(window.error());
    return true;
  }});
  // No window named `gone` exists in this app. The unserved name is still reported as not found,
  // so that answer does not depend on the window.
  CallOrigin nowhere{"orvik://localhost", true, true, "gone"};
  EXPECT_EQ(text_of(app->invoke("tavo_devtools", Json::object(), nowhere)),
            "error: Command tavo_devtools not found");
  EXPECT_EQ(text_of(app->invoke("needs_window", Json::object(), nowhere)),
            "error: command needs_window expected a window for key `window`, but the calling webview is not "
            "part of one");
}

// Counts the bytes of `data` written by calls whose reads all succeeded, so a command that runs on
// after a failed read leaves a trace.
struct Slot {
  std::uint64_t written = 0;
};

// Reads its parameters the way every command does: the calling window, then its managed state,
// then the page's arguments in order; the first failure is the answer and nothing after it runs.
void pty_write_like(CommandCall& call) {
  auto window = call.window();
  if (!window) return call.reject(window.error());
  // The state is only looked up here; its lock is taken after the arguments have been read, so a
  // bad argument leaves it untouched.
  auto slot = call.state<Slot>("slot");
  if (!slot) return call.reject(slot.error());
  // The arguments come back as a tuple in the order asked for, so index 1 below is `data`: for
  // "abc" the count grows by 3.
  auto args = read_args(call, required<std::uint32_t>("id"), required<std::string>("data"));
  if (!args) return call.reject(args.error());
  (*slot)->lock()->written += std::get<1>(*args).size();
  call.resolve("ran");
}

TEST(Args, ContextThenStateThenArgumentsAndTheFirstFailureAnswers) {
  struct Case {
    const char* name;
    const char* window;  // the label the call comes from; only "main" is a window here
    bool state_registered;
    std::optional<std::string> body;  // JSON text; none: raw bytes
    const char* expected;
  };
  // The early rows have several faults at once, and each answer names the fault that is read
  // first. Without a window, the missing state and the bad id go unmentioned; with the window
  // there, the state error hides both a bad id and a raw body. The last row is the only one that
  // runs, and its extra key does no harm.
  const Case cases[] = {
      {"no window, no state, bad arguments", "gone", false, R"({"id":"x"})",
       "error: command pty_write expected a window for key `window`, but the calling webview is not part "
       "of one"},
      {"no state, bad arguments", "main", false, R"({"id":"x"})",
       "error: state not managed for field `slot` on command `pty_write`"},
      {"no state, raw body", "main", false, std::nullopt,
       "error: state not managed for field `slot` on command `pty_write`"},
      {"raw body", "main", true, std::nullopt,
       "error: invalid args `id` for command `pty_write`: invalid type: bytes, expected a map of named "
       "arguments"},
      {"both arguments bad", "main", true, R"({"id":80.5,"data":5})",
       "error: invalid args `id` for command `pty_write`: invalid type: floating point `80.5`, expected u32"},
      {"second argument bad", "main", true, R"({"id":1,"data":null})",
       "error: invalid args `data` for command `pty_write`: invalid type: null, expected a string"},
      {"second argument missing", "main", true, R"({"id":1})",
       "error: invalid args `data` for command `pty_write`: command pty_write missing required key data"},
      {"all there", "main", true, R"({"id":1,"data":"abc","extra":[1]})", R"("ran")"},
  };
  for (const auto& c : cases) {
    // Each row gets a new app, so a state or window from one row cannot help the next.
    auto app = HeadlessApp::create(AppConfig{.handler = [](CommandCall& call) {
      pty_write_like(call);
      return true;
    }});
    WindowSettings main_window;
    main_window.label = "main";
    // The window is built for every row; the first row fails because its call comes from the label
    // `gone`.
    ASSERT_TRUE(app->build_window(main_window));
    if (c.state_registered) app->states().manage(Slot{});
    CallOrigin origin{"orvik://localhost", true, true, c.window};
    // The three raw bytes are not meant to be read: a row without a body fails before or at its
    // first argument.
    auto answer = c.body ? app->invoke("pty_write", Json::parse(*c.body), origin)
                         : app->invoke_raw("pty_write", {1, 2, 3}, origin);
    EXPECT_EQ(text_of(answer), c.expected) << c.name;
    // Rows that do not register the state have nothing to count, so they skip this check.
    if (auto slot = app->states().get<Slot>()) {
      // `expected` is a C string, so it is wrapped in a string_view to compare characters and not
      // pointers. Only the row that answers "ran" may have written, and it writes the 3 bytes of
      // "abc".
      EXPECT_EQ(slot->lock()->written, std::string_view(c.expected) == R"("ran")" ? 3u : 0u)
          << c.name << ": the command ran past a failed read";
    }
  }
}

}  // namespace
}  // namespace orvik::framework
