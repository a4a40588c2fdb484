// GpuEntry: the JSON object that describes one GPU, with the keys id, vendor, name, util, engines,
// ded_used, ded_total, temp, driver and location, and, once the Windows counters merged into it
// or made it, shared_used, shared_total (and driver_date for Windows entries).
#pragma once

#include <cmath>

#include "util/json.h"

namespace orvik::system_monitor {

// A figure of an entry or of `procs`: the 64-bit float, null when not finite.
inline Json gpu_number(double value) { return std::isfinite(value) ? Json(value) : Json(nullptr); }

// The number stored in `value`, or 0 when it is not a number (null, say).
inline double number_or_zero(const Json& value) { return value.is_number() ? value.get<double>() : 0.0; }

}  // namespace orvik::system_monitor
