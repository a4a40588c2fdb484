// The shared record in a real Secret Service: gnome-keyring in a private D-Bus session
// (scripts/with-secret-service).
#include "shared_signin/credential_store.h"

#include <gtest/gtest.h>
#include <libsecret/secret.h>

namespace orvik::shared_signin {
namespace {

// Put into JSON texts below without escaping, so it must hold no quote, backslash or control
// character.
const std::string token = "abcdefghij012345";

// A schema of another name with the same attributes, as a peer program might use.
const SecretSchema peer_schema = {
    "io.orvik.desktop.Peer",
    SECRET_SCHEMA_NONE,
    {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"username", SECRET_SCHEMA_ATTRIBUTE_STRING}},
    0,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// Copies of what the tests compare, so the libsecret objects can be released first. An item
// without an xdg:schema attribute leaves schema empty.
struct StoredItem {
  std::string label;
  std::string schema;
  std::string content_type;
  std::string collection_path;
};

// Every item that carries the entry's attributes, whatever its schema.
std::vector<StoredItem> items_of(const SharedEntry& entry) {
  GError* error = nullptr;
  // The table has no free functions and only borrows the strings, so entry must outlive it; the
  // casts are there because the table takes non-const pointers.
  GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
  g_hash_table_insert(attributes, const_cast<char*>("service"), const_cast<char*>(entry.service.c_str()));
  g_hash_table_insert(attributes, const_cast<char*>("username"), const_cast<char*>(entry.user.c_str()));
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
  EXPECT_EQ(error, nullptr);
  // The null schema leaves the schema name out of the match, ALL asks for more than the first hit,
  // and LOAD_SECRETS is what makes secret_item_get_secret below give a value.
  GList* found = secret_service_search_sync(
      service, nullptr, attributes,
      static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS),
      nullptr, &error);
  EXPECT_EQ(error, nullptr);
  std::vector<StoredItem> items;
  for (GList* node = found; node; node = node->next) {
    auto* item = SECRET_ITEM(node->data);
    StoredItem stored;
    gchar* label = secret_item_get_label(item);
    stored.label = label;
    g_free(label);
    GHashTable* item_attributes = secret_item_get_attributes(item);
    // libsecret keeps the schema name in this attribute. The pointer belongs to the table, so the
    // text is copied before the unref.
    auto* schema = static_cast<const char*>(g_hash_table_lookup(item_attributes, "xdg:schema"));
    stored.schema = schema ? schema : "";
    g_hash_table_unref(item_attributes);
    if (SecretValue* value = secret_item_get_secret(item)) {
      stored.content_type = secret_value_get_content_type(value);
      secret_value_unref(value);
    }
    std::string path = g_dbus_proxy_get_object_path(G_DBUS_PROXY(item));
    // Drops the item's own part: /org/freedesktop/secrets/collection/login/3 becomes
    // /org/freedesktop/secrets/collection/login.
    stored.collection_path = path.substr(0, path.rfind('/'));
    items.push_back(stored);
  }
  g_list_free_full(found, g_object_unref);
  g_hash_table_unref(attributes);
  g_object_unref(service);
  return items;
}

std::string default_collection_path() {
  GError* error = nullptr;
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
  EXPECT_EQ(error, nullptr);
  // Resolves the default alias to the collection behind it, whose real path can be compared with
  // the paths of items; an empty path means that no default was found.
  SecretCollection* collection = secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT,
                                                                  SECRET_COLLECTION_NONE, nullptr, &error);
  EXPECT_EQ(error, nullptr);
  std::string path = collection ? g_dbus_proxy_get_object_path(G_DBUS_PROXY(collection)) : "";
  if (collection) g_object_unref(collection);
  g_object_unref(service);
  return path;
}

class CredentialStore : public ::testing::Test {
 protected:
  // Runs after a failed assertion too, so that test's item does not stay in the keyring.
  void TearDown() override { (void)delete_shared_record(entry_); }

  // Each test its own service name, so no test sees another's item.
  SharedEntry entry_{std::string("test.") + ::testing::UnitTest::GetInstance()->current_test_info()->name(),
                     shared_user_name};
};

TEST_F(CredentialStore, NothingStoredReadsAsNoRecordAndDeletes) {
  // Two levels: the outer result fails when the store cannot be read, and the inner value is empty
  // when it holds no usable record.
  auto read = read_shared_record(entry_);
  ASSERT_TRUE(read) << read.error();
  EXPECT_FALSE(*read);
  EXPECT_TRUE(delete_shared_record(entry_));
}

TEST_F(CredentialStore, StoredRecordReadsBackUnderTheSharedName) {
  auto record = SharedRecord::create("u1", token);
  ASSERT_TRUE(record);
  ASSERT_TRUE(store_shared_record(entry_, record->to_json()));
  auto read = read_shared_record(entry_);
  ASSERT_TRUE(read) << read.error();
  ASSERT_TRUE(*read);
  EXPECT_EQ((*read)->user_id, "u1");
  EXPECT_EQ((*read)->refresh_token, token);
  EXPECT_EQ((*read)->updated_at, record->updated_at);

  auto items = items_of(entry_);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].label, "shared." + entry_.service);
  EXPECT_EQ(items[0].schema, credential_schema_name);
  EXPECT_EQ(items[0].content_type, "text/plain");
  EXPECT_EQ(items[0].collection_path, default_collection_path());
}

TEST_F(CredentialStore, StoringAgainReplacesTheSecret) {
  ASSERT_TRUE(store_shared_record(entry_, SharedRecord::create("first", token)->to_json()));
  ASSERT_TRUE(store_shared_record(entry_, SharedRecord::create("second", token)->to_json()));
  // Both stores use the same attributes and schema, so the second overwrites the first item
  // instead of adding one.
  EXPECT_EQ(items_of(entry_).size(), 1u);
  auto read = read_shared_record(entry_);
  ASSERT_TRUE(read && *read);
  EXPECT_EQ((*read)->user_id, "second");
}

TEST_F(CredentialStore, EntriesAreKeptApartByServiceAndUser) {
  ASSERT_TRUE(store_shared_record(entry_, SharedRecord::create("u1", token)->to_json()));
  // The first differs from entry_ only in the service, the second only in the user, so a
  // difference in either one must be enough to miss.
  for (const SharedEntry& other :
       {SharedEntry{entry_.service + ".other", entry_.user}, SharedEntry{entry_.service, "other"}}) {
    auto read = read_shared_record(other);
    ASSERT_TRUE(read) << read.error();
    EXPECT_FALSE(*read);
  }
}

TEST_F(CredentialStore, ItemOfAPeerIsFoundByItsAttributes) {
  GError* error = nullptr;
  std::string text = SharedRecord::create("peer", token)->to_json();
  // Stored under peer_schema, so xdg:schema differs from what store_shared_record writes; read and
  // delete must therefore go by service and username alone.
  ASSERT_TRUE(secret_password_store_sync(&peer_schema, SECRET_COLLECTION_DEFAULT, "peer", text.c_str(),
                                         nullptr, &error, "service", entry_.service.c_str(), "username",
                                         entry_.user.c_str(), nullptr));
  auto read = read_shared_record(entry_);
  ASSERT_TRUE(read && *read);
  EXPECT_EQ((*read)->user_id, "peer");
  ASSERT_TRUE(delete_shared_record(entry_));
  EXPECT_TRUE(items_of(entry_).empty());
}

TEST_F(CredentialStore, StoredTextThatIsNoValidRecordReadsAsNoneAndStays) {
  // Two of the texts join a valid record with a NUL byte. Read as a C string, the one with the NUL
  // behind the record would pass as valid; its length of 11 counts the NUL and the 10 characters
  // after it.
  const std::string texts[] = {
      "not json",
      R"({"v":2,"user_id":"u1","refresh_token":")" + token + R"("})",
      R"({"v":1,"v":1,"user_id":"u1","refresh_token":")" + token + R"("})",
      "",
      R"({"v":1,"user_id":"u1","refresh_token":")" + token + R"("})" + std::string("\0{\"peer\":1}", 11),
      std::string(1, '\0') + R"({"v":1,"user_id":"u1","refresh_token":")" + token + R"("})"};
  for (const std::string& text : texts) {
    // Each store replaces the text before it, so the count of one below holds in every round.
    ASSERT_TRUE(store_shared_record(entry_, text));
    auto read = read_shared_record(entry_);
    ASSERT_TRUE(read) << read.error();
    EXPECT_FALSE(*read) << text;
    EXPECT_EQ(items_of(entry_).size(), 1u) << "reading does not repair or delete";
  }
}

TEST_F(CredentialStore, SecretThatIsNotUtf8IsAStoreError) {
  // The byte 0xff never occurs in UTF-8. Unlike text that does not parse, it must come back as an
  // error, not as no record.
  ASSERT_TRUE(store_shared_record(entry_, "{\"v\":1,\"user_id\":\"u\xff\"}"));
  auto read = read_shared_record(entry_);
  ASSERT_FALSE(read);
  EXPECT_FALSE(read.error().empty());
}

TEST_F(CredentialStore, DeleteRemovesTheItem) {
  ASSERT_TRUE(store_shared_record(entry_, SharedRecord::create("u1", token)->to_json()));
  ASSERT_TRUE(delete_shared_record(entry_));
  auto read = read_shared_record(entry_);
  ASSERT_TRUE(read);
  EXPECT_FALSE(*read);
  // Deleting again with nothing left is a success, not an error.
  EXPECT_TRUE(delete_shared_record(entry_));
}

}  // namespace
}  // namespace orvik::shared_signin
