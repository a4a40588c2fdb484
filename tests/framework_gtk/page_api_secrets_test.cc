// A page script that replaces the built-ins the page API might use learns neither the invoke key
// nor the names of the events between the page API and the relay, and its calls still work.
#include <gtest/gtest.h>

#include "framework/gtk/page_scripts.h"
#include "harness.h"
#include "loopback_server.h"

namespace orvik::test {
namespace {

// The page wraps built-ins so that each use records its receiver and arguments, then makes a call
// that succeeds, one that fails and one event subscription. The record comes back with the results
// and is searched for the secrets.
TEST(PageApiSecrets, HookedBuiltInsSeeNoKeyAndNoEventNamesAndCallsStillWork) {
  LoopbackServer server;
  // The original stringify and Reflect.apply are kept before the hooks go in, and busy stops the
  // recorder from recording itself. The getters on Object.prototype catch an object that lacks one
  // of those properties when it is read, for instance as an event's options. Before the final
  // report the page removes the getters and restores call and apply, while the other hooks stay.
  server.serve("/hooked.html", "text/html", page_with_script(R"js(
const seen = [];
const keep = JSON.stringify, reflect = Reflect.apply;
let busy = false;
const note = (...values) => {
  if (busy) return;
  busy = true;
  for (const v of values) {
    try {
      if (v instanceof Event) seen.push('event ' + v.type + ' ' + keep(v.detail));
      else if (typeof v === 'function') seen.push('function ' + v.name);
      else seen.push(typeof v === 'string' ? v : keep(v));
    } catch (_) { seen.push('unreadable'); }
  }
  busy = false;
};
const hook = (owner, name) => {
  const original = owner[name];
  owner[name] = function (...args) { note(this, ...args); return reflect(original, this, args); };
};
const originalCall = Function.prototype.call, originalApply = Function.prototype.apply;
Function.prototype.call = function (self, ...args) { note(this, self, ...args); return reflect(this, self, args); };
Function.prototype.apply = function (self, args) { note(this, self, args); return reflect(this, self, args || []); };
hook(Map.prototype, 'get');
hook(Map.prototype, 'set');
hook(Map.prototype, 'delete');
hook(JSON, 'stringify');
hook(JSON, 'parse');
hook(EventTarget.prototype, 'dispatchEvent');
hook(Promise.prototype, 'then');
const detail = Object.getOwnPropertyDescriptor(CustomEvent.prototype, 'detail').get;
Object.defineProperty(CustomEvent.prototype, 'detail',
                      {get() { note(this); return reflect(detail, this, []); }, configurable: true});
for (const name of ['detail', 'bubbles', 'cancelable', 'composed', 'id']) {
  Object.defineProperty(Object.prototype, name, {get() { note(this); return undefined; }, configurable: true});
}
(async () => {
  const echoed = await invoke('echo', {value: 'ünï'});
  let failed;
  try { await invoke('fail', {error: 'boom'}); } catch (e) { failed = e; }
  const got = new Promise((resolve) => api.event.listen('hooked', (e) => resolve(e.payload)));
  await new Promise((resolve) => setTimeout(resolve, 200));
  await invoke('report', {key: 'hooked-listening', value: true});
  const payload = await got;
  for (const name of ['detail', 'bubbles', 'cancelable', 'composed', 'id'])
    delete Object.prototype[name];
  Function.prototype.call = originalCall;
  Function.prototype.apply = originalApply;
  new Map().get('the hooks ran');
  report('hooked', {echoed, failed, payload, seen: seen.join('\n')});
})();)js"));
  framework::WindowSettings settings;
  settings.label = "hooked";
  settings.page = framework::WindowPage::external(server.origin() + "/hooked.html");
  settings.visible = false;
  auto window = app()->build_window(settings);
  ASSERT_TRUE(window);
  // The page reports this 200 ms after it subscribed, so the event below is sent when its listener
  // is in place.
  ASSERT_EQ(wait_report("hooked-listening"), Json(true));
  // The page waits for this payload before it reports, so without the event the final report would
  // not come.
  ASSERT_TRUE(app()->emit("hooked", Json{{"n", 1}}));
  auto outcome = wait_report("hooked");
  ASSERT_TRUE(outcome);
  // The calls have to work through the hooks too; otherwise a page API that did nothing would pass
  // the searches below.
  EXPECT_EQ((*outcome)["echoed"], "ünï");
  EXPECT_EQ((*outcome)["failed"], "boom");
  EXPECT_EQ((*outcome)["payload"], (Json{{"n", 1}}));
  const std::string seen = (*outcome)["seen"].get<std::string>();
  // The page looks this text up in a Map just before reporting. Finding it proves that the
  // recorder worked, since an empty record would pass the next checks as well.
  EXPECT_NE(seen.find("the hooks ran"), std::string::npos);
  // Searched as a substring, so the key is also found inside a longer recorded text such as a
  // whole message.
  EXPECT_EQ(seen.find(framework::gtk::invoke_key()), std::string::npos) << seen;
  // Prefixes are enough here: a recorded name is found whatever follows them.
  for (const char* name : {"orvik-request-", "orvik-reply-", "orvik-event-"})
    EXPECT_EQ(seen.find(name), std::string::npos) << name << " in " << seen;
  (*window)->close();
}

}  // namespace
}  // namespace orvik::test
