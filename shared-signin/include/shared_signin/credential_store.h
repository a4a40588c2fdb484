// The shared record in the user's credential store (the Secret Service, through libsecret).
//
// Every program of the suite names the item the same way: schema "io.orvik.desktop.SharedSignin",
// attributes "service" (the build's credential-store service name) and "username" ("shared"),
// matched on the attributes alone; label "shared." + service; stored in the default collection;
// the secret is the record's JSON text (text/plain). There is no plain-file fallback: without a
// secret service every operation fails with the store's message.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shared_signin/shared_record.h"
#include "util/result.h"

namespace orvik::shared_signin {

inline constexpr const char* credential_schema_name = "io.orvik.desktop.SharedSignin";
inline constexpr const char* shared_user_name = "shared";

struct SharedEntry {
  std::string service;
  std::string user;
};

// The build's service name and the user "shared".
SharedEntry shared_entry();

// The valid stored record; none when nothing is stored or the stored text is no valid record;
// the store's message when it fails (a secret that is not UTF-8 is such a failure). Read-only.
Result<std::optional<SharedRecord>> read_shared_record(const SharedEntry& entry);
// Writes `text` as the secret, creating the item or replacing its secret.
Status store_shared_record(const SharedEntry& entry, std::string_view text);
// Deletes the item; nothing stored counts as success.
Status delete_shared_record(const SharedEntry& entry);

}  // namespace orvik::shared_signin
