#pragma once
// The sign-in's loopback listener: bound to 127.0.0.1 only, close-on-exec,
// waiting with non-blocking accepts so that a cancel and the deadline are seen
// without a wake-up mechanism.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include "base/stop_flag.h"
#include "base/unique_fd.h"

namespace chronodeck::oauth {

struct BoundListener {
  base::UniqueFd socket;
  std::uint16_t port = 0;
};

// A listener on 127.0.0.1 with a port the system picks, or the system's error text.
std::variant<BoundListener, std::string> bind_loopback_listener();

inline constexpr const char* kCanceledText = "canceled";
inline constexpr const char* kSignInTimedOutText = "Přihlášení vypršelo (nepřišlo přesměrování).";

struct RedirectWaitLimits {
  std::chrono::milliseconds deadline{120'000};
  std::chrono::milliseconds poll_interval{150};
  // The first line of the browser's request; a longer one is refused.
  std::size_t max_first_line = 8192;
};

struct RedirectTarget {
  std::string value;
};

// Waits for the first connection, answers it with the completion page and
// gives its request target; or the error text ("canceled", the time-out text,
// the system's text of a socket or read error). Reading the first line is
// bounded by the same deadline and cancel flag, so a client that connects and
// stays silent cannot hold the sign-in. Blocking; closes the listener.
std::variant<RedirectTarget, std::string> wait_for_redirect(base::UniqueFd listener, base::StopFlag cancel,
                                                            RedirectWaitLimits limits = {});

}  // namespace chronodeck::oauth
