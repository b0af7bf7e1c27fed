#pragma once
// The self-update facility: asks the update endpoint for a newer version,
// downloads the offered package, accepts it only with a good minisign
// signature by the built-in key, and installs exactly those bytes by
// replacing the program file atomically. Every operation blocks: run them on
// the worker pool.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "base/arg_reader.h"
#include "update/update_offer.h"

namespace chronodeck::update {

struct UpdaterConfig {
  // "<server>/api/ext/v1/app/update/{{target}}/{{arch}}/{{current_version}}"
  std::string endpoint_template;
  std::string current_version;
  std::string target;
  std::string arch;
  std::string public_key;            // base64 of the minisign public-key file
  std::string ca_file;               // a CA bundle trusted besides the system's (test builds only); empty: none
  std::filesystem::path executable;  // the program file an install replaces
};

// The endpoint address for this program.
std::string endpoint_url(const UpdaterConfig& config);

struct VerifiedPackage {
  std::string bytes;
};

class Updater {
 public:
  explicit Updater(UpdaterConfig config) : config_(std::move(config)) {}

  // The offer of a version newer than the running one; nothing when the
  // endpoint answers 204 or offers nothing newer; an error text otherwise.
  // `headers` go to the endpoint only (it is the server's own address).
  std::variant<std::optional<UpdateOffer>, std::string> check(const TextMap& headers,
                                                              std::chrono::milliseconds time_limit) const;

  // The package of `offer`, once its signature checks out. The check's
  // headers are sent along only when the package lies on the endpoint's origin.
  std::variant<VerifiedPackage, std::string> download(const UpdateOffer& offer, const TextMap& check_headers) const;

  // Replaces the program file with the package: a new file beside it with the
  // same rights, flushed to disk, renamed over it. An error text on failure,
  // and then the program file is unchanged.
  std::optional<std::string> install(const VerifiedPackage& package) const;

  const UpdaterConfig& config() const { return config_; }

 private:
  UpdaterConfig config_;
};

inline constexpr std::size_t kMaxPackageBytes = 512u * 1024u * 1024u;

}  // namespace chronodeck::update
