#pragma once
// What the session looks like right now: seconds since the last keyboard or
// mouse input, and whether the user is away from it (locked, or switched to
// another session). Each reading is nothing when the system cannot answer;
// the caller decides what an unknown reading means.
//
// A probe is made on the main thread and then used and destroyed on one other
// thread only (the presence thread); it opens its own connections there.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace chronodeck::platform {

class PresenceProbe {
 public:
  virtual ~PresenceProbe() = default;

  // Whole seconds since the last input of the session.
  virtual std::optional<std::uint64_t> idle_seconds() = 0;
  // True when the session is locked or not the active one on its seat.
  virtual std::optional<bool> session_away() = 0;
};

// Where the system probe looks; an empty field means the usual place of the
// desktop session this process runs in.
struct PresenceProbeSources {
  std::string x_display;           // X display name; empty: $DISPLAY
  std::string system_bus_address;  // D-Bus address of the bus logind is on; empty: the system bus
  std::string session_id;          // logind session id; empty: $XDG_SESSION_ID
};

// The session's probe: idle time from the X server's screen-saver extension,
// away from the login manager's session state. Reads the environment here, so
// call it on the main thread.
std::unique_ptr<PresenceProbe> make_system_presence_probe(const PresenceProbeSources& sources = {});

}  // namespace chronodeck::platform
