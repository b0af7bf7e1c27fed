/*
 * Keeps secrets in the desktop's Secret Service through libsecret's blocking calls. Each operation
 * connects first, builds an attribute table from the address, makes one request and translates a
 * GError into the store's own error. Entries are written with service, user and target, but found
 * and removed by target alone. Errors come in two kinds: no store can be reached or unlocked, or
 * the store answered and refused. The smart pointers release what libsecret hands over on every
 * return path.
 */
#include "platform/linux/libsecret_store.h"

#include <libsecret/secret.h>

#include <memory>

namespace chronodeck::platform {
namespace {

// The schema is static because its address is handed to libsecret on each call. SECRET_SCHEMA_NONE
// makes searches match the schema name as well as the attributes, so another program's items with
// an equal target are not found. The null name ends the attribute list.
const SecretSchema* credential_schema() {
  static const SecretSchema schema = {
      kSecretSchemaName,
      SECRET_SCHEMA_NONE,
      {
          {kSecretServiceAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING},
          {kSecretUserAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING},
          {kSecretTargetAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING},
          {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
      },
  };
  return &schema;
}

// unique_ptr skips its deleter for a null pointer, so none of these deleters has to test for one.
struct GErrorFree {
  void operator()(GError* e) const { g_error_free(e); }
};
using ErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct GObjectUnref {
  void operator()(gpointer o) const { g_object_unref(o); }
};
using ServicePtr = std::unique_ptr<SecretService, GObjectUnref>;

struct HashTableUnref {
  void operator()(GHashTable* t) const { g_hash_table_unref(t); }
};
using AttributesPtr = std::unique_ptr<GHashTable, HashTableUnref>;

// The search hands over both the list and a reference to each item, so both are released. An item
// needed beyond the list's life must get a reference of its own.
struct ItemListFree {
  void operator()(GList* l) const { g_list_free_full(l, g_object_unref); }
};
using ItemListPtr = std::unique_ptr<GList, ItemListFree>;

struct SecretValueUnref {
  void operator()(SecretValue* v) const { secret_value_unref(v); }
};
using ValuePtr = std::unique_ptr<SecretValue, SecretValueUnref>;

// The bus or the service is missing, or the keyring stays locked: there is
// no store to talk to, as opposed to a store that refused.
bool means_unavailable(const GError* e) {
  if (e->domain == G_IO_ERROR) return true;  // no session bus, connection closed
  // Of libsecret's own errors only a locked keyring counts as unavailable; the others come from a
  // service that did answer.
  if (e->domain == SECRET_ERROR) return e->code == SECRET_ERROR_IS_LOCKED;
  if (e->domain == G_DBUS_ERROR) {
    // These codes mean that no service owns the name, that it did not reply, or that it could not
    // be started. Other bus errors, such as access denied, are reported as failures.
    switch (e->code) {
      case G_DBUS_ERROR_SERVICE_UNKNOWN:
      case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
      case G_DBUS_ERROR_NO_SERVER:
      case G_DBUS_ERROR_DISCONNECTED:
      case G_DBUS_ERROR_NO_REPLY:
      case G_DBUS_ERROR_TIMEOUT:
      case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
      case G_DBUS_ERROR_SPAWN_FORK_FAILED:
      case G_DBUS_ERROR_SPAWN_CHILD_EXITED:
      case G_DBUS_ERROR_SPAWN_CHILD_SIGNALED:
      case G_DBUS_ERROR_SPAWN_FAILED:
      case G_DBUS_ERROR_SPAWN_SERVICE_INVALID:
      case G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND:
      case G_DBUS_ERROR_SPAWN_NO_MEMORY:
        return true;
      default:
        return false;
    }
  }
  return false;
}

SecretStoreError to_store_error(const GError* e) {
  return SecretStoreError{means_unavailable(e) ? SecretStoreError::Kind::unavailable : SecretStoreError::Kind::failure,
                          e->message ? e->message : "unknown error"};
}

// Takes ownership of raw and frees it. The given kind and fallback text are used only when
// libsecret reported failure without setting an error; otherwise the error itself decides the
// kind.
SecretStoreError error_or(GError* raw, SecretStoreError::Kind kind, const char* fallback) {
  ErrorPtr e(raw);
  if (e) return to_store_error(e.get());
  return SecretStoreError{kind, fallback};
}

// The session's shared service proxy, with an encrypted session for secrets.
std::variant<ServicePtr, SecretStoreError> connect() {
  GError* raw = nullptr;
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &raw);
  if (!service) {
    ErrorPtr e(raw);
    // Every error at this point is reported as unavailable without looking at its code, since
    // without a connection there is no store that could have refused.
    return SecretStoreError{SecretStoreError::Kind::unavailable, e ? e->message : "no Secret Service"};
  }
  return ServicePtr(service);
}

// The attribute strings are owned by the caller and outlive the table.
AttributesPtr attributes(std::initializer_list<std::pair<const char*, const std::string*>> entries) {
  // The table is created without free functions, so it stores bare pointers and dropping it leaves
  // the strings alone. An address must therefore stay alive and unchanged until the call using the
  // table returns.
  AttributesPtr table(g_hash_table_new(g_str_hash, g_str_equal));
  for (const auto& [name, value] : entries) {
    g_hash_table_insert(table.get(), const_cast<char*>(name), const_cast<char*>(value->c_str()));
  }
  return table;
}

}  // namespace

// Three outcomes are kept apart: the secret, an empty optional when no entry exists, and an error.
std::variant<std::optional<SecretBytes>, SecretStoreError> LibsecretStore::get(const SecretAddress& address) {
  auto connected = connect();
  if (auto* error = std::get_if<SecretStoreError>(&connected)) return *error;
  SecretService* service = std::get<ServicePtr>(connected).get();

  auto query = attributes({{kSecretTargetAttribute, &address.target}});
  GError* raw = nullptr;
  // Without SECRET_SEARCH_ALL at most one item comes back. The flags ask for a locked item to be
  // unlocked, which may prompt the user and block this call, and for the secret to be loaded along
  // with the item.
  ItemListPtr items(secret_service_search_sync(
      service, credential_schema(), query.get(),
      static_cast<SecretSearchFlags>(SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS), nullptr, &raw));
  if (raw) return error_or(raw, SecretStoreError::Kind::failure, "");
  // GLib's empty list is a null pointer, so this means that nothing matched.
  if (!items) return std::optional<SecretBytes>();

  auto* item = static_cast<SecretItem*>(items->data);
  ValuePtr value(secret_item_get_secret(item));
  if (!value) {
    // Found but still locked: the unlock was refused or could not be asked for.
    return SecretStoreError{SecretStoreError::Kind::unavailable, "the keyring holding the entry is locked"};
  }
  // The length comes from libsecret, not from a terminating NUL, so a secret may contain zero
  // bytes. The bytes belong to value, which lives until the function returns.
  gsize length = 0;
  const gchar* bytes = secret_value_get(value.get(), &length);
  return std::optional<SecretBytes>(SecretBytes(reinterpret_cast<const unsigned char*>(bytes), length));
}

std::optional<SecretStoreError> LibsecretStore::set(const SecretAddress& address, const SecretBytes& secret,
                                                    const std::string& comment) {
  auto connected = connect();
  if (auto* error = std::get_if<SecretStoreError>(&connected)) return *error;
  SecretService* service = std::get<ServicePtr>(connected).get();

  // All three attributes are stored, though lookups use the target alone, so two addresses that
  // differ only in user but share a target would be found by the same query.
  auto fields = attributes({{kSecretServiceAttribute, &address.service},
                            {kSecretUserAttribute, &address.user},
                            {kSecretTargetAttribute, &address.target}});
  // libsecret copies the bytes into its own memory, which it wipes when freed.
  ValuePtr value(secret_value_new(reinterpret_cast<const gchar*>(secret.data()), static_cast<gssize>(secret.size()),
                                  kSecretContentType));
  // This is the name shown in keyring managers: comment "Login" and target "abc" give "Login:
  // abc".
  const std::string label = comment + ": " + address.target;
  GError* raw = nullptr;
  // The same attributes always mean the same target, so the service replaces
  // an existing entry as a whole.
  const gboolean stored = secret_service_store_sync(
      service, credential_schema(), fields.get(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.get(), nullptr, &raw);
  if (!stored) return error_or(raw, SecretStoreError::Kind::failure, "the secret was not stored");
  return std::nullopt;
}

std::optional<SecretStoreError> LibsecretStore::remove(const SecretAddress& address) {
  auto connected = connect();
  if (auto* error = std::get_if<SecretStoreError>(&connected)) return *error;
  SecretService* service = std::get<ServicePtr>(connected).get();

  auto query = attributes({{kSecretTargetAttribute, &address.target}});
  GError* raw = nullptr;
  // False without an error means there was nothing to remove.
  secret_service_clear_sync(service, credential_schema(), query.get(), nullptr, &raw);
  // The error pointer decides here, not the return value, so removing an entry that does not exist
  // succeeds.
  if (raw) return error_or(raw, SecretStoreError::Kind::failure, "");
  return std::nullopt;
}

std::unique_ptr<SecretStore> make_system_secret_store() { return std::make_unique<LibsecretStore>(); }

}  // namespace chronodeck::platform
