#include "framework/gtk/page_scripts.h"

#include <fmt/format.h>

#include <random>

#include "framework/gtk/asset_scheme.h"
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
//
// Page scripts run after this one and may replace any built-in (Function.prototype.call,
// Map.prototype.get, JSON.stringify, a getter on Object.prototype, ...). Whatever this script
// uses while the key or the event names are in reach is therefore taken here, at the start, and
// called only through bound functions, so a replaced built-in never sees them. The option bags
// handed to the engine have no prototype, so an accessor on Object.prototype is never asked.
constexpr char page_api_template[] = R"js((() => {
  "use strict";
  if (Object.getOwnPropertyDescriptor(window, {internals})) return;
  const call = Function.prototype.call, bind = Function.prototype.bind;
  const method = (f) => bind.call(call, f);
  const apply = Reflect.apply, define = Reflect.defineProperty, freeze = Object.freeze;
  const stringify = JSON.stringify, parse = JSON.parse;
  const KEY = stringify({key}), REQUEST = {request}, REPLY = {reply}, EVENT = {event};
  const doc = document, Custom = CustomEvent, P = Promise;
  const dispatch = method(EventTarget.prototype.dispatchEvent);
  const on = method(EventTarget.prototype.addEventListener);
  const detailOf = method(Reflect.getOwnPropertyDescriptor(CustomEvent.prototype, "detail").get);
  const hasOwn = method(Object.prototype.hasOwnProperty);
  const then = method(P.prototype.then);
  const rejected = bind.call(P.reject, P);
  const later = setTimeout;
  const mapGet = method(Map.prototype.get), mapSet = method(Map.prototype.set);
  const mapDelete = method(Map.prototype.delete);
  const pending = new Map();
  const listeners = new Map();
  let nextCall = 1, nextListener = 1;

  function invoke(cmd, args) {
    const name = String(cmd);
    let body;
    try {
      body = args === undefined ? "{}" : stringify(args);
    } catch (e) {
      return rejected("cannot encode the arguments of " + name + ": " + (e && e.message));
    }
    if (typeof body !== "string") return rejected("cannot encode the arguments of " + name);
    const id = nextCall++;
    return new P((resolve, reject) => {
      mapSet(pending, id, {__proto__: null, resolve, reject});
      const detail = "[" + id + "," + KEY + "," + stringify(name) + "," + body + "]";
      dispatch(doc, new Custom(REQUEST, {__proto__: null, detail}));
    });
  }

  on(doc, REPLY, (e) => {
    const d = detailOf(e);
    if (typeof d !== "string") return;
    let r;
    try { r = parse(d); } catch (_) { return; }
    const p = mapGet(pending, r.id);
    if (!p) return;
    mapDelete(pending, r.id);
    if (hasOwn(r, "error")) p.reject(r.error); else p.resolve(r.ok);
  });

  on(doc, EVENT, (e) => {
    const d = detailOf(e);
    if (typeof d !== "string") return;
    let m;
    try { m = parse(d); } catch (_) { return; }
    const ids = m.ids;
    for (let i = 0; i < ids.length; i++) {
      const id = ids[i], l = mapGet(listeners, id);
      if (!l || l.event !== m.event) continue;
      try { l.handler({event: m.event, id, payload: m.payload}); } catch (err) { later(() => { throw err; }); }
    }
  });

  function unlisten(event, id) {
    mapDelete(listeners, id);
    return invoke({unlisten}, {event: String(event), eventId: id});
  }

  function listen(event, handler) {
    if (typeof handler !== "function") return rejected("the listener of " + String(event) + " is not a function");
    const id = nextListener++;
    mapSet(listeners, id, {__proto__: null, event: String(event), handler});
    return then(invoke({listen}, {event: String(event), handler: id}),
      () => () => unlisten(event, id),
      (err) => { mapDelete(listeners, id); throw err; });
  }

  const fixed = (value) => ({__proto__: null, value, writable: false, configurable: false, enumerable: false});
  define(window, {internals}, fixed(freeze({invoke})));
  define(window, {global}, fixed(freeze({
    core: freeze({invoke}),
    event: freeze({listen, unlisten}),
  })));
})();
)js";

// Placeholders: {handler}, {request}, {reply}, {event}, {error}, {large}, {calls}.
//
// A call whose text is longer than {large} code units travels in two halves: the header by script
// message, with a fresh one-time token and the body's length, and the arguments' text as the body
// of a POST (the engine encodes a string body faster than a TextEncoder does) to the calls scheme that
// carries the token.
constexpr char relay_template[] = R"js((() => {
  "use strict";
  if (window.__orvikRelay) return;
  const port = window.webkit.messageHandlers[{handler}];
  const REQUEST = {request}, REPLY = {reply}, EVENT = {event}, ERROR = {error};
  const LARGE = {large}, CALLS = {calls};
  const doc = document;
  const answer = (text) => doc.dispatchEvent(new CustomEvent(REPLY, {detail: text}));
  const token = () => {
    let t = "";
    for (const b of crypto.getRandomValues(new Uint8Array(16))) t += (b < 16 ? "0" : "") + b.toString(16);
    return t;
  };
  // The index of the comma after the command name in "[id,key,name,args]", or -1.
  const headEnd = (d) => {
    let i = d.indexOf(",", d.indexOf(",") + 1) + 1;
    if (i <= 0 || d[i] !== '"') return -1;
    for (i++; i < d.length; i++) {
      if (d[i] === "\\") i++;
      else if (d[i] === '"') return d[i + 1] === "," ? i + 1 : -1;
    }
    return -1;
  };
  doc.addEventListener(REQUEST, (e) => {
    const d = e.detail;
    if (typeof d !== "string") return;
    e.stopImmediatePropagation();
    const id = parseInt(d.slice(1, 24), 10);
    const o = self.origin, t = window === window.top;
    const cut = d.length > LARGE ? headEnd(d) : -1;
    let sent;
    if (cut < 0) {
      sent = port.postMessage({m: d, o, t});
    } else {
      const body = d.slice(cut + 1, -1), b = token();
      sent = port.postMessage({m: d.slice(0, cut) + "]", o, t, b, n: body.length});
      fetch(CALLS + b, {method: "POST", body, credentials: "omit", cache: "no-store"}).catch(() => {});
    }
    sent.then(
      (v) => answer(v[0] === ERROR ? '{"id":' + id + ',"error":' + v.slice(1) + '}' : '{"id":' + id + ',"ok":' + v + '}'),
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
                                                             {"{error}", literal(std::string(1, error_mark))},
                                                             {"{large}", std::to_string(large_call)},
                                                             {"{calls}", literal(calls_url)},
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
