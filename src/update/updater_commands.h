#pragma once
// The self-update facility as the page reaches it: "plugin:updater|check",
// "download", "install" and "download_and_install". A check answers a handle
// (its resource id and the offer's facts); the other three name it.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "update/updater.h"

namespace chronodeck::platform {
class System;
}

namespace chronodeck::config {
struct AppContext;
}
namespace chronodeck::framework {
class FrameworkCommands;
}

namespace chronodeck::update {

// The updater settings of this program: the compiled endpoint and key, the
// running version and program file. In test builds the environment may name
// another update server ("CHRONODECK_TEST_UPDATE_SERVER", an https base URL)
// and a CA file to trust for it ("CHRONODECK_TEST_CA_FILE").
UpdaterConfig updater_config_for(const config::AppContext& context, platform::System& system);

class UpdaterCommands {
 public:
  explicit UpdaterCommands(UpdaterConfig config) : updater_(std::move(config)) {}
  UpdaterCommands(const UpdaterCommands&) = delete;
  UpdaterCommands& operator=(const UpdaterCommands&) = delete;

  // The handlers keep a reference to this object: it must outlive `commands`.
  void add_to(framework::FrameworkCommands& commands);

 private:
  struct Entry {
    UpdateOffer offer;
    TextMap check_headers;
    std::optional<VerifiedPackage> package;
  };

  std::uint32_t remember(UpdateOffer offer, TextMap headers);
  std::optional<Entry> entry(std::uint32_t rid);
  void keep_package(std::uint32_t rid, VerifiedPackage package);

  Updater updater_;
  std::mutex mutex_;
  std::map<std::uint32_t, Entry> entries_;
  std::uint32_t next_rid_ = 1;
};

}  // namespace chronodeck::update
