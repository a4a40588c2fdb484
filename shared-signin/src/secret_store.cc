/*
 * Looks up, stores and deletes one secret with libsecret's blocking calls, identified by the
 * service and user of a SharedEntry. The three functions share one schema and the same pair of
 * attributes, so what one stores the others find. Each takes over the GError that libsecret may
 * set and turns it into a failed result.
 */
#include "secret_store.h"

#include <libsecret/secret.h>

#include <memory>

namespace orvik::shared_signin {
namespace {

// Lookups match on "service" and "username" only, not on the schema name, so that an item that
// any program of the suite stored under these attributes is found.
const SecretSchema& shared_schema() {
  // Static, so the schema stays at one address for the whole run. The entry with a null name ends
  // the attribute list.
  static const SecretSchema schema = {
      credential_schema_name,
      SECRET_SCHEMA_DONT_MATCH_NAME,
      {
          {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {"username", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
      },
      0,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
  };
  return schema;
}

// unique_ptr does not call its deleter on null, so an unset error or value needs no extra check.
struct ErrorDeleter {
  void operator()(GError* error) const { g_error_free(error); }
};
struct ValueDeleter {
  void operator()(SecretValue* value) const { secret_value_unref(value); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorDeleter>;
using ValuePtr = std::unique_ptr<SecretValue, ValueDeleter>;

std::string message_of(const ErrorPtr& error) {
  return error->message ? error->message : "secret service error";
}

}  // namespace

Result<std::optional<std::string>> lookup_secret(const SharedEntry& entry) {
  GError* raw_error = nullptr;
  // The attributes are passed as name and value pairs, and the closing nullptr marks their end;
  // without it libsecret would read past the arguments.
  ValuePtr value(secret_password_lookup_binary_sync(&shared_schema(), nullptr, &raw_error, "service",
                                                    entry.service.c_str(), "username", entry.user.c_str(),
                                                    nullptr));
  ErrorPtr error(raw_error);
  // The error is checked first, because a null value alone only means that no item matched.
  if (error) return fail(message_of(error));
  if (!value) return std::optional<std::string>();
  gsize length = 0;
  const gchar* bytes = secret_value_get(value.get(), &length);
  // Copied by length, so NUL bytes inside the secret survive, and copied before `value` gives up
  // its reference to the buffer.
  return std::optional<std::string>(std::string(bytes, length));
}

Status store_secret(const SharedEntry& entry, std::string_view secret) {
  // The explicit length matters because a string_view need not end in NUL; a negative one would
  // make libsecret search for the end.
  ValuePtr value(secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain"));
  std::string label = "shared." + entry.service;
  GError* raw_error = nullptr;
  // An item already stored under the same attributes is updated rather than doubled. The outcome
  // is taken from the error, not from the returned flag.
  secret_password_store_binary_sync(&shared_schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.get(),
                                    nullptr, &raw_error, "service", entry.service.c_str(), "username",
                                    entry.user.c_str(), nullptr);
  ErrorPtr error(raw_error);
  if (error) return fail(message_of(error));
  return ok();
}

Status clear_secret(const SharedEntry& entry) {
  GError* raw_error = nullptr;
  // FALSE without an error means there was nothing to delete, which is success here.
  secret_password_clear_sync(&shared_schema(), nullptr, &raw_error, "service", entry.service.c_str(),
                             "username", entry.user.c_str(), nullptr);
  ErrorPtr error(raw_error);
  if (error) return fail(message_of(error));
  return ok();
}

}  // namespace orvik::shared_signin
