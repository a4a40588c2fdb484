/*
 * Bundles the shared entry, the sign-in folder and an HTTP client; by default signin_dir() picks
 * the folder.
 */
#include "shared_signin/signin_context.h"

#include "shared_signin/signin_dir.h"

namespace orvik::shared_signin {

SigninContext::SigninContext() : SigninContext(signin_dir()) {}

SigninContext::SigninContext(std::filesystem::path folder, SigninService service)
    : entry(shared_entry()), folder(std::move(folder)), client(signin_http_client(std::move(service))) {}

}  // namespace orvik::shared_signin
