#include "framework/gtk/page_scripts.h"

#include <fmt/format.h>

#include <random>

#include "framework/page_api.h"
#include "util/json.h"

namespace orvik::framework::gtk {
namespace {

std::string random_token() {
  std::random_device device;
  std::uniform_int_distribution<unsigned> byte(0, 255);
  std::string token;
  for (int i = 0; i < 16; ++i) token += fmt::format("{:02x}", byte(device));
  return token;
}

// The token in the DOM event names between the page API and the relay.
const std::string& channel_token() {
  static const std::string token = random_token();
  return token;
}

std::string literal(std::string_view text) { return to_json_text(Json(std::string(text))); }

// Placeholders: {key}, {request}, {reply}, {event}, {global}, {internals}, {listen}, {unlisten}.
constexpr char page_api_template[] = R"js((() => {
  "use strict";
  if (Object.getOwnPropertyDescriptor(window, {internals})) return;
  const KEY = JSON.stringify({key}), REQUEST = {request}, REPLY = {reply}, EVENT = {event};
  const doc = document;
  const dispatch = EventTarget.prototype.dispatchEvent;
  const on = EventTarget.prototype.addEventListener;
  const Custom = CustomEvent, P = Promise, parse = JSON.parse, stringify = JSON.stringify;
  const own = Object.prototype.hasOwnProperty;
  const pending = new Map();
  const listeners = new Map();
  let nextCall = 1, nextListener = 1;

  function invoke(cmd, args) {
    const name = String(cmd);
    let body;
    try {
      body = args === undefined ? "{}" : stringify(args);
    } catch (e) {
      return P.reject("cannot encode the arguments of " + name + ": " + (e && e.message));
    }
    if (typeof body !== "string") return P.reject("cannot encode the arguments of " + name);
    const id = nextCall++;
    return new P((resolve, reject) => {
      pending.set(id, [resolve, reject]);
      dispatch.call(doc, new Custom(REQUEST, {detail: "[" + id + "," + KEY + "," + stringify(name) + "," + body + "]"}));
    });
  }

  on.call(doc, REPLY, (e) => {
    const d = e.detail;
    if (typeof d !== "string") return;
    let r;
    try { r = parse(d); } catch (_) { return; }
    const p = pending.get(r.id);
    if (!p) return;
    pending.delete(r.id);
    if (own.call(r, "error")) p[1](r.error); else p[0](r.ok);
  });

  on.call(doc, EVENT, (e) => {
    const d = e.detail;
    if (typeof d !== "string") return;
    let m;
    try { m = parse(d); } catch (_) { return; }
    for (const id of m.ids) {
      const l = listeners.get(id);
      if (!l || l.event !== m.event) continue;
      try { l.handler({event: m.event, id, payload: m.payload}); } catch (err) { setTimeout(() => { throw err; }); }
    }
  });

  function unlisten(event, id) {
    listeners.delete(id);
    return invoke({unlisten}, {event: String(event), eventId: id});
  }

  function listen(event, handler) {
    if (typeof handler !== "function") return P.reject("the listener of " + String(event) + " is not a function");
    const id = nextListener++;
    listeners.set(id, {event: String(event), handler});
    return invoke({listen}, {event: String(event), handler: id}).then(
      () => () => unlisten(event, id),
      (err) => { listeners.delete(id); throw err; });
  }

  const freeze = Object.freeze;
  const fixed = (value) => ({value, writable: false, configurable: false, enumerable: false});
  Object.defineProperty(window, {internals}, fixed(freeze({invoke})));
  Object.defineProperty(window, {global}, fixed(freeze({
    core: freeze({invoke}),
    event: freeze({listen, unlisten}),
  })));
})();
)js";

constexpr char relay_template[] = R"js((() => {
  "use strict";
  if (window.__orvikRelay) return;
  const port = window.webkit.messageHandlers[{handler}];
  const REQUEST = {request}, REPLY = {reply}, EVENT = {event};
  const doc = document;
  const answer = (text) => doc.dispatchEvent(new CustomEvent(REPLY, {detail: text}));
  doc.addEventListener(REQUEST, (e) => {
    const d = e.detail;
    if (typeof d !== "string") return;
    e.stopImmediatePropagation();
    const id = parseInt(d.slice(1, 24), 10);
    port.postMessage({m: d, o: self.origin, t: window === window.top}).then(
      (v) => answer('{"id":' + id + ',"ok":' + v + '}'),
      (err) => answer(JSON.stringify({id, error: String(err && err.message !== undefined ? err.message : err)})));
  }, true);
  window.__orvikRelay = (text) => doc.dispatchEvent(new CustomEvent(EVENT, {detail: text}));
})();
)js";

std::string fill(std::string text, std::initializer_list<std::pair<std::string_view, std::string>> values) {
  for (const auto& [name, value] : values) {
    for (auto at = text.find(name); at != std::string::npos; at = text.find(name, at + value.size())) {
      text.replace(at, name.size(), value);
    }
  }
  return text;
}

std::string event_name(std::string_view what) {
  return literal(fmt::format("orvik-{}-{}", what, channel_token()));
}

}  // namespace

const std::string& invoke_key() {
  static const std::string key = random_token();
  return key;
}

const std::string& page_api_script() {
  static const std::string script =
      fill(page_api_template, {
                                  {"{internals}", literal(page_api::internals_name)},
                                  {"{global}", literal(page_api::global_name)},
                                  {"{key}", literal(invoke_key())},
                                  {"{request}", event_name("request")},
                                  {"{reply}", event_name("reply")},
                                  {"{event}", event_name("event")},
                                  {"{listen}", literal(page_api::cmd_event_listen)},
                                  {"{unlisten}", literal(page_api::cmd_event_unlisten)},
                              });
  return script;
}

const std::string& relay_script() {
  static const std::string script = fill(relay_template, {
                                                             {"{handler}", literal(relay_handler)},
                                                             {"{request}", event_name("request")},
                                                             {"{reply}", event_name("reply")},
                                                             {"{event}", event_name("event")},
                                                         });
  return script;
}

std::string event_delivery_script(const std::string& message_json) {
  return "window.__orvikRelay && window.__orvikRelay(" + literal(message_json) + ");";
}

}  // namespace orvik::framework::gtk
