#include "pc_optimizer/pc_optimizer_frame.h"

#include <utility>
#include <variant>

#include "framework/state.h"

namespace orvik::pc_optimizer {

bool is_pc_optimizer_app(std::string_view panel_url) {
  return panel_url.find("app/pc-optimizer") != std::string_view::npos;
}

void register_pc_optimizer_state(framework::App& app, std::string_view panel_url) {
  if (is_pc_optimizer_app(panel_url)) app.states().manage(PcOptimizerState{});
}

Status require_pc_optimizer_app(std::string_view panel_url) {
  if (is_pc_optimizer_app(panel_url)) return ok();
  return fail("pc optimizer commands are only available in the PC Optimizer app");
}

framework::CommandFn in_pc_optimizer_frame(std::string panel_url, std::function<framework::Answer()> work) {
  return [panel_url = std::move(panel_url), work = std::move(work)](framework::CommandCall& call) {
    auto state = call.state<PcOptimizerState>("state");
    if (!state) return call.reject(state.error());
    if (auto allowed = require_pc_optimizer_app(panel_url); !allowed) return call.reject(allowed.error());
    framework::Answer answer;
    {
      auto held = (*state)->lock();
      answer = work();
    }
    std::visit([&call](auto& value) { call.resolve(std::move(value)); }, answer);
  };
}

}  // namespace orvik::pc_optimizer
