// What one shared sign-in operation works with. Each operation builds its own, owns it alone and
// drops it when it ends; building it takes no lock and sends nothing.
#pragma once

#include <chrono>
#include <filesystem>

#include "shared_signin/credential_store.h"
#include "shared_signin/net/http_client.h"
#include "shared_signin/net/signin_service.h"

namespace orvik::shared_signin {

inline constexpr std::chrono::milliseconds signin_lock_timeout{3000};

struct SigninContext {
  // The sign-in folder from signin_dir() and the compiled-in service.
  SigninContext();
  // A given folder (the sign-in jobs compute it before they start) and service (tests point it
  // at a local test service).
  explicit SigninContext(std::filesystem::path folder, SigninService service = compiled_signin_service());

  SharedEntry entry;
  std::filesystem::path folder;
  std::chrono::milliseconds lock_timeout = signin_lock_timeout;
  SigninHttpClient client;
};

}  // namespace orvik::shared_signin
