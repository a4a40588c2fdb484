// Round trips of a no-op command from a page through the whole command road (page API, relay,
// key and permission check, command handler) beside a bare WebKit script-message echo in the
// same window, both answering null; then a 1 MiB string argument through both.
//
// The bare echo is also timed with a fresh string on every call, as a page's real argument is:
// WebKit hashes every string it posts, once per string, so an echo that posts one string again
// and again skips that cost. And it is timed reading its argument as native text, which any
// command must do, so the figures show the floor of the road as well as WebKit's bare cost.
// Large arguments leave the script message for a request body; a bare request-body echo (a fresh
// string posted to a scheme that reads it and answers at once) shows that road's own floor, and a
// sweep of argument sizes shows where the two roads of the command road meet. Last, a 1 MiB
// string answer through both.
//
// The page makes its calls one after the other, and the native side stamps each arrival, so the
// gap between two arrivals is one round trip. Rounds of the two alternate to even out drift.
#include <fmt/format.h>
#include <libsoup/soup.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "framework/app_config.h"
#include "framework/gtk/asset_scheme.h"
#include "framework/gtk/gtk_app.h"
#include "framework/gtk/page_scripts.h"
#include "framework/gtk/run_gtk_app.h"
#include "framework/gtk/web_window.h"
#include "framework/page_api.h"
#include "util/json.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace orvik;
using namespace orvik::framework;

constexpr int small_calls = 2000;
constexpr int big_calls = 40;
constexpr int rounds = 3;

// Arrival times by phase, one list per round (a gap between rounds is no round trip).
struct Run {
  std::string phase = "warm-up";
  int round = 0;
  std::map<std::string, std::map<int, std::vector<Clock::time_point>>> arrivals;
  void stamp() { arrivals[phase][round].push_back(Clock::now()); }
};

Run& run() {
  static Run r;
  return r;
}

std::string bench_page() {
  return fmt::format(R"(<!doctype html><html><head><script>
const invoke = window.{}.core.invoke;
const bare = window.webkit.messageHandlers.bare;
const bareRead = window.webkit.messageHandlers.bare_read;
const bareAnswer = window.webkit.messageHandlers.bare_answer;
const big = 'x'.repeat(1 << 20);
// Distinct flat strings of 1 MiB that WebKit has never seen, built before the timed calls.
const freshStrings = () => Array.from({{length: {}}}, (_, i) => JSON.stringify(big + i));
(async () => {{
  for (let i = 0; i < 200; i++) {{ await invoke('bench_echo'); await bare.postMessage(null); }}
  for (let round = 0; round < {}; round++) {{
    await invoke('bench_phase', {{phase: 'road small', round}});
    for (let i = 0; i < {}; i++) await invoke('bench_echo');
    await invoke('bench_phase', {{phase: 'bare small', round}});
    for (let i = 0; i < {}; i++) await bare.postMessage(null);
    await invoke('bench_phase', {{phase: 'road 1 MiB', round}});
    for (let i = 0; i < {}; i++) await invoke('bench_echo', {{data: big}});
    await invoke('bench_phase', {{phase: 'bare 1 MiB', round}});
    for (let i = 0; i < {}; i++) await bare.postMessage(big);
    await invoke('bench_phase', {{phase: 'bare read 1 MiB', round}});
    for (let i = 0; i < {}; i++) await bareRead.postMessage(big);
    let fresh = freshStrings();
    await invoke('bench_phase', {{phase: 'bare fresh 1 MiB', round}});
    for (let i = 0; i < {}; i++) await bare.postMessage(fresh[i]);
    fresh = freshStrings();
    await invoke('bench_phase', {{phase: 'bare fresh read 1 MiB', round}});
    for (let i = 0; i < {}; i++) await bareRead.postMessage(fresh[i]);
    fresh = freshStrings();
    await invoke('bench_phase', {{phase: 'bare fetch 1 MiB', round}});
    for (let i = 0; i < {}; i++) await fetch('bench-bare://localhost/' + i, {{method: 'POST', body: fresh[i]}});
    fresh = freshStrings();
    await invoke('bench_phase', {{phase: 'road fresh 1 MiB', round}});
    for (let i = 0; i < {}; i++) await invoke('bench_echo', {{data: fresh[i]}});
    fresh = null;
    await invoke('bench_phase', {{phase: 'road 1 MiB answer', round}});
    for (let i = 0; i < {}; i++) await invoke('bench_answer');
    await invoke('bench_phase', {{phase: 'bare 1 MiB answer', round}});
    for (let i = 0; i < {}; i++) await bareAnswer.postMessage(null);
  }}
  for (const size of [8, 16, 24, 32, 48, 64, 128]) {{
    const texts = Array.from({{length: 200}}, (_, i) => 'x'.repeat(size * 1024 - 24) + i);
    await invoke('bench_phase', {{phase: 'road ' + size + ' KiB', round: 0}});
    for (const text of texts) await invoke('bench_echo', {{data: text}});
  }}
  await invoke('bench_phase', {{phase: 'relay world'}});
}})();
</script></head><body></body></html>)",
                     page_api::global_name, big_calls, rounds, small_calls, small_calls, big_calls, big_calls,
                     big_calls, big_calls, big_calls, big_calls, big_calls, big_calls, big_calls);
}

struct Figures {
  double median_ms, p99_ms, calls_per_s;
};

Figures figures(const std::map<int, std::vector<Clock::time_point>>& rounds) {
  std::vector<double> gaps;
  for (const auto& [round, stamps] : rounds) {
    for (size_t i = 1; i < stamps.size(); ++i)
      gaps.push_back(std::chrono::duration<double, std::milli>(stamps[i] - stamps[i - 1]).count());
  }
  std::sort(gaps.begin(), gaps.end());
  double total = 0;
  for (double g : gaps) total += g;
  return {gaps[gaps.size() / 2], gaps[std::min(gaps.size() - 1, gaps.size() * 99 / 100)],
          1000.0 * static_cast<double>(gaps.size()) / total};
}

void report() {
  auto& arrivals = run().arrivals;
  const Figures road = figures(arrivals["road small"]), bare = figures(arrivals["bare small"]);
  const Figures road_big = figures(arrivals["road 1 MiB"]), bare_big = figures(arrivals["bare 1 MiB"]);
  const Figures bare_read = figures(arrivals["bare read 1 MiB"]);
  const Figures bare_fresh = figures(arrivals["bare fresh 1 MiB"]);
  const Figures bare_fresh_read = figures(arrivals["bare fresh read 1 MiB"]);
  const Figures bare_fetch = figures(arrivals["bare fetch 1 MiB"]);
  const Figures road_fresh = figures(arrivals["road fresh 1 MiB"]);
  const Figures road_answer = figures(arrivals["road 1 MiB answer"]);
  const Figures bare_answer = figures(arrivals["bare 1 MiB answer"]);
  auto mib_per_s = [](const Figures& f) { return 1000.0 / f.median_ms; };
  std::printf("no-op round trip        median     p99    calls/s\n");
  std::printf("  command road        %7.3f ms %7.3f ms %8.0f\n", road.median_ms, road.p99_ms,
              road.calls_per_s);
  std::printf("  bare script message %7.3f ms %7.3f ms %8.0f\n", bare.median_ms, bare.p99_ms,
              bare.calls_per_s);
  std::printf("1 MiB string argument   median    MiB/s\n");
  std::printf("  command road        %7.3f ms %8.1f\n", road_big.median_ms, mib_per_s(road_big));
  std::printf("  bare script message %7.3f ms %8.1f   (one string posted again and again)\n",
              bare_big.median_ms, mib_per_s(bare_big));
  std::printf("  bare, argument read %7.3f ms %8.1f\n", bare_read.median_ms, mib_per_s(bare_read));
  std::printf("  bare, fresh string  %7.3f ms %8.1f   (a new string each call, as a page's argument)\n",
              bare_fresh.median_ms, mib_per_s(bare_fresh));
  std::printf("  bare, fresh, read   %7.3f ms %8.1f   (the floor of the road)\n", bare_fresh_read.median_ms,
              mib_per_s(bare_fresh_read));
  std::printf("  bare fetch, read    %7.3f ms %8.1f   (a fresh string posted as a request body)\n",
              bare_fetch.median_ms, mib_per_s(bare_fetch));
  std::printf("  command road, fresh %7.3f ms %8.1f\n", road_fresh.median_ms, mib_per_s(road_fresh));
  std::printf("  relay, one message  %7.3f ms   (fresh call texts from the relay's world, both roads)\n",
              figures(arrivals["one message 1 MiB"]).median_ms);
  std::printf("  relay, two halves   %7.3f ms\n", figures(arrivals["two halves 1 MiB"]).median_ms);
  std::printf("1 MiB string answer     median    MiB/s\n");
  std::printf("  command road        %7.3f ms %8.1f\n", road_answer.median_ms, mib_per_s(road_answer));
  std::printf("  bare script message %7.3f ms %8.1f\n", bare_answer.median_ms, mib_per_s(bare_answer));
  std::printf("argument size sweep (command road, fresh strings)   median\n");
  for (int size : {8, 16, 24, 32, 48, 64, 128}) {
    std::printf("  %4d KiB                                        %7.3f ms\n", size,
                figures(arrivals[fmt::format("road {} KiB", size)]).median_ms);
  }
  const double latency_ratio = road.median_ms / bare.median_ms;
  const double bare_ratio = road_big.median_ms / bare_big.median_ms;
  const double fresh_ratio = road_big.median_ms / bare_fresh.median_ms;
  const double answer_ratio = road_answer.median_ms / bare_answer.median_ms;
  auto goal = [](double ratio, double within) { return ratio <= within ? "met" : "missed"; };
  std::printf("no-op latency: road/bare = %.2fx (goal within 1.5x: %s)\n", latency_ratio,
              goal(latency_ratio, 1.5));
  std::printf("1 MiB argument: road/bare = %.2fx (goal within 2x: %s)\n", bare_ratio, goal(bare_ratio, 2.0));
  std::printf(
      "1 MiB argument: road/bare fresh = %.2fx (goal within 1.5x: %s); bare fetch/bare fresh = %.2fx\n",
      fresh_ratio, goal(fresh_ratio, 1.5), bare_fetch.median_ms / bare_fresh.median_ms);
  std::printf("  against the floor of one script message %.2fx\n",
              road_big.median_ms / bare_fresh_read.median_ms);
  std::printf("1 MiB answer: road/bare = %.2fx (goal within 1.3x: %s)\n", answer_ratio,
              goal(answer_ratio, 1.3));
  std::fflush(stdout);
}

const std::string& big_answer() {
  static const std::string text(1 << 20, 'y');
  return text;
}

// The two roads of a 1 MiB argument side by side, driven from the relay's own world as the relay
// drives them: the whole call text in one script message, or the header by script message and
// the arguments' text as a request body.
std::string relay_world_script() {
  return fmt::format(R"((async () => {{
  const port = window.webkit.messageHandlers[{}];
  const KEY = {}, CALLS = {};
  const big = 'x'.repeat(1 << 20);
  const fresh = () => Array.from({{length: {}}}, (_, i) => JSON.stringify({{data: big + i}}));
  let id = 1000000;
  const text = (name, body) => '[' + (id++) + ',' + KEY + ',' + JSON.stringify(name) + ',' + body + ']';
  const one = (name, body) => port.postMessage({{m: text(name, body), o: self.origin, t: true}});
  const token = () => {{
    let t = '';
    for (const b of crypto.getRandomValues(new Uint8Array(16))) t += (b < 16 ? '0' : '') + b.toString(16);
    return t;
  }};
  const halves = (name, body) => {{
    const d = text(name, body), cut = d.indexOf(',', d.indexOf(',', d.indexOf(',') + 1) + 1);
    const args = d.slice(cut + 1, -1), b = token();
    const sent = port.postMessage({{m: d.slice(0, cut) + ']', o: self.origin, t: true, b, n: args.length}});
    fetch(CALLS + b, {{method: 'POST', body: args}}).catch(() => {{}});
    return sent;
  }};
  for (let round = 0; round < {}; round++) {{
    let texts = fresh();
    await one('bench_phase', JSON.stringify({{phase: 'one message 1 MiB', round}}));
    for (const body of texts) await one('bench_echo', body);
    texts = fresh();
    await one('bench_phase', JSON.stringify({{phase: 'two halves 1 MiB', round}}));
    for (const body of texts) await halves('bench_echo', body);
  }}
  await one('bench_phase', JSON.stringify({{phase: 'done'}}));
}})();)",
                     to_json_text(Json(gtk::relay_handler)),
                     to_json_text(Json(to_json_text(Json(gtk::invoke_key())))),
                     to_json_text(Json(gtk::calls_url)), big_calls, rounds);
}

void start_relay_world_phases(CommandCall& call) {
  auto window = call.window();
  if (!window) return;
  auto& web = static_cast<gtk::WebWindow&>(**window);
  const std::string script = relay_world_script();
  webkit_web_view_evaluate_javascript(web.web_view(), script.c_str(), static_cast<gssize>(script.size()),
                                      gtk::relay_world, nullptr, nullptr, nullptr, nullptr);
}

bool handle(CommandCall& call) {
  if (call.name() == "bench_echo") {
    run().stamp();
    call.resolve(nullptr);
    return true;
  }
  if (call.name() == "bench_answer") {
    run().stamp();
    call.resolve(big_answer());
    return true;
  }
  if (call.name() == "bench_phase") {
    const Json& body = std::get<Json>(call.body());
    run().phase = body.value("phase", "");
    run().round = body.value("round", 0);
    call.resolve(nullptr);
    if (run().phase == "relay world") start_relay_world_phases(call);
    if (run().phase == "done") {
      report();
      call.app()->exit(0);
    }
    return true;
  }
  return false;
}

gboolean bare_echo(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer) {
  run().stamp();
  JSCValue* null = jsc_value_new_null(jsc_value_get_context(message));
  webkit_script_message_reply_return_value(reply, null);
  g_object_unref(null);
  return TRUE;
}

// The bare echo that also takes its argument as native text, as any command must.
gboolean bare_read_echo(WebKitUserContentManager* content, JSCValue* message, WebKitScriptMessageReply* reply,
                        gpointer data) {
  g_free(jsc_value_to_string(message));
  return bare_echo(content, message, reply, data);
}

gboolean bare_answer(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                     gpointer) {
  run().stamp();
  JSCValue* text = jsc_value_new_string(jsc_value_get_context(message), big_answer().c_str());
  webkit_script_message_reply_return_value(reply, text);
  g_object_unref(text);
  return TRUE;
}

// The bare request-body road: reads the whole body of a POST and answers it empty at once.
void bare_fetch(WebKitURISchemeRequest* request, gpointer) {
  run().stamp();
  GInputStream* body = webkit_uri_scheme_request_get_http_body(request);
  std::string text(4 << 20, '\0');
  gsize read = 0;
  if (body) g_input_stream_read_all(body, text.data(), text.size(), &read, nullptr, nullptr);
  if (body) g_object_unref(body);
  GInputStream* empty = g_memory_input_stream_new();
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(empty, 0);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", "*");
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(empty);
}

Status setup(const AppHandle& app) {
  auto& gtk_app = static_cast<gtk::GtkApp&>(*app);
  webkit_web_context_register_uri_scheme(gtk_app.web_context(), "bench-bare", bare_fetch, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(gtk_app.web_context());
  webkit_security_manager_register_uri_scheme_as_secure(security, "bench-bare");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "bench-bare");
  WindowSettings settings;
  settings.label = "bench";
  settings.page = WindowPage::external("about:blank");
  auto window = app->build_window(settings);
  if (!window) return fail(window.error());
  auto& web = static_cast<gtk::WebWindow&>(**window);
  g_signal_connect(web.content_manager(), "script-message-with-reply-received::bare", G_CALLBACK(bare_echo),
                   nullptr);
  webkit_user_content_manager_register_script_message_handler_with_reply(web.content_manager(), "bare",
                                                                         nullptr);
  g_signal_connect(web.content_manager(), "script-message-with-reply-received::bare_read",
                   G_CALLBACK(bare_read_echo), nullptr);
  webkit_user_content_manager_register_script_message_handler_with_reply(web.content_manager(), "bare_read",
                                                                         nullptr);
  g_signal_connect(web.content_manager(), "script-message-with-reply-received::bare_answer",
                   G_CALLBACK(bare_answer), nullptr);
  webkit_user_content_manager_register_script_message_handler_with_reply(web.content_manager(), "bare_answer",
                                                                         nullptr);
  return (*window)->load_html(bench_page());
}

}  // namespace

int main() {
  AppConfig config;
  config.info = {"Orvik-bench", "0", "io.orvik.bench"};
  config.handler = handle;
  // A check that looks at the origin and the label, as a real one does.
  config.permission = [](const CallOrigin& origin, std::string_view command) -> Status {
    if (origin.window_label == "bench" && !command.empty()) return ok();
    return fail("Command " + std::string(command) + " not allowed by ACL");
  };
  config.setup = setup;
  return run_gtk_app(std::move(config));
}
