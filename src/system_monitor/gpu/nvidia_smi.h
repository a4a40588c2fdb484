// The two readings of NVIDIA's nvidia-smi: the list of GPUs and the per-process utilisation.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "util/json.h"

namespace orvik::system_monitor {

inline const std::vector<std::string> NVIDIA_QUERY_ARGS = {
    "--query-gpu=index,name,utilization.gpu,memory.used,memory.total,temperature.gpu,driver_version,pci.bus_"
    "id,"
    "utilization.encoder,utilization.decoder",
    "--format=csv,noheader,nounits"};
inline const std::vector<std::string> NVIDIA_PMON_ARGS = {"pmon", "-c", "1", "-s", "u"};

// The lines of `text`: split at each line feed, a carriage return before it dropped; a final line
// feed starts no further line.
std::vector<std::string_view> output_lines(std::string_view text);

// One NVIDIA GpuEntry per query line of at least 8 comma-separated fields.
std::vector<Json> read_nvidia_gpus(std::string_view output);

// Each pmon line's utilisation (field 4) stored in `procs` under its pid (field 2), keeping the
// highest value per pid; headings, short lines and unreadable fields are skipped.
void read_nvidia_pmon(std::string_view output, Json& procs);

// The decimal unsigned 32-bit number in `text` (a leading "+" allowed), or none.
std::optional<std::uint32_t> read_pid(std::string_view text);

}  // namespace orvik::system_monitor
