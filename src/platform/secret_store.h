#pragma once
// The operating system's credential store behind a narrow interface: one
// secret (bytes) per entry. The command bodies decide what the bytes are and
// how an entry is named; a store only keeps them. Errors travel as values.
// Main thread only.
#include <sodium.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace chronodeck::platform {

// Overwrites `size` bytes at `data` with zeros in a way the compiler keeps.
inline void wipe_bytes(void* data, std::size_t size) { sodium_memzero(data, size); }

// Secret bytes that are wiped when they are released. Move-only, so no stray
// copy is left behind.
class SecretBytes {
 public:
  SecretBytes() = default;
  explicit SecretBytes(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {}
  SecretBytes(const unsigned char* data, std::size_t size) : bytes_(data, data + size) {}
  ~SecretBytes() { wipe_bytes(bytes_.data(), bytes_.size()); }
  SecretBytes(SecretBytes&&) noexcept = default;
  SecretBytes& operator=(SecretBytes&& other) noexcept {
    if (this != &other) {
      wipe_bytes(bytes_.data(), bytes_.size());
      bytes_ = std::move(other.bytes_);
    }
    return *this;
  }
  SecretBytes(const SecretBytes&) = delete;
  SecretBytes& operator=(const SecretBytes&) = delete;

  const unsigned char* data() const { return bytes_.data(); }
  std::size_t size() const { return bytes_.size(); }
  // Grows without leaving an unwiped copy behind (the caller reserves first).
  std::vector<unsigned char>& bytes() { return bytes_; }

 private:
  std::vector<unsigned char> bytes_;
};

// How an entry is found: the target name alone; service and user are stored
// with it for people and tools that browse the store.
struct SecretAddress {
  std::string service;
  std::string user;
  std::string target;
};

struct SecretStoreError {
  enum class Kind {
    unavailable,  // no credential store can be reached (no service, no session, locked)
    failure,      // the store answered with an error
  };
  Kind kind = Kind::failure;
  std::string detail;  // the system's own text
};

class SecretStore {
 public:
  virtual ~SecretStore() = default;

  // The entry's secret, or nothing when there is no entry.
  virtual std::variant<std::optional<SecretBytes>, SecretStoreError> get(const SecretAddress& address) = 0;
  // Creates the entry or replaces it as a whole. `comment` describes the
  // writer; it is stored for people, never read back.
  virtual std::optional<SecretStoreError> set(const SecretAddress& address, const SecretBytes& secret,
                                              const std::string& comment) = 0;
  // Removing an entry that does not exist is not an error.
  virtual std::optional<SecretStoreError> remove(const SecretAddress& address) = 0;
};

// The store of the desktop session (Secret Service on Linux).
std::unique_ptr<SecretStore> make_system_secret_store();

}  // namespace chronodeck::platform
