#pragma once
// The credential store on Linux: the desktop session's Secret Service
// (gnome-keyring, KeePassXC, KWallet's bridge) through libsecret. Never a file
// of our own and never plain text: without a reachable service every call
// fails with an "unavailable" error.
//
// Stored form (fixed; later versions must keep reading it, see
// docs/credential-store.md):
//   item in the default collection, schema (xdg:schema) "cz.quorvex.chronodeck.Credential"
//   attributes  service = "Chronodeck", username = <key>, target = "<key>.Chronodeck"
//   label       "<comment>: <target>" (for people; never read)
//   secret      the bytes handed in (the text as UTF-16LE), content type application/octet-stream
// Look-up and removal match the schema and `target` only.
#include "platform/secret_store.h"

namespace chronodeck::platform {

inline constexpr const char* kSecretSchemaName = "cz.quorvex.chronodeck.Credential";
inline constexpr const char* kSecretServiceAttribute = "service";
inline constexpr const char* kSecretUserAttribute = "username";
inline constexpr const char* kSecretTargetAttribute = "target";
inline constexpr const char* kSecretContentType = "application/octet-stream";

class LibsecretStore final : public SecretStore {
 public:
  std::variant<std::optional<SecretBytes>, SecretStoreError> get(const SecretAddress& address) override;
  std::optional<SecretStoreError> set(const SecretAddress& address, const SecretBytes& secret,
                                      const std::string& comment) override;
  std::optional<SecretStoreError> remove(const SecretAddress& address) override;
};

}  // namespace chronodeck::platform
