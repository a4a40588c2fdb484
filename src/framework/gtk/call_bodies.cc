/*
 * Pairs the header of a large call with its POST body by token. Whichever half comes first waits
 * in entries_ under a timer; the second half takes the entry out and join checks origin and
 * length, answers the request and hands the text on. A half whose timer fires first goes through
 * expire instead. Tokens leaving by either path are spent, so a repeat is refused while it is
 * remembered.
 */
#include "framework/gtk/call_bodies.h"

#include <libsoup/soup.h>

#include <string_view>
#include <utility>

#include "framework/gtk/asset_scheme.h"

namespace orvik::framework::gtk {
namespace {

// Tokens remembered as spent; older ones are refused only after the wait.
constexpr std::size_t max_spent = 1024;

void refuse(WebKitURISchemeRequest* request) { respond(request, 403, "Forbidden", "text/plain", "", true); }

// Refuses a body that was held, unread, and lets it go.
void refuse_held(WebKitURISchemeRequest* request) {
  refuse(request);
  g_object_unref(request);
}

std::string origin_of(WebKitURISchemeRequest* request) {
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const char* origin = headers ? soup_message_headers_get_one(headers, "Origin") : nullptr;
  return origin ? origin : "";
}

bool is_post(WebKitURISchemeRequest* request) {
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  return method && std::string_view(method) == "POST";
}

// How many UTF-16 code units the UTF-8 `text` holds: one per character, two for one past U+FFFF.
std::size_t utf16_length(std::string_view text) {
  // Continuation bytes add nothing, other bytes add one, and a lead byte from 0xf0 up adds one
  // more. An "é" of two bytes counts 1; an emoji of four bytes counts 2.
  std::size_t units = 0;
  for (unsigned char byte : text) units += ((byte & 0xc0) != 0x80) + (byte >= 0xf0);
  return units;
}

// The body of `request` when it holds exactly `length` UTF-16 code units (the relay hands the
// engine its text, which it sends as UTF-8). A code unit takes at most three bytes; one byte more
// is asked for, so a longer body is seen.
std::optional<std::string> read_body(WebKitURISchemeRequest* request, std::size_t length) {
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  if (stream == nullptr) return length == 0 ? std::optional<std::string>("") : std::nullopt;
  std::string body;
  bool failed = false;
  // For a length of 5 the room is 16 bytes, while five units need at most 15, so a full buffer
  // means the body is too long. The bound checked in expect keeps the product from overflowing.
  const std::size_t room = 3 * length + 1;
  // The count returned by the lambda becomes the string's size, so the buffer need not be zeroed
  // first.
  body.resize_and_overwrite(room, [&](char* data, std::size_t size) {
    gsize read = 0;
    failed = !g_input_stream_read_all(stream, data, size, &read, nullptr, nullptr);
    return read;
  });
  g_object_unref(stream);
  if (failed || body.size() == room || utf16_length(body) != length) return std::nullopt;
  return body;
}

}  // namespace

// Holds its own copy of the token, because the caller's string may be gone when the timer fires.
struct CallBodies::Timeout {
  CallBodies* self;
  std::string token;
};

CallBodies::~CallBodies() { clear(); }

Status CallBodies::expect(const std::string& token, const std::string& origin, std::size_t length,
                          Join join) {
  auto it = entries_.find(token);
  const bool body_waiting = it != entries_.end() && it->second.request && !it->second.header;
  // A second header for a token whose header still waits is refused too, and the first one stays.
  if (spent_.contains(token) || (it != entries_.end() && !body_waiting)) {
    return fail(std::string("the call's token was used before"));
  }
  // A waiting body already has its place, so the count matters only for a new entry. Comparing
  // with what is left of the limit avoids a sum that could overflow.
  if ((!body_waiting && entries_.size() >= max_pending) || length > max_pending_length - header_length_) {
    if (body_waiting) refuse_held(take(token).request);
    spend(token);
    return fail(std::string("too many calls with large arguments are waiting for them"));
  }
  if (body_waiting) {
    // The header is set after take, which would otherwise subtract a length that was never added
    // to header_length_.
    Entry entry = take(token);
    entry.header = Header{origin, length, std::move(join)};
    this->join(token, std::move(entry));
    return ok();
  }
  Entry& entry = entries_[token];
  entry.header = Header{origin, length, std::move(join)};
  header_length_ += length;
  entry.timer = start_timer(token);
  return ok();
}

void CallBodies::forget(const std::string& token) {
  if (auto it = entries_.find(token); it != entries_.end() && !it->second.header)
    refuse_held(take(token).request);
  spend(token);
}

void CallBodies::receive(WebKitURISchemeRequest* request, const std::string& token) {
  auto it = entries_.find(token);
  if (!is_post(request) || spent_.contains(token) || (it != entries_.end() && it->second.request) ||
      (it == entries_.end() && entries_.size() >= max_pending)) {
    refuse(request);
    return;
  }
  // The request is kept past this callback, so it needs a reference; join or refuse_held drops it.
  g_object_ref(request);
  if (it != entries_.end()) {
    Entry entry = take(token);
    entry.request = request;
    join(token, std::move(entry));
    return;
  }
  // The body came first: it waits, unread, for its header.
  Entry& entry = entries_[token];
  entry.request = request;
  entry.timer = start_timer(token);
}

// The timer holds a bare pointer to this object. That works because take stops the timer of each
// entry it removes, and the destructor takes them all.
guint CallBodies::start_timer(const std::string& token) {
  return g_timeout_add_full(
      G_PRIORITY_DEFAULT, static_cast<guint>(std::chrono::milliseconds(wait).count()),
      [](gpointer data) {
        auto* timeout = static_cast<Timeout*>(data);
        timeout->self->expire(timeout->token);
        return G_SOURCE_REMOVE;
      },
      new Timeout{this, token}, [](gpointer data) { delete static_cast<Timeout*>(data); });
}

// Needs an entry with both halves, already taken out of entries_.
void CallBodies::join(const std::string& token, Entry entry) {
  spend(token);
  Header& header = *entry.header;
  std::expected<std::string, BodyFault> body = std::unexpected(BodyFault::foreign);
  if (origin_of(entry.request) == header.origin) {
    if (auto read = read_body(entry.request, header.length)) {
      body = std::move(*read);
    } else {
      body = std::unexpected(BodyFault::broken);
    }
  }
  if (body) {
    respond(entry.request, 200, "OK", "text/plain", "", true);
    g_object_unref(entry.request);
  } else {
    refuse_held(entry.request);
  }
  // Comes last: the callback may run a whole command, and by now the request is answered and no
  // member is touched afterwards.
  header.join(std::move(body));
}

void CallBodies::expire(const std::string& token) {
  auto it = entries_.find(token);
  if (it == entries_.end()) return;
  // With the id cleared, take does not remove the source; the callback's return value ends it.
  it->second.timer = 0;  // it is the timer that runs now
  Entry entry = take(token);
  spend(token);
  if (entry.request) refuse_held(entry.request);
  if (entry.header) entry.header->join(std::unexpected(BodyFault::late));
}

// The token must be in entries_, as an empty node has no mapped value. The length of a waiting
// header is given back to the limit here.
CallBodies::Entry CallBodies::take(const std::string& token) {
  auto node = entries_.extract(token);
  Entry entry = std::move(node.mapped());
  if (entry.timer) g_source_remove(entry.timer);
  entry.timer = 0;
  if (entry.header) header_length_ -= entry.header->length;
  return entry;
}

void CallBodies::spend(const std::string& token) {
  // A token enters the queue once, so the queue and the set hold the same tokens and the oldest
  // leaves both together.
  if (!spent_.insert(token).second) return;
  spent_order_.push_back(token);
  if (spent_order_.size() > max_spent) {
    spent_.erase(spent_order_.front());
    spent_order_.pop_front();
  }
}

// Waiting bodies are refused, but join callbacks are destroyed without being called. The first
// entry is looked up anew each round because take has removed the previous one.
void CallBodies::clear() {
  while (!entries_.empty()) {
    Entry entry = take(entries_.begin()->first);
    if (entry.request) refuse_held(entry.request);
  }
}

}  // namespace orvik::framework::gtk
