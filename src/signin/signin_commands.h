// The page commands of the shared sign-in, for the dispatcher's table.
//
//   orvik_signin_state        main thread  window            {"signed_in": bool}
//   orvik_signin_mint         async        window, access    true
//   orvik_signin_share        async        window, ticket    true
//   orvik_signin_forget       async        nothing           whether a record existed
//   orvik_signin_forget_here  async        window            whether a record existed; then the
//                                                            window's data is cleared and it
//                                                            shows the panel page again
//
// With sharing off they answer false (`signed_in` false) and touch nothing, except that
// orvik_signin_forget_here still clears its window. All but orvik_signin_forget answer "no" to
// any caller but the shell's own page. Failures are the codes "busy", "refused", "no-vault",
// "bad-token", "bad-ticket", "unavailable", "bad-reply" and "worker". The asynchronous ones hand
// their job, with the answer, to the blocking pool and return, so no worker waits on the lock,
// the credential store or the service.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "framework/command_table.h"
#include "framework/runtime.h"
#include "framework/window.h"
#include "signin/signin_jobs.h"
#include "signin/signin_options.h"

namespace orvik::signin {

struct SigninCommandConfig {
  std::string panel_url;  // the compiled-in panel address
  // The shell's own-page check of a call from the calling window against the panel address.
  std::function<bool(const framework::CommandCall& call, framework::Window& window,
                     std::string_view panel_url)>
      is_own_page;
  SigninOptions options = {};
  JobRunner run_job = framework::spawn_blocking;
};

void register_signin_commands(framework::CommandTable& table, SigninCommandConfig config);

}  // namespace orvik::signin
