// The steps that the begin and chunk commands of both slots share: the slot is read first,
// then the page's arguments, as the dispatcher's order has it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "framework/args.h"
#include "framework/command.h"
#include "sendal/download_slot.h"

namespace orvik::sendal {

template <class Slot>
void run_begin_command(framework::CommandCall& call) {
  auto slot = call.state<Slot>("slot");
  if (!slot) return call.reject(slot.error());
  auto args = framework::read_args(call, framework::required<std::string>("filename"),
                                   framework::optional<std::uint64_t>("total"));
  if (!args) return call.reject(args.error());
  auto& [filename, total] = *args;
  auto file = begin_download(**slot, filename, total);
  if (!file) return call.reject(file.error());
  call.resolve(path_text(*file));
}

// The chunk's counts, or none when the call was already refused.
template <class Slot>
std::optional<ChunkCounts> run_chunk_steps(framework::CommandCall& call) {
  auto slot = call.state<Slot>("slot");
  if (!slot) {
    call.reject(slot.error());
    return std::nullopt;
  }
  auto data = framework::read_arg(call, framework::required<std::string>("data"));
  if (!data) {
    call.reject(data.error());
    return std::nullopt;
  }
  auto counts = receive_chunk(**slot, *data);
  if (!counts) {
    call.reject(counts.error());
    return std::nullopt;
  }
  return *counts;
}

}  // namespace orvik::sendal
