// The two command-line modes: report or end the shared sign-in, print one line and give the
// process's exit code. Neither consults the sharing switch, and neither starts a window.
#pragma once

#include "signin/signin_options.h"

namespace orvik::signin {

// "shared sign-in: signed in" or "shared sign-in: signed out" on standard output (a store
// that cannot be read counts as signed out); always 0.
int run_signin_state_mode(const SigninOptions& options = {});

// Signs out everywhere: "shared sign-in: signed out (record removed)" or "(no record)" on
// standard output and 0; "shared sign-in: sign-out failed (busy)" or "(no-vault)" on standard
// error and 2.
int run_signout_mode(const SigninOptions& options = {});

}  // namespace orvik::signin
