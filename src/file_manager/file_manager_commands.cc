#include "file_manager/file_manager_commands.h"

#include <memory>

#include "file_manager/file_open.h"
#include "file_manager/file_operations.h"
#include "file_manager/listing.h"
#include "file_manager/preview.h"
#include "file_manager/props.h"
#include "file_manager/roots.h"
#include "file_manager/search.h"
#include "framework/args.h"

namespace orvik::file_manager {
namespace {

using framework::CommandCall;
using framework::required;
using framework::with_default;
using Paths = std::vector<std::string>;
using framework::RunsOn;

using Context = std::shared_ptr<const FileManagerContext>;

// A row whose arguments `specs` are read, then the edition checked, then `body` run on them.
template <class Body, class... Specs>
framework::CommandFn command(Context context, Body body, Specs... specs) {
  return [context = std::move(context), body = std::move(body), specs...](CommandCall& call) {
    if constexpr (sizeof...(Specs) == 0) {
      if (auto edition = require_file_manager_app(*context); !edition) return call.reject(edition.error());
      call.answer(body());
    } else {
      auto args = framework::read_args(call, specs...);
      if (!args) return call.reject(args.error());
      if (auto edition = require_file_manager_app(*context); !edition) return call.reject(edition.error());
      call.answer(std::apply(body, std::move(*args)));
    }
  };
}

}  // namespace

void register_file_manager_commands(framework::CommandTable& table, FileManagerContext context) {
  auto shared = std::make_shared<const FileManagerContext>(std::move(context));
  const auto path = required<std::string>("path");
  const auto dest = required<std::string>("dest");
  const auto sources = required<Paths>("sources");
  auto add = [&](const char* name, framework::CommandFn handler) {
    table.add(name, RunsOn::main_thread, std::move(handler));
  };
  add("fm_roots", command(shared, []() -> Result<Json> { return fm_roots(); }));
  add("fm_list", command(shared, fm_list, path));
  add("fm_search", command(
                       shared,
                       [](const std::string& root, const std::string& query,
                          std::uint64_t limit) -> Result<JsonText> { return fm_search(root, query, limit); },
                       required<std::string>("root"), required<std::string>("query"),
                       with_default<std::uint64_t>("limit", default_search_limit)));
  add("fm_preview", command(shared, fm_preview, path));
  add("fm_props", command(
                      shared, [](const std::string& p) { return fm_props(p); }, path));
  add("fm_open", command(shared, fm_open, path));
  add("fm_new_file", command(shared, fm_new_file, path));
  add("fm_mkdir", command(shared, fm_mkdir, path));
  add("fm_rename",
      command(
          shared, [](const std::string& p, const std::string& name) { return fm_rename(p, name); }, path,
          required<std::string>("name")));
  add("fm_copy", command(shared, fm_copy, sources, dest));
  add("fm_move",
      command(
          shared, [](const Paths& s, const std::string& d) { return fm_move(s, d); }, sources, dest));
  add("fm_trash", command(shared, fm_trash, required<Paths>("paths")));
}

}  // namespace orvik::file_manager
