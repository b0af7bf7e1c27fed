#pragma once
// One running instance per user. The first launch holds a lock file for its
// whole life and listens on a Unix socket beside it, both in a folder only its
// user can enter; a later launch finds the lock taken, sends its working folder
// and command line over the socket and ends. Only a peer running as the same
// user is heard.
#include <sys/socket.h>  // ucred (glibc exposes it under _GNU_SOURCE, which g++ defines)
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace chronodeck::platform {

// Called on the main thread (from the GLib main loop) for each second launch.
using SecondLaunchHandler =
    std::function<void(const std::string& working_folder, const std::vector<std::string>& args)>;

struct SingleInstanceOptions {
  std::string identifier;                      // names "<identifier>-sim.lock" and "<identifier>-sic.sock"
  std::filesystem::path runtime_folder;        // must be the user's alone (ensure_private_folder)
  std::chrono::milliseconds io_timeout{5000};  // how long either side waits for a stalled peer
};

// The first instance's hold on the lock and the listening socket; letting go
// of it removes the socket and frees the lock.
class InstanceReceiver {
 public:
  virtual ~InstanceReceiver() = default;
  virtual bool listening() const = 0;
};

struct SingleInstanceClaim {
  // A running instance took this launch over: the process ends with code 0
  // before it opens the log or shows anything.
  bool handed_over = false;
  // Why this process runs on without receiving later launches (the runtime
  // folder is unusable, or an instance holds the lock but does not answer);
  // with `handed_over`, why the sending failed after the instance was found.
  std::optional<std::string> error;
  // The runtime folder is not the user's alone and could not be made so (a
  // link, a file, another user's folder): the guard cannot be trusted there,
  // so the program refuses to start rather than run without it.
  bool unsafe_folder = false;
  // The lock and the listening socket of the first instance; keep the claim
  // alive for the life of the process.
  std::unique_ptr<InstanceReceiver> receiver;

  bool receiving() const { return receiver && receiver->listening(); }
};

// The instance check in the user's runtime folder (private_runtime_folder).
// The handler gets later launches once the GLib main loop runs.
SingleInstanceClaim claim_single_instance(std::string_view identifier, const std::string& working_folder,
                                          const std::vector<std::string>& args, SecondLaunchHandler on_second_launch);
SingleInstanceClaim claim_single_instance(const SingleInstanceOptions& options, const std::string& working_folder,
                                          const std::vector<std::string>& args, SecondLaunchHandler on_second_launch);

// "$XDG_RUNTIME_DIR/<identifier>", or "/tmp/<identifier>-<uid>" when the
// variable is unset; made when missing. An error text when it is not usable.
std::variant<std::filesystem::path, std::string> private_runtime_folder(std::string_view identifier);

// Creates `folder` (its parent must exist) with access for this user only, or
// accepts an existing one only when it is a real folder (not a link) owned by
// this user, closing it to group and others when it was open. An error text otherwise.
std::optional<std::string> ensure_private_folder(const std::filesystem::path& folder);

// The credentials of the process at the other end of a Unix socket.
std::optional<ucred> socket_peer(int fd);
// Whether a peer may hand over to us, or receive our hand-off: same user only.
bool is_trusted_peer(const ucred& peer, uid_t self);

}  // namespace chronodeck::platform
