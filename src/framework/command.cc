/*
 * Carries the outcome of a command back to its caller at most once. Copies of a Responder point to
 * one Shared, whose atomic flag decides which resolve or reject gets through to the deliver
 * function. A CommandCall bundles the call's data with such a Responder and passes its answers on
 * to it.
 */
#include "framework/command.h"

#include <atomic>

namespace orvik::framework {

struct Responder::Shared {
  Deliver deliver;
  std::atomic<bool> answered{false};

  // The exchange returns the old flag, so of two threads racing here just one reads false and may
  // deliver.
  bool claim() { return !answered.exchange(true); }

  // Runs when the last copy of the Responder goes. An empty deliver is skipped, since calling it
  // would throw out of a destructor.
  ~Shared() {
    if (!answered && deliver) deliver(std::unexpected(std::string("command was dropped without an answer")));
  }
};

Responder::Responder(Deliver deliver) : shared_(std::make_shared<Shared>()) {
  shared_->deliver = std::move(deliver);
}

void Responder::resolve(Json value) const {
  // A default-constructed Responder has no Shared, so its answers go nowhere.
  if (shared_ && shared_->claim()) shared_->deliver(Answer(std::move(value)));
}

void Responder::resolve(JsonText text) const {
  if (shared_ && shared_->claim()) shared_->deliver(Answer(std::move(text)));
}

void Responder::reject(std::string error) const {
  if (shared_ && shared_->claim()) shared_->deliver(std::unexpected(std::move(error)));
}

bool Responder::answered() const { return shared_ && shared_->answered; }

CommandCall::CommandCall(std::string name, CommandBody body, WindowHandle window, AppHandle app,
                         CallOrigin origin, Responder responder)
    : name_(std::move(name)),
      body_(std::move(body)),
      window_(std::move(window)),
      app_(std::move(app)),
      origin_(std::move(origin)),
      responder_(std::move(responder)) {}

Result<WindowHandle> CommandCall::window() const {
  if (window_) return window_;
  return fail("command " + name_ +
              " expected a window for key `window`, but the calling webview is not part of one");
}

std::string CommandCall::state_not_managed(std::string_view key) const {
  return "state not managed for field `" + std::string(key) + "` on command `" + name_ + "`";
}

namespace {

// Both answer overloads end here; the type of the value picks the matching resolve.
template <class Value>
void answer_with(const Responder& responder, Result<Value> result) {
  if (result) {
    responder.resolve(std::move(*result));
  } else {
    responder.reject(std::move(result.error()));
  }
}

}  // namespace

void Responder::answer(Result<Json> result) const { answer_with(*this, std::move(result)); }
void Responder::answer(Result<JsonText> result) const { answer_with(*this, std::move(result)); }

void CommandCall::answer(Result<Json> result) const { responder_.answer(std::move(result)); }
void CommandCall::answer(Result<JsonText> result) const { responder_.answer(std::move(result)); }

std::string command_not_found(std::string_view name) { return "Command " + std::string(name) + " not found"; }

}  // namespace orvik::framework
