/*
 * Turns the page's updater commands into calls on one Updater and keeps what a check offered in a
 * map keyed by a numeric handle. Later commands look the handle up, work on a copy of the entry,
 * and hold the mutex just while they touch the map, so network and disk work runs unlocked.
 * Closing a handle raises a stop flag that those copies share with the entry, which is how a
 * command already running learns of it.
 */
#include "update/updater_commands.h"

#include <cmath>
#include <cstdlib>
#include <utility>
#include <variant>

#include "base/arg_reader.h"
#include "config/app_config.h"
#include "config/build_settings.h"
#include "framework/framework_commands.h"
#include "log/log.h"
#include "platform/system.h"

namespace chronodeck::update {
namespace {

constexpr const char* kTarget = "chronodeck::updater";
// Starts with its own slash because updater_config_for strips trailing slashes from the base it is
// appended to.
constexpr const char* kEndpointPath = "/api/ext/v1/app/update/{{target}}/{{arch}}/{{current_version}}";
// Offers kept for the page; an hourly check in three windows stays far below this.
constexpr std::size_t kMaxEntries = 64;
constexpr std::chrono::milliseconds kDefaultCheckLimit{15'000};
// The longest check limit taken: what the transfer's millisecond count holds
// on every platform (some 24 days).
constexpr double kLongestCheckLimitMs = 2'147'483'647.0;

#if defined(__x86_64__)
// Part of the target a release must be signed for, for example "linux-x86_64", so a changed
// spelling here no longer matches the published packages.
constexpr const char* kArch = "x86_64";
#elif defined(__aarch64__)
constexpr const char* kArch = "aarch64";
#elif defined(__i386__)
constexpr const char* kArch = "i686";
#else
constexpr const char* kArch = "unknown";
#endif

// Test builds only; a release build has no such door.
const char* test_setting(const char* name) {
  if (config::kReleaseBuild) return nullptr;
  const char* v = std::getenv(name);
  // A variable that is set but empty counts as unset.
  return v && *v ? v : nullptr;
}

// The headers as the page sends them: a list of [name, value] pairs.
std::variant<TextMap, std::string> read_headers(const Json& args) {
  TextMap out;
  auto it = args.find("headers");
  if (it == args.end() || it->is_null()) return out;
  if (!it->is_array()) return std::string("invalid args `headers` for command `plugin:updater|check`: expected a list");
  for (const auto& pair : *it) {
    // The size is tested before the elements are read, and one malformed pair refuses the whole
    // list.
    if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) {
      return std::string("invalid args `headers` for command `plugin:updater|check`: expected [name, value] pairs");
    }
    out.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
  }
  return out;
}

// The reader's description of a value, also of a number that JSON text cannot
// hold (which it would write as null).
std::string describe_value(const Json& v) {
  if (!v.is_number_float() || std::isfinite(v.get<double>())) return base::describe_json_value(v);
  const double x = v.get<double>();
  // NaN is tested first: it compares false with 0 and would otherwise be described as "-inf".
  return std::string("floating point `") + (std::isnan(x) ? "NaN" : x > 0 ? "inf" : "-inf") + "`";
}

// The check's time limit in milliseconds (absent or null: the default). A
// fraction is rounded up: a limit the page gave must never become none.
std::variant<std::chrono::milliseconds, std::string> read_time_limit(const Json& args) {
  auto it = args.find("timeout");
  if (it == args.end() || it->is_null()) return kDefaultCheckLimit;
  const std::string refused = "invalid args `timeout` for command `plugin:updater|check`: ";
  const std::string expected = "expected a number of milliseconds above 0 and at most " +
                               std::to_string(static_cast<std::int64_t>(kLongestCheckLimitMs));
  if (!it->is_number()) return refused + "invalid type: " + describe_value(*it) + ", " + expected;
  const double ms = it->get<double>();
  // The finite test is needed for NaN, which passes both range comparisons because each of them is
  // false for it.
  if (!std::isfinite(ms) || ms <= 0 || ms > kLongestCheckLimitMs) {
    return refused + "invalid value: " + describe_value(*it) + ", " + expected;
  }
  // 0.2 becomes 1 ms and 1500.5 becomes 1501 ms. The upper bound is a whole number, so rounding up
  // cannot exceed it.
  return std::chrono::milliseconds(static_cast<std::int64_t>(std::ceil(ms)));
}

// Accepts a whole number from 1 to UINT32_MAX. Zero is refused because handles are counted from 1;
// negative and fractional numbers fail the unsigned test.
std::optional<std::uint32_t> read_rid(const Json& args) {
  auto it = args.find("rid");
  if (it == args.end() || !it->is_number_unsigned()) return std::nullopt;
  const auto v = it->get<std::uint64_t>();
  // Checked before narrowing: 4294967297 would otherwise turn into 1 and name a different update.
  if (v == 0 || v > UINT32_MAX) return std::nullopt;
  return static_cast<std::uint32_t>(v);
}

Json handle_json(std::uint32_t rid, const UpdateOffer& offer, const std::string& current) {
  return Json{{"rid", rid},         {"currentVersion", current}, {"version", offer.version},
              {"date", offer.date}, {"body", offer.notes},       {"rawJson", offer.raw}};
}

const char* const kUnknownHandle = "unknown update handle";

}  // namespace

UpdaterConfig updater_config_for(const config::AppContext& context, platform::System& system,
                                 const std::string& server_url) {
  UpdaterConfig c;
  // Just the first configured endpoint is used; an empty list leaves the template empty unless a
  // server given below fills it.
  c.endpoint_template = context.updater.endpoints.empty() ? std::string() : context.updater.endpoints.front();
  c.current_version = context.version;
  c.target = "linux";
  c.arch = kArch;
  c.public_key = context.updater.pubkey;
  // If the program's path cannot be found, `executable` stays empty and install() refuses with an
  // error.
  if (auto program = system.program_path(); auto* path = std::get_if<std::filesystem::path>(&program)) {
    c.executable = *path;
  }
  std::string base = server_url;
  // Read after `server_url`, so the test setting wins when both are given.
  if (const char* server = test_setting("CHRONODECK_TEST_UPDATE_SERVER")) base = server;
  if (!base.empty()) {
    while (!base.empty() && base.back() == '/') base.pop_back();
    c.endpoint_template = base + kEndpointPath;
  }
  if (const char* ca = test_setting("CHRONODECK_TEST_CA_FILE")) c.ca_file = ca;
  return c;
}

// Stores an offer under a fresh handle. Handles count upwards and the map is sorted by them, so
// erasing the first entry drops the oldest: with 64 kept, the next offer removes the lowest
// handle, which is unknown from then on.
std::uint32_t UpdaterCommands::remember(UpdateOffer offer, TextMap headers) {
  std::lock_guard lock(mutex_);
  while (entries_.size() >= kMaxEntries) entries_.erase(entries_.begin());
  const std::uint32_t rid = next_rid_++;
  // Creating the entry also makes its own stop flag, so closing one handle does not stop another.
  Entry& e = entries_[rid];
  e.offer = std::move(offer);
  e.check_headers = std::move(headers);
  return rid;
}

std::optional<UpdaterCommands::Named> UpdaterCommands::entry(std::uint32_t rid) {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(rid);
  if (it == entries_.end()) return std::nullopt;
  // Offer and headers are copied so that the caller can go on using them after the lock is
  // released, even if the entry is erased meanwhile.
  return Named{it->second.offer, it->second.check_headers, it->second.closed};
}

void UpdaterCommands::keep_package(std::uint32_t rid, VerifiedPackage package) {
  std::lock_guard lock(mutex_);
  // The handle may have been closed or dropped during the download; the package is then discarded.
  // A repeated download replaces the package kept before.
  if (auto it = entries_.find(rid); it != entries_.end()) {
    it->second.package = std::make_shared<VerifiedPackage>(std::move(package));
  }
}

std::shared_ptr<VerifiedPackage> UpdaterCommands::take_package(std::uint32_t rid) {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(rid);
  if (it == entries_.end()) return nullptr;
  // The entry is left without a package, so a second install needs a new download, also when the
  // first one failed. Null means an unknown handle or nothing downloaded.
  return std::exchange(it->second.package, nullptr);
}

bool UpdaterCommands::close(std::uint32_t rid) {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(rid);
  if (it == entries_.end()) return false;
  // The flag must be raised before the entry is erased, since the entry is the way to reach it; a
  // running command keeps its own copy.
  base::request_stop(it->second.closed);
  entries_.erase(it);
  return true;
}

std::optional<std::string> UpdaterCommands::install(const Named& named, const VerifiedPackage& package) {
  if (updater_.config().executable.empty()) return std::string("unknown path");
  // A handle closed while its package came in installs nothing.
  if (base::stop_requested(named.closed)) return std::string(kUpdateCancelled);
  // From here on the stop flag is no longer consulted: a close that comes during the replacement
  // does not interrupt it.
  if (auto err = updater_.install(package)) return err;
  log::info(kTarget, "update " + named.offer.version + " installed");
  return std::nullopt;
}

// Registers the handlers. Check, download and install go through add_blocking because Updater's
// operations block; closing just edits the map and uses plain add.
void UpdaterCommands::add_to(framework::FrameworkCommands& commands) {
  commands.add_blocking("plugin:updater|check", [this](const std::string&, const Json& args) {
    auto headers = read_headers(args);
    if (auto* err = std::get_if<std::string>(&headers)) return CommandOutcome::error(*err);
    auto limit = read_time_limit(args);
    if (auto* err = std::get_if<std::string>(&limit)) return CommandOutcome::error(*err);
    auto result = updater_.check(std::get<TextMap>(headers), std::get<std::chrono::milliseconds>(limit));
    if (auto* err = std::get_if<std::string>(&result)) return CommandOutcome::error(*err);
    auto& offer = std::get<std::optional<UpdateOffer>>(result);
    // Nothing newer is a success answered with null, and no handle is created.
    if (!offer) return CommandOutcome::null();
    log::info(kTarget, "update " + offer->version + " offered");
    // The offer is copied because the reply below still reads it; the headers are not needed here
    // again and are moved. They are kept because a download may have to send them too.
    const auto rid = remember(*offer, std::move(std::get<TextMap>(headers)));
    return CommandOutcome::value(handle_json(rid, *offer, updater_.config().current_version));
  });

  // The package lives only as long as the command that needs it: a failed or
  // finished install frees it.
  auto download = [this](const Named& e) -> std::variant<VerifiedPackage, std::string> {
    auto package = updater_.download(e.offer, e.check_headers, e.closed);
    // Tested before the result is looked at, so a closed handle reports the cancellation whether
    // the transfer ended with a package or with an error.
    if (base::stop_requested(e.closed)) return std::string(kUpdateCancelled);
    return package;
  };
  using Body = std::function<std::optional<std::string>(std::uint32_t, const Named&)>;
  // Shared frame of the three commands that name a handle: resolves it to a copy of the entry and
  // runs `body`, whose returned text is logged and becomes the command's error; no text means
  // success, answered with null.
  auto with_entry = [this](const char* command, const Json& args, const Body& body) {
    auto rid = read_rid(args);
    if (!rid) return CommandOutcome::error(std::string("invalid args `rid` for command `") + command + "`");
    auto e = entry(*rid);
    if (!e) return CommandOutcome::error(kUnknownHandle);
    if (auto err = body(*rid, *e)) {
      log::warn(kTarget, std::string(command) + " failed: " + *err);
      return CommandOutcome::error(*err);
    }
    return CommandOutcome::null();
  };

  // The two helpers are captured by value because they are locals of add_to, which has returned by
  // the time a handler runs.
  commands.add_blocking("plugin:updater|download", [this, with_entry, download](const std::string&, const Json& args) {
    return with_entry("plugin:updater|download", args, [this, download](std::uint32_t rid, const Named& e) {
      auto package = download(e);
      if (auto* err = std::get_if<std::string>(&package)) return std::optional<std::string>(*err);
      keep_package(rid, std::move(std::get<VerifiedPackage>(package)));
      return std::optional<std::string>();
    });
  });
  commands.add_blocking("plugin:updater|install", [this, with_entry](const std::string&, const Json& args) {
    return with_entry("plugin:updater|install", args, [this](std::uint32_t rid, const Named& e) {
      // Taken out of the entry before installing, so the bytes are freed when this handler
      // returns, whatever the outcome.
      const auto package = take_package(rid);
      if (!package) return std::optional<std::string>("the update has not been downloaded");
      return install(e, *package);
    });
  });
  commands.add_blocking(
      "plugin:updater|download_and_install", [this, with_entry, download](const std::string&, const Json& args) {
        // The handle's number is unused: the package stays local and never enters the entry.
        return with_entry("plugin:updater|download_and_install", args, [this, download](std::uint32_t, const Named& e) {
          auto package = download(e);
          if (auto* err = std::get_if<std::string>(&package)) return std::optional<std::string>(*err);
          return install(e, std::get<VerifiedPackage>(package));
        });
      });
  commands.add("plugin:resources|close", [this](const std::string&, const Json& args) {
    auto rid = read_rid(args);
    if (!rid) return CommandOutcome::error(std::string("invalid args `rid` for command `plugin:resources|close`"));
    if (!close(*rid)) return CommandOutcome::error(kUnknownHandle);
    return CommandOutcome::null();
  });
}

}  // namespace chronodeck::update
