#include "remote/remote_commands.h"

#include <functional>
#include <memory>
#include <string>

#include "framework/args.h"
#include "remote/engine_info.h"
#include "remote/engine_lookup.h"
#include "remote/engine_run.h"
#include "remote/engine_scripts.h"
#include "remote/password_rules.h"

namespace orvik::remote {
namespace {

namespace fs = std::filesystem;
using framework::CommandCall;
using framework::RunsOn;

constexpr char other_edition[] = "not the remote-desktop app";
constexpr char no_engine[] = "engine not installed";

Result<Json> null_or(const Status& status) {
  if (!status) return fail(status.error());
  return Json(nullptr);
}

Result<Json> rd_start(const RemoteContext& context) {
  if (!is_remote_desktop_app(context.panel_url)) return fail(other_edition);
  const auto engine = find_remote_engine(context.own_folder);
  if (!engine) return fail(no_engine);
  return null_or(run_powershell_script(install_service_script(*engine)));
}

Result<Json> rd_set_password(const RemoteContext& context, const std::string& password) {
  if (!is_remote_desktop_app(context.panel_url)) return fail(other_edition);
  if (!is_acceptable_password(password)) return fail("bad password");
  const auto engine = find_remote_engine(context.own_folder);
  if (!engine) return fail(no_engine);
  return null_or(run_powershell_script(set_password_script(*engine, password)));
}

Result<Json> rd_new_password(const RemoteContext& context) {
  if (!is_remote_desktop_app(context.panel_url)) return fail(other_edition);
  const auto engine = find_remote_engine(context.own_folder);
  if (!engine) return fail(no_engine);
  // The engine shows the new password itself; it is not passed on.
  auto ran = run_remote_engine(*engine, "--orvik-new-password");
  if (!ran) return fail(ran.error());
  return Json(nullptr);
}

Result<Json> rd_info(const RemoteContext& context) {
  if (!is_remote_desktop_app(context.panel_url)) return fail(other_edition);
  const auto engine = find_remote_engine(context.own_folder);
  if (!engine) return engine_not_found_info();
  auto output = run_remote_engine(*engine, "--orvik-info");
  if (!output) return fail(output.error());
  return read_remote_engine_info(*output);
}

using Body = std::function<Result<Json>(const RemoteContext&)>;

framework::CommandFn without_arguments(std::shared_ptr<const RemoteContext> context, Body body) {
  return [context = std::move(context), body = std::move(body)](CommandCall& call) {
    call.answer(body(*context));
  };
}

}  // namespace

void register_remote_commands(framework::CommandTable& table, RemoteContext context) {
  auto shared = std::make_shared<const RemoteContext>(std::move(context));
  table.add("orvik_rd_start", RunsOn::async_task, without_arguments(shared, rd_start));
  table.add("orvik_rd_set_password", RunsOn::async_task, [shared](CommandCall& call) {
    auto password = framework::read_arg(call, framework::required<std::string>("password"));
    if (!password) return call.reject(password.error());
    call.answer(rd_set_password(*shared, *password));
  });
  table.add("orvik_rd_new_password", RunsOn::async_task, without_arguments(shared, rd_new_password));
  table.add("orvik_rd_info", RunsOn::async_task, without_arguments(shared, rd_info));
}

}  // namespace orvik::remote
