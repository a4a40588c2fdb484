// The one item of the shared record in the Secret Service, through libsecret.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shared_signin/credential_store.h"
#include "util/result.h"

namespace orvik::shared_signin {

// The secret's bytes as stored; none when no item matches. Errors are GError messages.
Result<std::optional<std::string>> lookup_secret(const SharedEntry& entry);
Status store_secret(const SharedEntry& entry, std::string_view secret);
Status clear_secret(const SharedEntry& entry);

}  // namespace orvik::shared_signin
