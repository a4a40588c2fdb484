// The second half of a large call: its arguments' text, which the relay sends as the body of a
// POST to the app's calls scheme while the header (with the same one-time token)
// travels by script message. Reading a body from a request costs about half of what reading the
// same text from a script message does.
//
// One window's halves meet here by token, in either order. A header is only kept once its key
// and permission passed; a body is read only when its header is there, came from the header's
// stamped origin and has the announced length. A token serves once; a half whose twin has not
// come within `wait` is dropped (a body is then answered 403, unread). The halves waiting are
// bounded in count and announced length. Main thread only.
#pragma once

#include <webkit2/webkit2.h>

#include <chrono>
#include <cstddef>
#include <deque>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "framework/status.h"

namespace orvik::framework::gtk {

// Why a call's body did not join its header.
enum class BodyFault { late, foreign, broken };

class CallBodies {
 public:
  static constexpr std::size_t max_pending = 32;  // halves waiting for their twin
  // Announced lengths of waiting headers, in UTF-16 code units (a body holds up to three bytes each).
  // Room for one call well past any the page makes (a window title of 64 MiB still reaches the
  // window layer, which cuts it).
  static constexpr std::size_t max_pending_length = 256 << 20;
  static constexpr std::chrono::seconds wait{10};

  // Gets the body's text, or why it did not come.
  using Join = std::function<void(std::expected<std::string, BodyFault> body)>;

  CallBodies() = default;
  CallBodies(const CallBodies&) = delete;
  CallBodies& operator=(const CallBodies&) = delete;
  ~CallBodies();

  // A checked header whose body of `length` UTF-16 code units must come from `origin`. Refused (and `join`
  // dropped) past the bounds or for a token seen before; the token is spent then.
  Status expect(const std::string& token, const std::string& origin, std::size_t length, Join join);
  // A header that was refused: its body, if one comes or came, is refused at once, unread.
  void forget(const std::string& token);
  // A request to the calls scheme that carries `token`.
  void receive(WebKitURISchemeRequest* request, const std::string& token);

  // Halves waiting for their twin.
  std::size_t pending() const { return entries_.size(); }
  // Drops every waiting half unanswered (the window is gone).
  void clear();

 private:
  struct Header {
    std::string origin;
    std::size_t length;
    Join join;
  };
  struct Entry {
    std::optional<Header> header;
    WebKitURISchemeRequest* request = nullptr;  // a body that came first, unread
    guint timer = 0;
  };
  struct Timeout;

  guint start_timer(const std::string& token);
  void join(const std::string& token, Entry entry);
  void expire(const std::string& token);
  void spend(const std::string& token);
  // Takes the entry of `token` out, its timer stopped.
  Entry take(const std::string& token);

  std::unordered_map<std::string, Entry> entries_;
  std::size_t header_length_ = 0;
  // Tokens that served or were refused, so a late body is refused at once.
  std::deque<std::string> spent_order_;
  std::unordered_set<std::string> spent_;
};

}  // namespace orvik::framework::gtk
