#include "main/gate_commands.h"

#include "main/own_page.h"
#include "main/splash_gate.h"

namespace orvik::shell {

namespace {

using framework::CommandCall;
using framework::RunsOn;

void gate_open(CommandCall& call, const std::string& panel_url) {
  auto window = call.window();
  if (!window) return call.reject(window.error());
  if (!called_from_own_page(call, **window, panel_url))
    return call.reject("gate: not the application's own page");
  if (auto shown = (*window)->show(); !shown) return call.reject(shown.error());
  call.resolve(nullptr);
}

void app_ready(CommandCall& call, const std::string& panel_url) {
  auto window = call.window();
  if (!window) return call.reject(window.error());
  if (!called_from_own_page(call, **window, panel_url))
    return call.reject("ready: not the application's own page");
  PAGE_READY.exchange(true);
  call.resolve(nullptr);
}

}  // namespace

void register_gate_commands(framework::CommandTable& table, const std::string& panel_url) {
  auto open = [panel_url](CommandCall& call) { gate_open(call, panel_url); };
  table.add("orvik_gate_open", RunsOn::main_thread, open);
  table.add("orvik_gate_show", RunsOn::main_thread, open);
  table.add("orvik_app_ready", RunsOn::main_thread,
            [panel_url](CommandCall& call) { app_ready(call, panel_url); });
}

}  // namespace orvik::shell
