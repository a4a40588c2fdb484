#include "framework/command_table.h"
#include "sendal/appimage_self_update.h"
#include "sendal/download_commands.h"
#include "sendal/exit_after_installer.h"
#include "sendal/installer_handoff.h"
#include "sendal/installer_routes.h"
#include "sendal/slot_command_steps.h"
#include "sendal/update_progress.h"

namespace orvik::sendal {
namespace {

using framework::CommandCall;
using framework::RunsOn;

// An AppImage update of a shell that runs from an AppImage takes that AppImage's place, so the
// user's next start is the new version too; every other update starts from its verified copy.
Status start_checked_update(const CheckedInstaller& checked) {
  const auto running = running_appimage();
  if (checked.kind != InstallerKind::appimage || !running) return start_update_installer(checked.copy);
  auto replaced = replace_running_appimage(checked.copy, *running);
  if (!replaced) return fail(replaced.error());
  return start_installer_command({replaced->string(), {}});
}

void update_chunk(CommandCall& call) {
  const auto& app = call.app();
  auto counts = run_chunk_steps<UpdateSlot>(call);
  if (!counts) return;
  // The page keeps its own count; a report that cannot be sent loses nothing.
  (void)emit_update_progress(*app, update_progress(counts->written, counts->total));
  call.resolve(counts->written);
}

void update_install(CommandCall& call, const InstallerKeys& keys) {
  const auto app = call.app();
  auto slot = call.state<UpdateSlot>("slot");
  if (!slot) return call.reject(slot.error());
  // Installing leaves the slot as it is; the checks and the start run without its lock.
  auto download = snapshot_download(*(*slot)->lock());
  if (!download) return call.reject(download.error());
  auto checked = check_downloaded_installer(*download, keys);
  if (!checked) return call.reject(checked.error());
  if (auto started = start_checked_update(*checked); !started) return call.reject(started.error());
  start_exit_after_installer(app);
  call.resolve(path_text(download->path));
}

}  // namespace

void register_update_commands(framework::CommandTable& table, InstallerKeys keys) {
  table.add("orvik_update_begin", RunsOn::main_thread, run_begin_command<UpdateSlot>);
  table.add("orvik_update_chunk", RunsOn::main_thread, update_chunk);
  table.add("orvik_update_install", RunsOn::main_thread,
            [keys = std::move(keys)](CommandCall& call) { update_install(call, keys); });
}

}  // namespace orvik::sendal
