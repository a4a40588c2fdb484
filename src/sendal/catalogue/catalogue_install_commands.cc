#include "sendal/catalogue/catalogue_install_commands.h"

#include <string>

#include "framework/args.h"
#include "framework/runtime.h"
#include "sendal/catalogue/catalogue_install.h"
#include "sendal/catalogue/desktop_entries.h"
#include "sendal/catalogue/launch.h"
#include "sendal/catalogue/taken_download.h"

namespace orvik::sendal {
namespace {

using framework::CommandCall;
using framework::RunsOn;

// Hands `job` to the blocking pool with the call's answer, so that no command waits for it.
template <class Job>
void answer_from_blocking_pool(const CommandCall& call, Job job) {
  framework::hand_off(
      std::move(job),
      [responder = call.responder()](Result<Json> done) { responder.answer(std::move(done)); },
      fail(std::string(framework::job_lost)));
}

void sendal_install(CommandCall& call, const InstallerKeys& keys) {
  auto slot = call.state<CatalogueSlot>("slot");
  if (!slot) return call.reject(slot.error());
  auto args = framework::read_args(call, framework::optional<std::string>("kind"),
                                   framework::optional<std::string>("version"));
  if (!args) return call.reject(args.error());
  auto version = std::get<1>(*args);
  // Taken where the call arrives, before the page's next command: a begin sent right after the
  // install makes a download of its own and can never reach the one being installed.
  auto taken = take_catalogue_download(**slot);
  if (!taken) return call.reject(taken.error());
  answer_from_blocking_pool(
      call, [taken = *taken, keys, version] { return sendal_install_body(taken, keys, version); });
}

void sendal_installed(CommandCall& call) {
  answer_from_blocking_pool(call, [] { return Result<Json>(list_installed_apps_task()); });
}

void sendal_launch(CommandCall& call) {
  auto path = framework::read_arg(call, framework::required<std::string>("path"));
  if (!path) return call.reject(path.error());
  if (auto launched = launch_installed_program(*path); !launched) return call.reject(launched.error());
  call.resolve(nullptr);
}

}  // namespace

void register_catalogue_install_commands(framework::CommandTable& table, InstallerKeys keys) {
  table.add("orvik_sendal_install", RunsOn::main_thread,
            [keys = std::move(keys)](CommandCall& call) { sendal_install(call, keys); });
  table.add("orvik_sendal_installed", RunsOn::async_task, sendal_installed);
  table.add("orvik_sendal_launch", RunsOn::main_thread, sendal_launch);
}

}  // namespace orvik::sendal
