#pragma once
// A credential store that is never there, for command environments of tests
// that do not touch secrets.
#include "platform/secret_store.h"

namespace chronodeck::test_support {

class UnreachableSecretStore : public platform::SecretStore {
 public:
  std::variant<std::optional<platform::SecretBytes>, platform::SecretStoreError> get(
      const platform::SecretAddress&) override {
    return unreachable();
  }
  std::optional<platform::SecretStoreError> set(const platform::SecretAddress&, const platform::SecretBytes&,
                                                const std::string&) override {
    return unreachable();
  }
  std::optional<platform::SecretStoreError> remove(const platform::SecretAddress&) override { return unreachable(); }

 private:
  static platform::SecretStoreError unreachable() {
    return {platform::SecretStoreError::Kind::unavailable, "not available in this test"};
  }
};

}  // namespace chronodeck::test_support
