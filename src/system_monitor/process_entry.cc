/*
 * Turns process records into the JSON the page reads, one object per record inside a single
 * answer. The owners' names are looked up beforehand in one go, and each entry then finds its user
 * in that map by uid. Facts a record lacks, such as the executable, the parent or the owner's
 * name, are written as null and not left out, so every entry has the same keys.
 */
#include "system_monitor/process_entry.h"

#include <filesystem>
#include <set>

#include "platform/system_info/users.h"

namespace orvik::system_monitor {

namespace {

using platform::system_info::ProcessState;

const char* status_word(ProcessState state) {
  // There is no default case, so a compiler that warns about enums can point at a new state left
  // out here; such a value would still answer "other".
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
  // A shorter name was not cut and stands as it is. "gnome-terminal-" has 15 bytes, so with an
  // executable gnome-terminal-server the full file name is shown; a script keeps its own name when
  // its interpreter's file name does not begin with it.
  if (record.name.size() >= 15 && record.exe) {
    const std::string file = std::filesystem::path(*record.exe).filename().string();
    if (file.starts_with(record.name)) return file;
  }
  return record.name;
}

// Arguments are joined without quoting, so one holding a space looks like two: this text is for
// display, not for running again.
std::string joined(const std::vector<std::string>& args) {
  std::string text;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i > 0) text += ' ';
    text += args[i];
  }
  return text;
}

// From 500 to 800 gives 300; a counter that went down gives 0, where the unsigned subtraction
// would wrap to a huge number.
std::uint64_t difference(std::uint64_t before, std::uint64_t latest) {
  return latest > before ? latest - before : 0;
}

}  // namespace

void write_process_entry(JsonWriter& out, const platform::system_info::ProcessRecord& record,
                         const UserNames& users, float divisor) {
  const std::string* user = nullptr;
  if (record.uid) {
    // The name can be missing in two ways, a uid not in the map or one mapped to no name; both
    // leave `user` null. The pointer refers into `users`, which must not change while the entry is
    // written.
    if (auto it = users.find(*record.uid); it != users.end() && it->second) user = &*it->second;
  }
  out.begin_object();
  out.key<"cmd">().string(joined(record.cmd));
  out.key<"cpu">().number(static_cast<double>(record.cpu / divisor));
  out.key<"exe">();
  record.exe ? out.string(*record.exe) : out.null();
  out.key<"mem">().number(record.mem);
  out.key<"name">().string(shown_name(record));
  out.key<"pid">().number(record.pid);
  out.key<"ppid">();
  record.ppid ? out.number(*record.ppid) : out.null();
  // This and "written" are byte amounts between the record's two readings, not rates per second.
  out.key<"read">().number(difference(record.read_bytes_before, record.read_bytes));
  out.key<"run">().number(record.run);
  out.key<"start">().number(record.start);
  out.key<"status">().string(status_word(record.state));
  out.key<"user">();
  user ? out.string(*user) : out.null();
  out.key<"vmem">().number(record.vmem);
  out.key<"written">().number(difference(record.written_bytes_before, record.written_bytes));
  out.end_object();
}

JsonText processes_answer(const std::map<std::uint32_t, platform::system_info::ProcessRecord>& records,
                          const UserNames& users, float divisor, std::uint32_t self) {
  JsonWriter out;
  out.begin_object().key<"processes">().begin_array();
  for (const auto& [pid, record] : records) write_process_entry(out, record, users, divisor);
  out.end_array().key<"self">().number(self).end_object();
  return std::move(out).finish();
}

UserNames owners_of(const platform::system_info::ProcessTable& table) {
  // The set makes each owner one lookup, however many processes share it.
  std::set<uid_t> uids;
  for (const auto& [pid, record] : table.processes())
    if (record.uid) uids.insert(*record.uid);
  return platform::system_info::login_names_of(uids);
}

}  // namespace orvik::system_monitor
