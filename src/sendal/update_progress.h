// The progress report pushed to the page after each chunk of the update.
#pragma once

#include <cstdint>

#include "framework/app.h"
#include "util/json.h"

namespace orvik::sendal {

inline constexpr char update_progress_event[] = "orvik://update-progress";

struct UpdateProgress {
  std::uint64_t received = 0;  // the slot's `written` after the chunk
  std::uint64_t total = 0;     // 0 means unknown
  std::int32_t percent = -1;   // -1 when `total` is unknown
};

// -1 when `total` is 0; else the percentage rounded half away from zero, at most 100.
std::int32_t update_percent(std::uint64_t received, std::uint64_t total);

UpdateProgress update_progress(std::uint64_t received, std::uint64_t total);

// The payload: `received`, `total`, `percent`, in that order.
OrderedJson to_json(const UpdateProgress& progress);

// Sends the event to every listener; the caller may ignore a failure.
Status emit_update_progress(framework::App& app, const UpdateProgress& progress);

}  // namespace orvik::sendal
