#pragma once
// The self-update facility as the page reaches it: "plugin:updater|check",
// "download", "install" and "download_and_install". A check answers a handle
// (its resource id and the offer's facts); the other three name it, and
// "plugin:resources|close" closes it: a download it runs stops, nothing of it
// is installed afterwards, and its package is freed.
#include <cstdint>
#include <map>
#include <memory>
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
// running version and program file. `server_url`, the server an automated run
// was given in place of the compiled one (empty: none), holds the endpoint
// too. In test builds the environment may name another update server
// ("CHRONODECK_TEST_UPDATE_SERVER", an https base URL) and a CA file to trust
// for it ("CHRONODECK_TEST_CA_FILE").
UpdaterConfig updater_config_for(const config::AppContext& context, platform::System& system,
                                 const std::string& server_url = {});

class UpdaterCommands {
 public:
  explicit UpdaterCommands(UpdaterConfig config) : updater_(std::move(config)) {}
  UpdaterCommands(const UpdaterCommands&) = delete;
  UpdaterCommands& operator=(const UpdaterCommands&) = delete;

  // The handlers keep a reference to this object: it must outlive `commands`.
  void add_to(framework::FrameworkCommands& commands);

 private:
  // What the page's handle names. The package is held only between a
  // "download" and its "install"; the handles share nothing else.
  struct Entry {
    UpdateOffer offer;
    TextMap check_headers;
    base::StopFlag closed = base::make_stop_flag();
    std::shared_ptr<VerifiedPackage> package;
  };
  // The entry's facts, without its package.
  struct Named {
    UpdateOffer offer;
    TextMap check_headers;
    base::StopFlag closed;
  };

  std::uint32_t remember(UpdateOffer offer, TextMap headers);
  std::optional<Named> entry(std::uint32_t rid);
  void keep_package(std::uint32_t rid, VerifiedPackage package);
  // The entry's package, which it holds no longer.
  std::shared_ptr<VerifiedPackage> take_package(std::uint32_t rid);
  bool close(std::uint32_t rid);
  std::optional<std::string> install(const Named& named, const VerifiedPackage& package);

  Updater updater_;
  std::mutex mutex_;
  std::map<std::uint32_t, Entry> entries_;
  std::uint32_t next_rid_ = 1;
};

}  // namespace chronodeck::update
