// Sign out everywhere: end the stored session at the service, delete the shared record and
// advance the sign-out marker that every running program of the suite watches.
#pragma once

#include "shared_signin/signin_context.h"
#include "signin/signin_failure.h"
#include "signin/signin_options.h"

namespace orvik::signin {

// Under the device lock: reads the record, asks the service to sign its user out everywhere
// (the answer is not looked at), deletes the record and advances the marker, also when no
// record was stored. True when a valid record was stored. Fails only with Busy (lock not
// taken) or NoVault (the store could not be read or the record not deleted; the marker then
// keeps its value).
SigninResult<bool> forget_shared_session(shared_signin::SigninContext& context, const SigninOptions& options);

}  // namespace orvik::signin
