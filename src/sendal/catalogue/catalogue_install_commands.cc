#include "sendal/catalogue/catalogue_install_commands.h"

#include <string>

#include "framework/args.h"
#include "framework/runtime.h"
#include "sendal/catalogue/catalogue_install.h"
#include "sendal/catalogue/desktop_entries.h"
#include "sendal/catalogue/launch.h"

namespace orvik::sendal {
namespace {

using framework::CommandCall;
using framework::RunsOn;

void sendal_install(CommandCall& call, const InstallerKeys& keys) {
  auto slot = call.state<CatalogueSlot>("slot");
  if (!slot) return call.reject(slot.error());
  auto kind = framework::read_arg(call, framework::optional<std::string>("kind"));
  if (!kind) return call.reject(kind.error());
  call.answer(sendal_install_body(**slot, keys));
}

void sendal_installed(CommandCall& call) { call.resolve(framework::run_blocking(list_installed_apps_task)); }

void sendal_launch(CommandCall& call) {
  auto path = framework::read_arg(call, framework::required<std::string>("path"));
  if (!path) return call.reject(path.error());
  if (auto launched = launch_installed_program(*path); !launched) return call.reject(launched.error());
  call.resolve(nullptr);
}

}  // namespace

void register_catalogue_install_commands(framework::CommandTable& table, InstallerKeys keys) {
  table.add("orvik_sendal_install", RunsOn::async_task,
            [keys = std::move(keys)](CommandCall& call) { sendal_install(call, keys); });
  table.add("orvik_sendal_installed", RunsOn::async_task, sendal_installed);
  table.add("orvik_sendal_launch", RunsOn::main_thread, sendal_launch);
}

}  // namespace orvik::sendal
