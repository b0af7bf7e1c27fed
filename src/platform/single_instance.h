#pragma once
// One running instance per user: the first launch keeps a claim for its whole
// life and receives the working folder and command line of every later launch,
// which hands over and ends. How the claim is made is the backend's
// (System::claim_single_instance).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace chronodeck::platform {

// Called on the main thread (from the event loop) for each second launch.
using SecondLaunchHandler =
    std::function<void(const std::string& working_folder, const std::vector<std::string>& args)>;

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

}  // namespace chronodeck::platform
