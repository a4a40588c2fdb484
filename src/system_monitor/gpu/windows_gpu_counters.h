// The Windows GPU counters query: engine loads, adapter memory and video controllers from one
// PowerShell run, merged into the cycle's GPU list and per-process use. Linux has no such
// counters; "powershell" is started by name, and where it is missing nothing changes.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "util/json.h"

namespace orvik::system_monitor {

inline constexpr std::string_view WINDOWS_GPU_SCRIPT =
    "$ErrorActionPreference='SilentlyContinue';[Console]::OutputEncoding=[Text.Encoding]::UTF8;"
    "$e=@(Get-CimInstance Win32_PerfFormattedData_GPUPerformanceCounters_GPUEngine | Select-Object "
    "Name,UtilizationPercentage);$m=@(Get-CimInstance "
    "Win32_PerfFormattedData_GPUPerformanceCounters_GPUAdapterMemory"
    " | Select-Object Name,DedicatedUsage,SharedUsage);$v=@(Get-CimInstance Win32_VideoController | "
    "Select-Object "
    "Name,DriverVersion,@{n='DriverDate';e={if($_.DriverDate){$_.DriverDate.ToString('yyyy-MM-dd')}}},"
    "AdapterRAM,"
    "PNPDeviceID);[pscustomobject]@{e=$e;m=$m;v=$v} | ConvertTo-Json -Depth 4 -Compress";

// "-NoProfile", "-NonInteractive", "-Command" and the script.
std::vector<std::string> windows_gpu_args();

// The value under `key` of an object as a list: an array's items, none for null, one item for any
// other value; none when `value` is not an object holding `key`.
std::vector<Json> value_as_list(const Json& value, std::string_view key);

// Every rule of the counters' reading, on the query's parsed output `root`.
void merge_windows_gpu_counters(const Json& root, std::vector<Json>& gpus, Json& procs,
                                std::uint64_t total_memory);

using ProgramRunner = std::function<std::string(std::string_view program, std::span<const std::string> args)>;

// Runs the query through `run` and merges what it printed.
void collect_windows_gpus(const ProgramRunner& run, std::vector<Json>& gpus, Json& procs,
                          std::uint64_t total_memory);

}  // namespace orvik::system_monitor
