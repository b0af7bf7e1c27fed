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
#include "base/stop_flag.h"
#include "update/bounded_buffer.h"
#include "update/update_offer.h"

namespace chronodeck::update {

inline constexpr std::size_t kMaxPackageBytes = 512u * 1024u * 1024u;
// The slowest average rate a package download may keep up: the download's
// overall deadline is the time the largest allowed package takes at this rate
// (about 34 minutes for 512 MiB).
inline constexpr std::size_t kSlowestPackageBytesPerSecond = 256u * 1024u;

struct UpdaterConfig {
  // "<server>/api/ext/v1/app/update/{{target}}/{{arch}}/{{current_version}}"
  std::string endpoint_template;
  std::string current_version;
  std::string target;
  std::string arch;
  std::string public_key;  // base64 of the minisign public-key file
  // A CA bundle trusted in place of the system's store (test builds only);
  // empty: the system's store.
  std::string ca_file;
  std::filesystem::path executable;  // the program file an install replaces
  std::size_t max_package_bytes = kMaxPackageBytes;
  std::size_t slowest_bytes_per_second = kSlowestPackageBytesPerSecond;
};

// The endpoint address for this program.
std::string endpoint_url(const UpdaterConfig& config);
// The target a release must be signed for: "<target>-<arch>".
std::string release_target(const UpdaterConfig& config);
// How long a whole package download may take.
std::chrono::milliseconds download_deadline(const UpdaterConfig& config);

struct VerifiedPackage {
  BoundedBuffer bytes;
};

class Updater {
 public:
  explicit Updater(UpdaterConfig config) : config_(std::move(config)) {}

  // The offer of a version newer than the running one; nothing when the
  // endpoint answers 204 or offers nothing newer; an error text otherwise,
  // also for a `time_limit` that is not positive.
  // `headers` go to the endpoint only (it is the server's own address).
  std::variant<std::optional<UpdateOffer>, std::string> check(const TextMap& headers,
                                                              std::chrono::milliseconds time_limit) const;

  // The package of `offer`, once its signature checks out and the signed
  // trusted comment binds it to the offered version, newer than the running
  // one, and to this target. The check's headers are sent along only when the
  // package lies on the endpoint's origin. `stop` ends a running download.
  std::variant<VerifiedPackage, std::string> download(const UpdateOffer& offer, const TextMap& check_headers,
                                                      const base::StopFlag& stop = {}) const;

  // Replaces the program file with the package: a new file beside it with the
  // same rights, flushed to disk, renamed over it. An error text on failure,
  // and then the program file is unchanged. New files that an earlier install
  // left beside the program when it was killed are removed first.
  std::optional<std::string> install(const VerifiedPackage& package) const;

  const UpdaterConfig& config() const { return config_; }

 private:
  UpdaterConfig config_;
};

inline constexpr const char* kUpdateCancelled = "the update was cancelled";
inline constexpr const char* kPackageTooLarge = "the update server's answer is larger than allowed";
inline constexpr const char* kNoCheckLimit = "the update check needs a time limit of more than nothing";

}  // namespace chronodeck::update
