// A page's call of a native command, and the one answer it gets.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "framework/app.h"
#include "framework/permission.h"
#include "framework/status.h"
#include "util/json.h"

namespace orvik::framework {

// What a call resolves with: a value, or the text of one that its command wrote itself (an answer
// of megabytes, written without building a Json first). The page gets the same text either way.
using Answer = std::variant<Json, JsonText>;

// Delivers exactly one answer to the page's pending call, from any thread. Copies share the
// answer: the first resolve or reject wins and the rest are ignored. A call dropped without an
// answer is rejected, so no page promise waits forever.
class Responder {
 public:
  using Deliver = std::function<void(Result<Answer> answer)>;

  Responder() = default;
  explicit Responder(Deliver deliver);

  void resolve(Json value) const;
  void resolve(JsonText text) const;
  void reject(std::string error) const;
  // Resolves with the value or rejects with the error.
  void answer(Result<Json> result) const;
  void answer(Result<JsonText> result) const;
  bool answered() const;

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

// The body of a call: normally a JSON object of named arguments; raw bytes are possible.
using CommandBody = std::variant<Json, std::vector<std::uint8_t>>;

class CommandCall {
 public:
  CommandCall(std::string name, CommandBody body, WindowHandle window, AppHandle app, CallOrigin origin,
              Responder responder);

  const std::string& name() const { return name_; }
  // Where the call came from, as the framework stamped it (never what the page claims).
  const CallOrigin& origin() const { return origin_; }
  const CommandBody& body() const { return body_; }
  const AppHandle& app() const { return app_; }

  // The window whose page made the call; the not-a-window error when it has none.
  Result<WindowHandle> window() const;

  // The managed state of type T; the state-not-managed error naming `key` when none is
  // registered.
  template <class T>
  Result<std::shared_ptr<Managed<T>>> state(std::string_view key) const {
    if (auto s = app_->states().get<T>()) return s;
    return fail(state_not_managed(key));
  }

  void resolve(Json value) const { responder_.resolve(std::move(value)); }
  void resolve(JsonText text) const { responder_.resolve(std::move(text)); }
  void reject(std::string error) const { responder_.reject(std::move(error)); }
  // Answers with the value or the error.
  void answer(Result<Json> result) const;
  void answer(Result<JsonText> result) const;
  const Responder& responder() const { return responder_; }

 private:
  std::string state_not_managed(std::string_view key) const;

  std::string name_;
  CommandBody body_;
  WindowHandle window_;
  AppHandle app_;
  CallOrigin origin_;
  Responder responder_;
};

// The command handler of the application: returns false when it does not serve the name (the
// call is then still unanswered and the framework refuses it as not found).
using CommandHandler = std::function<bool(CommandCall& call)>;

// The framework's refusal of a name that nobody serves: "Command {} not found".
std::string command_not_found(std::string_view name);

}  // namespace orvik::framework
