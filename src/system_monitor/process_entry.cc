#include "system_monitor/process_entry.h"

#include <filesystem>
#include <set>

#include "platform/system_info/users.h"
#include "system_monitor/json_numbers.h"

namespace orvik::system_monitor {

namespace {

using platform::system_info::ProcessState;

const char* status_word(ProcessState state) {
  switch (state) {
    case ProcessState::running:
      return "running";
    case ProcessState::sleeping:
      return "sleeping";
    case ProcessState::stopped:
      return "stopped";
    case ProcessState::zombie:
      return "zombie";
    case ProcessState::dead:
      return "dead";
    case ProcessState::other:
      break;
  }
  return "other";
}

std::string shown_name(const platform::system_info::ProcessRecord& record) {
  if (record.name.size() >= 15 && record.exe) {
    const std::string file = std::filesystem::path(*record.exe).filename().string();
    if (file.starts_with(record.name)) return file;
  }
  return record.name;
}

std::string joined(const std::vector<std::string>& args) {
  std::string text;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i > 0) text += ' ';
    text += args[i];
  }
  return text;
}

std::uint64_t difference(std::uint64_t before, std::uint64_t latest) {
  return latest > before ? latest - before : 0;
}

}  // namespace

Json process_entry(const platform::system_info::ProcessRecord& record, const UserNames& users,
                   float divisor) {
  Json user = nullptr;
  if (record.uid) {
    auto it = users.find(*record.uid);
    if (it != users.end() && it->second) user = system_text(*it->second);
  }
  return {{"cmd", system_text(joined(record.cmd))},
          {"cpu", float_number(record.cpu / divisor)},
          {"exe", system_text_or_null(record.exe)},
          {"mem", record.mem},
          {"name", system_text(shown_name(record))},
          {"pid", record.pid},
          {"ppid", record.ppid ? Json(*record.ppid) : Json(nullptr)},
          {"read", difference(record.read_bytes_before, record.read_bytes)},
          {"run", record.run},
          {"start", record.start},
          {"status", status_word(record.state)},
          {"user", std::move(user)},
          {"vmem", record.vmem},
          {"written", difference(record.written_bytes_before, record.written_bytes)}};
}

std::vector<Json> process_entries_iter(const platform::system_info::ProcessTable& table,
                                       const UserNames& users, float divisor) {
  std::vector<Json> entries;
  entries.reserve(table.processes().size());
  for (const auto& [pid, record] : table.processes())
    entries.push_back(process_entry(record, users, divisor));
  return entries;
}

UserNames owners_of(const platform::system_info::ProcessTable& table) {
  std::set<uid_t> uids;
  for (const auto& [pid, record] : table.processes())
    if (record.uid) uids.insert(*record.uid);
  return platform::system_info::login_names_of(uids);
}

}  // namespace orvik::system_monitor
