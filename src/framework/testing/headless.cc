/*
 * Plays the part of windows and an app in memory, so tests can drive commands and then read back
 * what happened. A window operation first goes through record, which logs it and decides whether
 * it fails, and then changes the in-memory state under the window's mutex. A call enters by one of
 * the invoke functions, passes through deliver to the configured handler, and comes back through a
 * promise the caller waits on. Failures are set up beforehand by the fail_ functions and stop_loop
 * and stay in force. Callbacks handed in by the code under test run with the mutexes here
 * released.
 */
#include "framework/testing/headless.h"

#include <fmt/format.h>

#include <chrono>
#include <future>

namespace orvik::framework::testing {

HeadlessWindow::HeadlessWindow(HeadlessApp& app, WindowSettings settings)
    : app_(app), settings_(std::move(settings)) {
  state_.visible = settings_.visible;
  state_.maximized = settings_.maximized;
  state_.always_on_top = settings_.always_on_top;
  state_.decorations = settings_.decorations;
  state_.size = settings_.inner_size;
  state_.focused = settings_.focused;
  state_.url = settings_.page.kind == WindowPage::Kind::external
                   ? settings_.page.target
                   : "orvik://localhost/" + settings_.page.target;
}

// The operation is logged before anything can refuse it, so failed attempts and calls on a closed
// window show up in operations() too. A failure set by fail_operation is looked up before the
// closed check, so its text wins on a closed window.
Status HeadlessWindow::record(const std::string& operation, const std::string& detail) {
  std::lock_guard lock(mutex_);
  operations_.push_back(detail.empty() ? operation : operation + " " + detail);
  if (auto it = failures_.find(operation); it != failures_.end()) return fail(it->second);
  if (state_.closed) return fail("window " + settings_.label + " is closed");
  return ok();
}

// Logs the call, then applies `effect` only if record succeeded. The lock is taken a second time
// because record has already released its own, and the mutex is not recursive, so record must not
// be called with it held. `effect` may hold several statements split by semicolons, but a bare
// comma would split the macro's arguments. The closing semicolon comes from the place of use.
#define ORVIK_HEADLESS_OP(call, detail, effect)    \
  if (auto s = record(call, detail); !s) return s; \
  {                                                \
    std::lock_guard lock(mutex_);                  \
    effect;                                        \
  }                                                \
  return ok()

Status HeadlessWindow::show() { ORVIK_HEADLESS_OP("show", "", state_.visible = true); }
Status HeadlessWindow::hide() { ORVIK_HEADLESS_OP("hide", "", state_.visible = false); }
// Once closed, the window refuses later operations, a second close included, yet its state and log
// stay readable.
Status HeadlessWindow::close() {
  ORVIK_HEADLESS_OP("close", "", state_.closed = true; state_.visible = false);
}
Status HeadlessWindow::focus() { ORVIK_HEADLESS_OP("focus", "", state_.focused = true); }
Status HeadlessWindow::set_fullscreen(bool on) {
  ORVIK_HEADLESS_OP("set_fullscreen", on ? "true" : "false", state_.fullscreen = on);
}
Status HeadlessWindow::maximize() { ORVIK_HEADLESS_OP("maximize", "", state_.maximized = true); }
Status HeadlessWindow::unmaximize() { ORVIK_HEADLESS_OP("unmaximize", "", state_.maximized = false); }
Status HeadlessWindow::minimize() { ORVIK_HEADLESS_OP("minimize", "", state_.minimized = true); }
Status HeadlessWindow::set_size(LogicalSize inner) {
  ORVIK_HEADLESS_OP("set_size", fmt::format("{}x{}", inner.width, inner.height), state_.size = inner);
}
// State has no position, so centring leaves only its log entry.
Status HeadlessWindow::center() { ORVIK_HEADLESS_OP("center", "", (void)0); }
Status HeadlessWindow::set_always_on_top(bool on) {
  ORVIK_HEADLESS_OP("set_always_on_top", on ? "true" : "false", state_.always_on_top = on);
}
Status HeadlessWindow::set_decorations(bool on) {
  ORVIK_HEADLESS_OP("set_decorations", on ? "true" : "false", state_.decorations = on);
}
Status HeadlessWindow::navigate(const std::string& url) {
  ORVIK_HEADLESS_OP("navigate", url, state_.url = url);
}
Status HeadlessWindow::clear_browsing_data() { ORVIK_HEADLESS_OP("clear_browsing_data", "", (void)0); }
// The HTML is left out of the log entry, which reads just `load_html`; the text itself is found in
// state().html.
Status HeadlessWindow::load_html(const std::string& html) {
  ORVIK_HEADLESS_OP("load_html", "", state_.html = html; state_.url = "about:blank");
}

#undef ORVIK_HEADLESS_OP

Result<std::string> HeadlessWindow::current_url() {
  if (auto s = record("current_url"); !s) return fail(s.error());
  std::lock_guard lock(mutex_);
  return state_.url;
}

// Handlers add up rather than replace one another, and run in the order they were registered.
Status HeadlessWindow::on_load_failed(std::function<void(const LoadFailure&)> handler) {
  if (auto s = record("on_load_failed"); !s) return s;
  std::lock_guard lock(mutex_);
  load_failed_.push_back(std::move(handler));
  return ok();
}

Status HeadlessWindow::on_focus_changed(std::function<void(bool)> handler) {
  if (auto s = record("on_focus_changed"); !s) return s;
  std::lock_guard lock(mutex_);
  focus_changed_.push_back(std::move(handler));
  return ok();
}

std::vector<std::string> HeadlessWindow::operations() const {
  std::lock_guard lock(mutex_);
  return operations_;
}

void HeadlessWindow::clear_operations() {
  std::lock_guard lock(mutex_);
  operations_.clear();
}

// The key must be the bare operation name: `set_size` matches, `set_size 1280x800` never does,
// because record looks up the name without its detail. A second call for the same operation
// replaces the error.
void HeadlessWindow::fail_operation(const std::string& operation, const std::string& error) {
  std::lock_guard lock(mutex_);
  failures_[operation] = error;
}

HeadlessWindow::State HeadlessWindow::state() const {
  std::lock_guard lock(mutex_);
  return state_;
}

// Bypasses record, so it leaves no log entry and works on a closed window as well.
void HeadlessWindow::set_url(std::string url) {
  std::lock_guard lock(mutex_);
  state_.url = std::move(url);
}

void HeadlessWindow::simulate_load_failure(const LoadFailure& failure) {
  // The handlers are copied out and called without the lock, since a handler may well call
  // navigate or load_html on this window, which would deadlock on the held mutex. One registered
  // during the run waits for the next failure.
  std::vector<std::function<void(const LoadFailure&)>> handlers;
  {
    std::lock_guard lock(mutex_);
    handlers = load_failed_;
  }
  for (auto& h : handlers) h(failure);
}

// The state changes before the handlers run, so a handler that reads state() sees the new focus.
void HeadlessWindow::simulate_focus(bool focused) {
  std::vector<std::function<void(bool)>> handlers;
  {
    std::lock_guard lock(mutex_);
    state_.focused = focused;
    handlers = focus_changed_;
  }
  for (auto& h : handlers) h(focused);
}

std::shared_ptr<HeadlessApp> HeadlessApp::create(AppConfig config) {
  // make_shared cannot reach the private constructor. The app has to be owned by a shared_ptr,
  // because run_setup and deliver call shared_from_this.
  return std::shared_ptr<HeadlessApp>(new HeadlessApp(std::move(config)));
}

HeadlessApp::HeadlessApp(AppConfig config)
    : config_(std::move(config)), main_thread_(std::this_thread::get_id()) {}

Status HeadlessApp::run_setup() {
  if (!config_.setup) return ok();
  return config_.setup(shared_from_this());
}

Result<WindowHandle> HeadlessApp::build_window(WindowSettings settings) {
  std::lock_guard lock(mutex_);
  if (build_failure_) return fail(*build_failure_);
  for (const auto& w : windows_) {
    // Closed windows stay in the list but do not reserve their label, so it can be used again.
    // state() takes the window's mutex while the app's is held; keep to that order, app first.
    if (w->label() == settings.label && !w->state().closed)
      return fail("a window with the label `" + settings.label + "` already exists");
  }
  auto window = std::make_shared<HeadlessWindow>(*this, std::move(settings));
  windows_.push_back(window);
  return WindowHandle(window);
}

WindowHandle HeadlessApp::find_window(std::string_view label) { return window(label); }

std::shared_ptr<HeadlessWindow> HeadlessApp::window(std::string_view label) {
  std::lock_guard lock(mutex_);
  for (const auto& w : windows_) {
    if (w->label() == label && !w->state().closed) return w;
  }
  return nullptr;
}

Status HeadlessApp::emit_text(const std::string& event, std::string payload_json) {
  std::lock_guard lock(mutex_);
  if (emit_failure_) return fail(*emit_failure_);
  emitted_.emplace_back(event, std::move(payload_json));
  return ok();
}

// `delivered` is run or kept on each path, even when the emit fails, so a sender waiting for the
// receipt is not left hanging. The lock is released before it runs, so other threads can use the
// app meanwhile.
Status HeadlessApp::emit_text_with_receipt(const std::string& event, std::string payload_json,
                                           std::function<void()> delivered) {
  std::unique_lock lock(mutex_);
  if (emit_failure_) {
    lock.unlock();
    delivered();
    return fail(*emit_failure_);
  }
  emitted_.emplace_back(event, std::move(payload_json));
  if (holding_receipts_) {
    held_receipts_.push_back(std::move(delivered));
    return ok();
  }
  lock.unlock();
  delivered();
  return ok();
}

void HeadlessApp::hold_receipts() {
  std::lock_guard lock(mutex_);
  holding_receipts_ = true;
}

// Holding ends before the receipts run, so an event sent from inside one gets its own receipt at
// once. Swapping the list out lets them run without the lock.
void HeadlessApp::release_receipts() {
  std::vector<std::function<void()>> held;
  {
    std::lock_guard lock(mutex_);
    holding_receipts_ = false;
    held.swap(held_receipts_);
  }
  for (auto& delivered : held) delivered();
}

std::size_t HeadlessApp::held_receipts() const {
  std::lock_guard lock(mutex_);
  return held_receipts_.size();
}

// `fn` has finished by the time this returns, and it runs on the caller's thread, so
// on_main_thread() inside it answers for that thread.
Status HeadlessApp::run_on_main(std::function<void()> fn) {
  std::unique_lock lock(mutex_);
  if (loop_stopped_) return fail("the event loop is gone");
  lock.unlock();
  fn();
  return ok();
}

bool HeadlessApp::on_main_thread() const { return std::this_thread::get_id() == main_thread_; }

void HeadlessApp::exit(int code) {
  std::lock_guard lock(mutex_);
  // The first code wins: exit(3) followed by exit(0) leaves 3. The process itself goes on.
  if (!exit_code_) exit_code_ = code;
}

namespace {

const CallOrigin main_local_origin{"orvik://localhost", true, true, "main"};

// Brings both forms of answer to a value: a Json is moved out as it is, a JsonText is parsed. Text
// that does not parse becomes an error marked `test:`, so it can be told from a command's own
// refusal.
Result<Json> value_of(Result<Answer> answer) {
  if (!answer) return fail(std::move(answer.error()));
  if (auto* value = std::get_if<Json>(&*answer)) return std::move(*value);
  Json value = parse_json_text(std::get<JsonText>(*answer).text());
  if (value.is_discarded()) return fail("test: the answer's text is not one JSON value");
  return value;
}

}  // namespace

Responder value_responder(std::function<void(Result<Json> answer)> deliver) {
  return Responder(
      [deliver = std::move(deliver)](Result<Answer> answer) { deliver(value_of(std::move(answer))); });
}

Result<Json> HeadlessApp::invoke(const std::string& name, Json body, const CallOrigin& origin,
                                 double timeout_s) {
  return value_of(deliver(name, std::move(body), origin, true, timeout_s));
}

Result<Json> HeadlessApp::invoke(const std::string& name, Json body) {
  return value_of(deliver(name, std::move(body), main_local_origin, false, 30));
}

Result<Json> HeadlessApp::invoke_raw(const std::string& name, std::vector<std::uint8_t> body,
                                     const CallOrigin& origin) {
  return value_of(deliver(name, std::move(body), origin, true, 30));
}

// Text a command wrote itself comes back untouched, so a test can check its exact spelling, which
// parsing in invoke would lose.
Result<std::string> HeadlessApp::invoke_text(const std::string& name, Json body) {
  auto answer = deliver(name, std::move(body), main_local_origin, false, 30);
  if (!answer) return fail(std::move(answer.error()));
  if (auto* text = std::get_if<JsonText>(&*answer)) return std::move(*text).text();
  return to_json_text(std::get<Json>(*answer));
}

Result<Answer> HeadlessApp::deliver(const std::string& name, CommandBody body, const CallOrigin& origin,
                                    bool check, double timeout_s) {
  if (check && config_.permission) {
    // A refusal returns here, before a call is made, so the handler never sees it. With no
    // permission hook configured, the call goes straight on.
    if (auto allowed = config_.permission(origin, name); !allowed) return fail(allowed.error());
  }
  // The promise is shared with the responder's callback, so an answer arriving after the time-out
  // still has a live promise to write to.
  auto answer = std::make_shared<std::promise<Result<Answer>>>();
  auto future = answer->get_future();
  Responder responder([answer](Result<Answer> result) { answer->set_value(std::move(result)); });
  CommandCall call(name, std::move(body), window(origin.window_label), shared_from_this(), origin, responder);
  bool handled = config_.handler && config_.handler(call);
  // A handler that returns false has not taken the call, so the answer is given here and the wait
  // below ends at once.
  if (!handled) responder.reject(command_not_found(name));
  responder = Responder();
  if (future.wait_for(std::chrono::duration<double>(timeout_s)) != std::future_status::ready)
    return fail("test: no answer within the time-out");
  return future.get();
}

std::vector<std::pair<std::string, Json>> HeadlessApp::emitted() const {
  std::lock_guard lock(mutex_);
  std::vector<std::pair<std::string, Json>> events;
  // Payloads are kept as text and parsed anew on each read; emitted_texts gives them as written.
  for (const auto& [event, text] : emitted_) events.emplace_back(event, Json::parse(text));
  return events;
}

std::vector<std::pair<std::string, std::string>> HeadlessApp::emitted_texts() const {
  std::lock_guard lock(mutex_);
  return emitted_;
}

std::optional<int> HeadlessApp::exit_code() const {
  std::lock_guard lock(mutex_);
  return exit_code_;
}

void HeadlessApp::fail_builds(const std::string& error) {
  // build_window looks at this before the label check, so a duplicate label also gets this error,
  // and no window is added.
  std::lock_guard lock(mutex_);
  build_failure_ = error;
}

void HeadlessApp::fail_emits(const std::string& error) {
  std::lock_guard lock(mutex_);
  emit_failure_ = error;
}

void HeadlessApp::stop_loop() {
  std::lock_guard lock(mutex_);
  loop_stopped_ = true;
}

}  // namespace orvik::framework::testing
