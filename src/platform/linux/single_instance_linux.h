#pragma once
// The single instance on Linux: the first launch holds a lock file for its
// whole life and listens on a Unix socket beside it, both in a folder only its
// user can enter; a later launch finds the lock taken, sends its working folder
// and command line over the socket and ends. Only a peer running as the same
// user is heard.
#include <sys/socket.h>  // ucred (glibc exposes it under _GNU_SOURCE, which g++ defines)
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/single_instance.h"

namespace chronodeck::platform {

struct SingleInstanceOptions {
  std::string identifier;                      // names "<identifier>-sim.lock" and "<identifier>-sic.sock"
  std::filesystem::path runtime_folder;        // must be the user's alone (ensure_private_folder)
  std::chrono::milliseconds io_timeout{5000};  // how long either side waits for a stalled peer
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
