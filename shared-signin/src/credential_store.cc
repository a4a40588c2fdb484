/*
 * Passes the shared record's operations on to the secret store helpers; reading checks the text,
 * while storing hands it over unvalidated.
 */
#include "shared_signin/credential_store.h"

#include <orvik/build_settings.h>

#include "secret_store.h"
#include "util/text.h"

namespace orvik::shared_signin {

SharedEntry shared_entry() { return {build::credential_service, shared_user_name}; }

Result<std::optional<SharedRecord>> read_shared_record(const SharedEntry& entry) {
  auto secret = lookup_secret(entry);
  if (!secret) return std::unexpected(secret.error());
  // Nothing stored is a success holding an empty optional, which callers can tell from a store
  // failure.
  if (!*secret) return std::optional<SharedRecord>();
  if (!is_valid_utf8(**secret)) return fail("the stored shared sign-in secret is not valid UTF-8 text");
  return SharedRecord::from_json(**secret);
}

Status store_shared_record(const SharedEntry& entry, std::string_view text) {
  return store_secret(entry, text);
}

Status delete_shared_record(const SharedEntry& entry) { return clear_secret(entry); }

}  // namespace orvik::shared_signin
