// Holding a file's content (and a copy on disk), listing, restoring and forgetting what is held.
#include <string>

#include "security_suite/atomic_write.h"
#include "security_suite/family_rows.h"
#include "security_suite/held_file.h"
#include "security_suite/record_name.h"

namespace orvik::security_suite {
namespace {

using framework::required;
using framework::RunsOn;
using State = SecuritySuiteState;

constexpr char not_quarantined[] = "not quarantined";

Result<Json> av_quarantine(State& state, const SecuritySuiteContext& context, const std::string& path) {
  auto held = read_held_file(path);
  if (!held) return fail("cannot read file");
  const std::string name = record_name(path);
  const auto size = held->data.size();
  // The page is not told whether the copy could be made; the content is held either way.
  (void)place_quarantine_copy(context.quarantine_dir, name, held->data);
  state.quarantine.insert_or_assign(name, std::move(*held));
  return Json{{"original", path}, {"quarantined", name}, {"size", size}};
}

Json av_quarantine_list(State& state, const SecuritySuiteContext&) {
  Json items = Json::array();
  for (const auto& [name, held] : state.quarantine) {
    items.push_back({{"name", name}, {"original", held.original}, {"size", held.data.size()}});
  }
  return {{"items", std::move(items)}};
}

Result<Json> av_quarantine_restore(State& state, const SecuritySuiteContext&, const std::string& name) {
  const auto found = state.quarantine.find(name);
  if (found == state.quarantine.end()) return fail(not_quarantined);
  // A record that could not be written back stays for another try.
  if (!restore_held_file(found->second)) return fail("cannot restore");
  Json answer = {{"restored", name}, {"to", found->second.original}};
  state.quarantine.erase(found);
  return answer;
}

Result<Json> av_quarantine_delete(State& state, const SecuritySuiteContext&, const std::string& name) {
  if (state.quarantine.erase(name) == 0) return fail(not_quarantined);
  return Json{{"deleted", name}};
}

}  // namespace

void add_quarantine_rows(framework::CommandTable& table, const Context& context) {
  const auto text = [](const char* key) { return required<std::string>(key); };
  table.add("av_quarantine", RunsOn::main_thread, locked_command(context, av_quarantine, text("path")));
  table.add("av_quarantine_list", RunsOn::main_thread, locked_command(context, av_quarantine_list));
  table.add("av_quarantine_restore", RunsOn::main_thread,
            locked_command(context, av_quarantine_restore, text("name")));
  table.add("av_quarantine_delete", RunsOn::main_thread,
            locked_command(context, av_quarantine_delete, text("name")));
}

}  // namespace orvik::security_suite
