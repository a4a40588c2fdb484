// Where the sign-in requests go and which authorities vouch for it.
#pragma once

#include <string>

namespace orvik::shared_signin {

struct SigninService {
  std::string origin;   // https origin, no path, no trailing "/"
  std::string ca_file;  // an extra trusted CA; empty: the system's authorities only
};

// The build's service origin and CA file (the CA file is empty in release builds). Tests build
// their own SigninService for a local test service instead; there is no run-time switch.
SigninService compiled_signin_service();

}  // namespace orvik::shared_signin
