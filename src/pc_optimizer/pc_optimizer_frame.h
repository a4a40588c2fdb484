// What every PC-optimizer command shares: the family's state, its edition check, and the frame
// that runs a command's work under the family's lock.
//
//   register_pc_optimizer_state(app, panel_url);          // at set-up, in its own edition only
//   table.add("opt_x", RunsOn::main_thread, in_pc_optimizer_frame(panel_url, work));
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "framework/app.h"
#include "framework/command_table.h"
#include "util/json.h"
#include "util/result.h"

namespace orvik::pc_optimizer {

// Holds nothing: its managed mutex is the lock that lets one optimizer command run at a time.
struct PcOptimizerState {};

// Whether `panel_url` is the PC optimizer's panel ("app/pc-optimizer" anywhere, case-sensitive).
bool is_pc_optimizer_app(std::string_view panel_url);

// Registers an empty PcOptimizerState when `panel_url` is the PC optimizer's panel; in every
// other edition the state does not exist, so the framework refuses the family's commands.
void register_pc_optimizer_state(framework::App& app, std::string_view panel_url);

// The edition check: "pc optimizer commands are only available in the PC Optimizer app" outside
// the PC optimizer's panel.
Status require_pc_optimizer_app(std::string_view panel_url);

// A command handler that takes the state (the framework's state-not-managed error when there is
// none), makes the edition check before any lock, then runs `work` with the lock held and answers
// once the lock is released. Page arguments are never read.
framework::CommandFn in_pc_optimizer_frame(std::string panel_url, std::function<framework::Answer()> work);

}  // namespace orvik::pc_optimizer
