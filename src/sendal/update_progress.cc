/*
 * Computes the update's percentage and sends it with the byte counts as one event.
 */
#include "sendal/update_progress.h"

#include <algorithm>
#include <cmath>

namespace orvik::sendal {

std::int32_t update_percent(std::uint64_t received, std::uint64_t total) {
  if (total == 0) return -1;
  const double share = static_cast<double>(received) / static_cast<double>(total) * 100.0;
  // 199 of 200 gives 99.5, which rounds to 100, so 100 does not prove that the download is
  // complete. More than `total` is capped: 300 of 200 gives 150, then 100.
  return static_cast<std::int32_t>(std::min(std::round(share), 100.0));
}

UpdateProgress update_progress(std::uint64_t received, std::uint64_t total) {
  return {received, total, update_percent(received, total)};
}

OrderedJson to_json(const UpdateProgress& progress) {
  OrderedJson payload = OrderedJson::object();
  payload["received"] = progress.received;
  payload["total"] = progress.total;
  payload["percent"] = progress.percent;
  return payload;
}

Status emit_update_progress(framework::App& app, const UpdateProgress& progress) {
  return app.emit(update_progress_event, to_json(progress));
}

}  // namespace orvik::sendal
