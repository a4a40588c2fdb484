// The start-up hand-off: when sharing is on and a shared record is stored, the main window opens
// on the service's session address for a fresh one-time ticket, already signed in.
#pragma once

#include <string>

#include "signin/signin_options.h"

namespace orvik::signin {

// Runs once in the set-up step, on the main thread, before any window exists. Seeds
// LAST_SIGNED_OUT_AT with the marker (only when sharing is on); then, under the device lock,
// rotates the stored refresh token, stores the rotated record and mints a ticket. Gives the
// session address for the ticket, with `start_url`'s path as the next page, or `start_url`
// itself on any failure. Writes exactly one "[orvik-signin] start: ..." line; never fails.
std::string startup_signin_handoff(const std::string& start_url, const SigninOptions& options = {});

}  // namespace orvik::signin
