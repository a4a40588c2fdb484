#include <system_error>

#include "framework/command_table.h"
#include "sendal/download_commands.h"
#include "sendal/slot_command_steps.h"

namespace orvik::sendal {
namespace {

using framework::CommandCall;
using framework::RunsOn;

void sendal_chunk(CommandCall& call) {
  if (auto counts = run_chunk_steps<CatalogueSlot>(call)) call.resolve(counts->written);
}

void sendal_cancel(CommandCall& call) {
  auto slot = call.state<CatalogueSlot>("slot");
  if (!slot) return call.reject(slot.error());
  auto locked = (*slot)->lock();
  if (auto path = std::exchange(locked->path, std::nullopt)) {
    std::error_code ignored;
    std::filesystem::remove(*path, ignored);
  }
  locked->total = 0;
  locked->written = 0;
  call.resolve(nullptr);
}

}  // namespace

void register_catalogue_commands(framework::CommandTable& table) {
  table.add("orvik_sendal_begin", RunsOn::main_thread, run_begin_command<CatalogueSlot>);
  table.add("orvik_sendal_chunk", RunsOn::main_thread, sendal_chunk);
  table.add("orvik_sendal_cancel", RunsOn::main_thread, sendal_cancel);
}

}  // namespace orvik::sendal
