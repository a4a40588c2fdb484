// The suite-wide sharing switch.
#pragma once

namespace orvik::shared_signin {

// False only when ORVIK_SHARED_SIGNIN, trimmed of white space, is exactly "0"; read afresh on
// every call so that a change of the environment takes effect at once.
bool shared_signin_enabled();

}  // namespace orvik::shared_signin
