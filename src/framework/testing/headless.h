// A headless backend for command tests: windows that record every operation and can be told
// to fail any of them, and an app that delivers calls the way a page would.
//
// Operations run inline on the calling thread, one at a time. The main thread is the thread
// that made the app.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "framework/app.h"
#include "framework/app_config.h"
#include "framework/command.h"
#include "framework/permission.h"

namespace orvik::framework::testing {

class HeadlessApp;

class HeadlessWindow : public Window {
 public:
  HeadlessWindow(HeadlessApp& app, WindowSettings settings);

  const std::string& label() const override { return settings_.label; }
  const WindowSettings& settings() const { return settings_; }

  Status show() override;
  Status hide() override;
  Status close() override;
  Status focus() override;
  Status set_fullscreen(bool on) override;
  Status maximize() override;
  Status unmaximize() override;
  Status minimize() override;
  Status set_size(LogicalSize inner) override;
  Status center() override;
  Status set_always_on_top(bool on) override;
  Status set_decorations(bool on) override;
  Result<std::string> current_url() override;
  Status navigate(const std::string& url) override;
  Status clear_browsing_data() override;
  Status load_html(const std::string& html) override;
  Status on_load_failed(std::function<void(const LoadFailure&)> handler) override;
  Status on_focus_changed(std::function<void(bool)> handler) override;

  // Every operation so far, e.g. "show", "set_size 1280x800", "navigate https://x/",
  // "set_fullscreen false".
  std::vector<std::string> operations() const;
  void clear_operations();
  // Makes every later call of `operation` (its first word) fail with `error`.
  void fail_operation(const std::string& operation, const std::string& error);

  // What the page state now is.
  struct State {
    bool visible = false, maximized = false, fullscreen = false, minimized = false;
    bool always_on_top = false, decorations = true, closed = false, focused = false;
    LogicalSize size;
    std::string url;   // what current_url answers
    std::string html;  // the last HTML string shown
  };
  State state() const;
  void set_url(std::string url);

  // Plays the web view's signals on the calling thread.
  void simulate_load_failure(const LoadFailure& failure);
  void simulate_focus(bool focused);

 private:
  Status record(const std::string& operation, const std::string& detail = {});

  HeadlessApp& app_;
  const WindowSettings settings_;
  mutable std::mutex mutex_;
  State state_;
  std::vector<std::string> operations_;
  std::map<std::string, std::string> failures_;
  std::vector<std::function<void(const LoadFailure&)>> load_failed_;
  std::vector<std::function<void(bool)>> focus_changed_;
};

class HeadlessApp : public App, public std::enable_shared_from_this<HeadlessApp> {
 public:
  // The app of a test; `config.setup` is not run (call run_setup).
  static std::shared_ptr<HeadlessApp> create(AppConfig config = {});

  const AppInfo& info() const override { return config_.info; }
  Result<WindowHandle> build_window(WindowSettings settings) override;
  WindowHandle find_window(std::string_view label) override;
  Status emit_text(const std::string& event, std::string payload_json) override;
  // Records the event like emit_text; `delivered` runs inline unless receipts are held.
  Status emit_text_with_receipt(const std::string& event, std::string payload_json,
                                std::function<void()> delivered) override;
  Status run_on_main(std::function<void()> fn) override;
  bool on_main_thread() const override;
  void exit(int code) override;

  Status run_setup();

  // Delivers a call as a page in `window_label` on `origin` would make it: the permission
  // check, then the handler (or "Command {} not found"); waits up to `timeout_s` for the
  // answer of an async command. An answer the command wrote as text is read back to its value.
  Result<Json> invoke(const std::string& name, Json body, const CallOrigin& origin, double timeout_s = 30);
  // The same from the window labelled "main" on local content, with no permission check.
  Result<Json> invoke(const std::string& name, Json body = Json::object());
  // The same with a body of raw bytes.
  Result<Json> invoke_raw(const std::string& name, std::vector<std::uint8_t> body, const CallOrigin& origin);
  // The same as invoke from "main", answering the JSON text the page is sent: to_json_text of a
  // value, or the command's own text as it wrote it.
  Result<std::string> invoke_text(const std::string& name, Json body = Json::object());

  std::shared_ptr<HeadlessWindow> window(std::string_view label);
  // Every event sent so far, with its payload parsed, and with its payload's text as written.
  std::vector<std::pair<std::string, Json>> emitted() const;
  std::vector<std::pair<std::string, std::string>> emitted_texts() const;
  std::optional<int> exit_code() const;
  // Makes every later build_window fail with `error`.
  void fail_builds(const std::string& error);
  // Makes every later emit fail with `error` (the event is not sent).
  void fail_emits(const std::string& error);
  // Keeps the receipts of later events, as a page that has not yet handled them would, until
  // release_receipts runs them all, in the order the events were sent.
  void hold_receipts();
  void release_receipts();
  std::size_t held_receipts() const;
  // Makes run_on_main fail (the loop is gone).
  void stop_loop();

 private:
  explicit HeadlessApp(AppConfig config);
  Result<Answer> deliver(const std::string& name, CommandBody body, const CallOrigin& origin, bool check,
                         double timeout_s);

  AppConfig config_;
  const std::thread::id main_thread_;
  mutable std::recursive_mutex mutex_;
  std::vector<std::shared_ptr<HeadlessWindow>> windows_;
  std::vector<std::pair<std::string, std::string>> emitted_;
  std::optional<int> exit_code_;
  std::optional<std::string> build_failure_;
  std::optional<std::string> emit_failure_;
  bool holding_receipts_ = false;
  std::vector<std::function<void()>> held_receipts_;
  bool loop_stopped_ = false;
};

// A Responder for a call that a test makes itself: `deliver` gets the answer as a value, a
// command's own text read back to its value as invoke does.
Responder value_responder(std::function<void(Result<Json> answer)> deliver);

}  // namespace orvik::framework::testing
