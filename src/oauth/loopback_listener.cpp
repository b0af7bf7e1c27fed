/*
 * Receives one browser redirect on a loopback port. Binding and waiting are separate steps, so the
 * caller learns the port before anything blocks. The wait polls for a connection, reads just the
 * first request line, extracts its target, sends the completion page and closes. One deadline and
 * one cancel flag govern both the accept loop and the read loop, and every failure comes back as
 * text instead of a target.
 */
#include "oauth/loopback_listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "base/os_error.h"
#include "base/utf8_text.h"
#include "oauth/completion_page.h"
#include "oauth/redirect_request_line.h"

namespace chronodeck::oauth {
namespace {

using Clock = std::chrono::steady_clock;

// Reads the current flags first so that only O_NONBLOCK changes. On false, errno still holds the
// reason for the caller.
bool set_non_blocking(int fd, bool on) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) return false;
  return ::fcntl(fd, F_SETFL, on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK)) == 0;
}

// Time for one poll: what is left until the deadline, kept within 0 and `slice`. With 40 ms left
// and a slice of 150 it gives 40; with 10 s left it gives 150, so the cancel flag is looked at
// again soon. A passed deadline gives 0, since poll would take a negative value as waiting
// forever.
int poll_timeout_ms(Clock::time_point deadline, std::chrono::milliseconds slice) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::clamp(left, std::chrono::milliseconds(0), slice).count());
}

// The first line, with its line feed, or the error text. End of stream
// before a line feed gives what came (possibly nothing).
std::variant<std::string, std::string> read_first_line(int fd, const base::StopFlag& cancel, Clock::time_point deadline,
                                                       const RedirectWaitLimits& limits) {
  std::string line;
  char buffer[8192];
  for (;;) {
    if (base::stop_requested(cancel))
      return std::variant<std::string, std::string>(std::in_place_index<1>, kCanceledText);
    if (Clock::now() >= deadline) {
      return std::variant<std::string, std::string>(std::in_place_index<1>, kSignInTimedOutText);
    }
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, poll_timeout_ms(deadline, limits.poll_interval));
    if (ready < 0 && errno != EINTR) {
      return std::variant<std::string, std::string>(std::in_place_index<1>, base::os_error_text(errno));
    }
    if (ready <= 0) continue;
    // Take no more than the line can still grow by, plus one byte to tell an overlong line.
    const std::size_t room = std::min(sizeof buffer, limits.max_first_line + 1 - line.size());
    // `room` is at least 1, because a line over the limit has already returned; a zero-length read
    // would look like end of stream. With a limit of 8192 and 8000 bytes held, it is 193.
    const ssize_t n = ::recv(fd, buffer, room, 0);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      return std::variant<std::string, std::string>(std::in_place_index<1>, base::os_error_text(errno));
    }
    if (n == 0) return std::variant<std::string, std::string>(std::in_place_index<0>, line);
    const std::string_view got(buffer, static_cast<std::size_t>(n));
    const auto lf = got.find('\n');
    // Whatever follows the line feed in this read is dropped, as only the first line matters.
    line.append(got.substr(0, lf == std::string_view::npos ? got.size() : lf + 1));
    // The limit includes the line feed: at 8192, a line of exactly 8192 bytes passes, while one of
    // 8193 is refused below even when its line feed has arrived.
    if (lf != std::string_view::npos && line.size() <= limits.max_first_line) {
      return std::variant<std::string, std::string>(std::in_place_index<0>, line);
    }
    if (line.size() > limits.max_first_line) {
      return std::variant<std::string, std::string>(
          std::in_place_index<1>,
          "redirect request line longer than " + std::to_string(limits.max_first_line) + " bytes");
    }
  }
}

// Repeats until all bytes are taken, since one send may accept only part. MSG_NOSIGNAL turns a
// closed peer into an error return instead of a SIGPIPE that would end the process. Failure is
// dropped because the caller already has the target.
void send_all_ignoring_failure(int fd, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

// Closing a socket with unread request bytes makes the system send a reset,
// which can make the browser drop the page it has just been sent. So: end our
// side, then read what is left for a short while before closing.
void close_gracefully(base::UniqueFd connection) {
  ::shutdown(connection.get(), SHUT_WR);
  // Draining is bounded twice: 500 ms for all rounds together, and 64 reads of up to 4096 bytes,
  // so 256 KiB at most.
  const auto until = Clock::now() + std::chrono::milliseconds(500);
  char sink[4096];
  for (int rounds = 0; rounds < 64; ++rounds) {
    pollfd p{connection.get(), POLLIN, 0};
    if (::poll(&p, 1, poll_timeout_ms(until, std::chrono::milliseconds(500))) <= 0) break;
    if (::recv(connection.get(), sink, sizeof sink, 0) <= 0) break;
  }
}

}  // namespace

std::variant<BoundListener, std::string> bind_loopback_listener() {
  base::UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd) return base::os_error_text(errno);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 asks the system for a free port; getsockname below writes the chosen one back into
  // `addr`, in network byte order.
  addr.sin_port = 0;
  if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return base::os_error_text(errno);
  if (::listen(fd.get(), SOMAXCONN) != 0) return base::os_error_text(errno);
  socklen_t len = sizeof addr;
  if (::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&addr), &len) != 0) return base::os_error_text(errno);
  return BoundListener{std::move(fd), ntohs(addr.sin_port)};
}

std::variant<RedirectTarget, std::string> wait_for_redirect(base::UniqueFd listener, base::StopFlag cancel,
                                                            RedirectWaitLimits limits) {
  if (!set_non_blocking(listener.get(), true)) return base::os_error_text(errno);
  // Set once, before the accept loop, so time spent waiting for the connection is taken from the
  // time left for reading the line.
  const auto deadline = Clock::now() + limits.deadline;

  base::UniqueFd connection;
  for (;;) {
    if (base::stop_requested(cancel)) return std::string(kCanceledText);
    const int fd = ::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) {
      connection.reset(fd);
      break;
    }
    // No connection is waiting, a signal interrupted the call, or the client left before it was
    // accepted: none of these ends the wait, so it sleeps one interval and retries until the
    // deadline.
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNABORTED) {
      if (Clock::now() >= deadline) return std::string(kSignInTimedOutText);
      std::this_thread::sleep_for(limits.poll_interval);
      continue;
    }
    return base::os_error_text(errno);
  }
  listener.reset();  // a second request to the port finds nobody

  // Blocking mode lets the reply wait for buffer space; otherwise a full buffer would give EAGAIN,
  // which the send loop treats as the end.
  set_non_blocking(connection.get(), false);
  auto line = read_first_line(connection.get(), cancel, deadline, limits);
  if (line.index() == 1) return std::get<1>(std::move(line));
  const std::string& first_line = std::get<0>(line);
  // Checked before the split, which requires valid UTF-8. This return, like the one for a read
  // error, closes the connection without sending the page.
  if (!base::is_valid_utf8(first_line)) return std::string("stream did not contain valid UTF-8");

  std::string target = request_target_of(first_line);
  send_all_ignoring_failure(connection.get(), completion_reply());
  close_gracefully(std::move(connection));
  return RedirectTarget{std::move(target)};
}

}  // namespace chronodeck::oauth
