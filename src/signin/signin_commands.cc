/*
 * Connects the page's sign-in commands to the jobs behind them. register_signin_commands adds the
 * table rows, which share one configuration, and the handlers other than signin_forget first check
 * that the call comes from the shell's own page. The state command reads the store itself and
 * answers at once. The others pass their work to `run_job` and answer from a callback when it
 * ends; for orvik_signin_forget_here that callback also clears the window and loads the panel page
 * before it answers.
 */
#include "signin/signin_commands.h"

#include <memory>

#include "framework/args.h"
#include "shared_signin/credential_store.h"
#include "shared_signin/signed_out_marker.h"
#include "shared_signin/signin_context.h"
#include "shared_signin/signin_dir.h"
#include "shared_signin/signin_switch.h"
#include "signin/job_runner.h"
#include "signin/last_signed_out_at.h"
#include "signin/signin_log.h"
#include "util/url.h"

namespace orvik::signin {
namespace {

using framework::CommandCall;
using framework::RunsOn;
using Config = std::shared_ptr<const SigninCommandConfig>;

constexpr const char* not_own_page = "no";

void answer_bool(const framework::Responder& responder, const Result<bool>& answer) {
  if (!answer) return responder.reject(answer.error());
  responder.resolve(*answer);
}

// The answer of a command whose job runs on the blocking pool: the job answers when it ends.
auto answer_bool_to(const CommandCall& call) {
  // The lambda holds a responder rather than a reference to `call`, because the answer may come
  // after the handler has returned.
  return [responder = call.responder()](const Result<bool>& answer) { answer_bool(responder, answer); };
}

void signin_state(CommandCall& call, const SigninCommandConfig& config) {
  auto window = call.window();
  if (!window) return call.reject(window.error());
  if (!config.is_own_page(call, **window, config.panel_url)) return call.reject(not_own_page);
  bool signed_in = false;
  if (shared_signin::shared_signin_enabled()) {
    shared_signin::SigninContext context(shared_signin::signin_dir(), config.options.service);
    auto record = shared_signin::read_shared_record(context.entry);
    // A store that cannot be read gives the same false as an empty one; the command does not fail
    // over it.
    signed_in = record && record->has_value();
  }
  call.resolve(Json{{"signed_in", signed_in}});
}

using PageJob = SigninResult<bool> (*)(const std::string&, const std::filesystem::path&,
                                       const SigninOptions&);

// orvik_signin_mint and orvik_signin_share: the same steps with their own argument and job.
void page_value_job(CommandCall& call, const SigninCommandConfig& config, std::string_view key, PageJob job) {
  auto window = call.window();
  if (!window) return call.reject(window.error());
  auto value = framework::read_arg(call, framework::required<std::string>(key));
  if (!value) return call.reject(value.error());
  // The argument is read before this check, so a call that lacks it is rejected for that,
  // whichever page it comes from.
  if (!config.is_own_page(call, **window, config.panel_url)) return call.reject(not_own_page);
  if (!shared_signin::shared_signin_enabled()) return call.resolve(false);
  // The job owns its value, folder and options, since the handler's locals are gone once it has
  // returned.
  hand_off_job(
      config.run_job,
      [job, value = std::move(*value), folder = shared_signin::signin_dir(), options = config.options] {
        return job(value, folder, options);
      },
      answer_bool_to(call));
}

void signin_forget(CommandCall& call, const SigninCommandConfig& config) {
  run_forget_job(config.options, config.run_job, answer_bool_to(call));
}

void signin_forget_here(CommandCall& call, const SigninCommandConfig& config) {
  auto window = call.window();
  if (!window) return call.reject(window.error());
  if (!config.is_own_page(call, **window, config.panel_url)) return call.reject(not_own_page);
  // With sharing off, run_forget_job calls this callback at once with false, which is not a
  // failure, so the window is still cleared and the page gets false.
  run_forget_job(config.options, config.run_job,
                 [responder = call.responder(), window = *window,
                  panel_url = config.panel_url](const Result<bool>& found) {
                   // A failed sign-out leaves the window's data and page as they are.
                   if (!found) return responder.reject(found.error());
                   // The sign-out this process has just announced is no news to its own watcher.
                   raise_last_signed_out_at(shared_signin::read_signed_out_at(shared_signin::signin_dir()));
                   log_signin("forget: this app clears its cookies now");
                   (void)window->clear_browsing_data();
                   // A panel address that does not parse skips the navigation, and the command
                   // still resolves.
                   if (parse_url(panel_url)) (void)window->navigate(panel_url);
                   responder.resolve(*found);
                 });
}

}  // namespace

void register_signin_commands(framework::CommandTable& table, SigninCommandConfig config) {
  // Each table entry holds this pointer, so the configuration lives as long as the last handler
  // that uses it.
  Config shared = std::make_shared<const SigninCommandConfig>(std::move(config));
  auto row = [&](const char* name, RunsOn runs_on,
                 void (*handler)(CommandCall&, const SigninCommandConfig&)) {
    table.add(name, runs_on, [shared, handler](CommandCall& call) { handler(call, *shared); });
  };
  row("orvik_signin_state", RunsOn::main_thread, signin_state);
  row("orvik_signin_mint", RunsOn::async_task, [](CommandCall& call, const SigninCommandConfig& c) {
    page_value_job(call, c, "access", signin_mint_task);
  });
  row("orvik_signin_share", RunsOn::async_task, [](CommandCall& call, const SigninCommandConfig& c) {
    page_value_job(call, c, "ticket", signin_adopt_task);
  });
  row("orvik_signin_forget", RunsOn::async_task, signin_forget);
  row("orvik_signin_forget_here", RunsOn::async_task, signin_forget_here);
}

}  // namespace orvik::signin
