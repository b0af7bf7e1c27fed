#include "platform/linux/single_instance_linux.h"

#include <fcntl.h>
#include <glib-unix.h>
#include <glib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <utility>

#include "base/os_error.h"
#include "base/unique_fd.h"
#include "base/utf8_text.h"
#include "log/log.h"
#include "platform/handoff_message.h"

namespace chronodeck::platform {
namespace {

constexpr const char* kTarget = "chronodeck::single_instance";
// Hand-offs read at once; later launches wait in the listen backlog (their own
// time-out bounds the wait), so at most this many times the longest hand-off
// is held in memory.
constexpr size_t kMaxPendingHandoffs = 8;

// "-sim" (single-instance mutex) and "-sic" (single-instance receiver) are the
// names every release has used: a new build's second launch still finds an
// older running instance.
constexpr const char* kInstanceLockSuffix = "-sim.lock";
constexpr const char* kHandoffSocketSuffix = "-sic.sock";

std::string failure(const std::string& what, int err) { return what + ": " + base::os_error_text(err); }

std::optional<sockaddr_un> socket_address(const std::filesystem::path& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string& text = path.native();
  if (text.size() >= sizeof addr.sun_path) return std::nullopt;
  std::memcpy(addr.sun_path, text.c_str(), text.size() + 1);
  return addr;
}

timeval to_timeval(std::chrono::milliseconds ms) {
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(ms.count() / 1000);
  tv.tv_usec = static_cast<suseconds_t>((ms.count() % 1000) * 1000);
  return tv;
}

// Command lines and folder names are bytes here; the message carries UTF-8.
std::string valid_utf8(const std::string& bytes) { return base::utf8_lossy(bytes); }

// Connects to the running instance. Nothing when no instance of this user answers.
std::optional<base::UniqueFd> connect_to_receiver(const std::filesystem::path& socket_path,
                                                  std::chrono::milliseconds timeout, std::string& why_not) {
  const auto addr = socket_address(socket_path);
  if (!addr) {
    why_not = "the hand-off socket path is too long: " + socket_path.string();
    return std::nullopt;
  }
  base::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd) {
    why_not = failure("cannot create the hand-off socket", errno);
    return std::nullopt;
  }
  const timeval tv = to_timeval(timeout);
  // Bounds connect() as well: a Unix-socket connect waits for room in the backlog for up to SO_SNDTIMEO.
  ::setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  ::setsockopt(fd.get(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&*addr), sizeof *addr) != 0) {
    why_not = failure("an instance holds the lock but does not answer", errno);
    return std::nullopt;
  }
  const auto peer = socket_peer(fd.get());
  if (!peer || !is_trusted_peer(*peer, ::geteuid())) {
    why_not = "the hand-off socket is served by another user";
    return std::nullopt;
  }
  return fd;
}

// Sends the hand-off, then waits until the receiver has read it and closed the
// connection (or the timeout passes), so this launch ends after its hand-over.
std::optional<std::string> send_handoff(const base::UniqueFd& fd, const std::string& message) {
  std::string_view rest = message;
  while (!rest.empty()) {
    const ssize_t n = ::send(fd.get(), rest.data(), rest.size(), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return failure("the hand-off to the running instance failed", errno);
    }
    rest.remove_prefix(static_cast<size_t>(n));
  }
  ::shutdown(fd.get(), SHUT_WR);
  for (;;) {
    char byte;
    const ssize_t n = ::recv(fd.get(), &byte, 1, 0);
    if (n > 0 || (n < 0 && errno == EINTR)) continue;
    return std::nullopt;
  }
}

}  // namespace

// The first instance's side: the lock for the life of the process and the
// listening socket, whose connections are served from the GLib main loop.
class SocketReceiver final : public InstanceReceiver {
 public:
  SocketReceiver(base::UniqueFd lock, std::chrono::milliseconds timeout, SecondLaunchHandler handler)
      : lock_(std::move(lock)), timeout_(timeout), handler_(std::move(handler)) {}
  SocketReceiver(const SocketReceiver&) = delete;
  SocketReceiver& operator=(const SocketReceiver&) = delete;

  ~SocketReceiver() override {
    closing_ = true;
    while (!connections_.empty()) drop(connections_.back().get());
    if (listener_source_) g_source_remove(listener_source_);
    if (resume_source_) g_source_remove(resume_source_);
    if (listener_) {
      listener_.reset();
      ::unlink(socket_path_.c_str());
    }
    // The lock goes last: until then no other launch may take over the socket path.
  }

  std::optional<std::string> listen(const std::filesystem::path& socket_path) {
    const auto addr = socket_address(socket_path);
    if (!addr) return "the hand-off socket path is too long: " + socket_path.string();
    // We hold the lock, so a socket file here is left over from an instance that crashed.
    if (::unlink(socket_path.c_str()) != 0 && errno != ENOENT)
      return failure("cannot remove the old hand-off socket " + socket_path.string(), errno);
    base::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd) return failure("cannot create the hand-off socket", errno);
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&*addr), sizeof *addr) != 0)
      return failure("cannot bind the hand-off socket " + socket_path.string(), errno);
    socket_path_ = socket_path;
    listener_ = std::move(fd);
    ::chmod(socket_path.c_str(), 0600);
    if (::listen(listener_.get(), 16) != 0) return failure("cannot listen on the hand-off socket", errno);
    listener_source_ = g_unix_fd_add(listener_.get(), G_IO_IN, &SocketReceiver::on_listener_ready, this);
    return std::nullopt;
  }

  bool listening() const override { return listener_source_ != 0 || resume_source_ != 0; }

 private:
  struct Connection {
    SocketReceiver* owner = nullptr;
    base::UniqueFd fd;
    std::string bytes;
    guint io_source = 0;
    guint timer_source = 0;
  };

  static gboolean on_listener_ready(gint, GIOCondition, gpointer self) {
    return static_cast<SocketReceiver*>(self)->accept_pending();
  }

  gboolean accept_pending() {
    for (;;) {
      if (connections_.size() >= kMaxPendingHandoffs) {
        // Full: stop accepting until one of them is done (see drop).
        listener_source_ = 0;
        return G_SOURCE_REMOVE;
      }
      base::UniqueFd fd(::accept4(listener_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
      if (!fd) {
        const int err = errno;
        if (err == EINTR || err == ECONNABORTED) continue;
        if (err == EAGAIN || err == EWOULDBLOCK) return G_SOURCE_CONTINUE;
        // Out of descriptors or the like: the socket stays readable, so pause
        // rather than spin, and try again in a second.
        log::warn(kTarget, failure("cannot accept a second launch", err));
        listener_source_ = 0;
        resume_source_ = g_timeout_add_seconds(1, &SocketReceiver::on_resume, this);
        return G_SOURCE_REMOVE;
      }
      const auto peer = socket_peer(fd.get());
      if (!peer || !is_trusted_peer(*peer, ::geteuid())) {
        log::warn(kTarget, peer ? "refused a hand-off from user id " + std::to_string(peer->uid)
                                : std::string("refused a hand-off whose sender is unknown"));
        continue;
      }
      auto conn = std::make_unique<Connection>();
      conn->owner = this;
      conn->fd = std::move(fd);
      conn->io_source = g_unix_fd_add(conn->fd.get(), static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
                                      &SocketReceiver::on_connection_ready, conn.get());
      conn->timer_source = g_timeout_add(static_cast<guint>(timeout_.count()), &SocketReceiver::on_timeout, conn.get());
      connections_.push_back(std::move(conn));
    }
  }

  static gboolean on_resume(gpointer self) {
    auto* receiver = static_cast<SocketReceiver*>(self);
    receiver->resume_source_ = 0;
    receiver->listener_source_ =
        g_unix_fd_add(receiver->listener_.get(), G_IO_IN, &SocketReceiver::on_listener_ready, receiver);
    return G_SOURCE_REMOVE;
  }

  static gboolean on_connection_ready(gint, GIOCondition, gpointer data) {
    auto* conn = static_cast<Connection*>(data);
    SocketReceiver* self = conn->owner;
    char buf[16384];
    for (;;) {
      const ssize_t n = ::read(conn->fd.get(), buf, sizeof buf);
      if (n > 0) {
        if (conn->bytes.size() + static_cast<size_t>(n) > kMaxHandoffBytes) {
          log::warn(kTarget, "refused a hand-off longer than " + std::to_string(kMaxHandoffBytes) + " bytes");
          self->drop(conn);
          return G_SOURCE_REMOVE;
        }
        conn->bytes.append(buf, static_cast<size_t>(n));
        continue;
      }
      if (n == 0) {
        std::string bytes = std::move(conn->bytes);
        self->drop(conn);  // closing tells the sender that its hand-off was read
        self->deliver(bytes);
        return G_SOURCE_REMOVE;
      }
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return G_SOURCE_CONTINUE;
      log::warn(kTarget, failure("a hand-off could not be read", errno));
      self->drop(conn);
      return G_SOURCE_REMOVE;
    }
  }

  static gboolean on_timeout(gpointer data) {
    auto* conn = static_cast<Connection*>(data);
    log::warn(kTarget, "dropped a second launch that did not finish its hand-off in time");
    conn->owner->drop(conn);
    return G_SOURCE_REMOVE;
  }

  // GLib allows removing the source that is being dispatched; the callback
  // then returns G_SOURCE_REMOVE without touching the connection again.
  void drop(Connection* conn) {
    if (conn->io_source) g_source_remove(std::exchange(conn->io_source, 0));
    if (conn->timer_source) g_source_remove(std::exchange(conn->timer_source, 0));
    for (auto it = connections_.begin(); it != connections_.end(); ++it) {
      if (it->get() == conn) {
        connections_.erase(it);
        break;
      }
    }
    if (!closing_ && listener_ && listener_source_ == 0 && resume_source_ == 0 &&
        connections_.size() < kMaxPendingHandoffs) {
      listener_source_ = g_unix_fd_add(listener_.get(), G_IO_IN, &SocketReceiver::on_listener_ready, this);
    }
  }

  void deliver(const std::string& bytes) {
    auto decoded = decode_handoff(bytes);
    if (auto* err = std::get_if<HandoffError>(&decoded)) {
      log::warn(kTarget, err->text);
      return;
    }
    const auto& handoff = std::get<Handoff>(decoded);
    try {
      handler_(handoff.working_folder, handoff.args);
    } catch (const std::exception& e) {
      log::error(kTarget, std::string("handling a second launch failed: ") + e.what());
    } catch (...) {
      log::error(kTarget, "handling a second launch failed");
    }
  }

  base::UniqueFd lock_;
  base::UniqueFd listener_;
  std::filesystem::path socket_path_;
  guint listener_source_ = 0;
  guint resume_source_ = 0;
  std::chrono::milliseconds timeout_;
  SecondLaunchHandler handler_;
  std::vector<std::unique_ptr<Connection>> connections_;
  bool closing_ = false;
};

std::optional<ucred> socket_peer(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred) return std::nullopt;
  return cred;
}

bool is_trusted_peer(const ucred& peer, uid_t self) { return peer.uid == self; }

std::optional<std::string> ensure_private_folder(const std::filesystem::path& folder) {
  const std::string name = folder.string();
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    return failure("cannot create the runtime folder " + name, errno);
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0) return failure("cannot inspect the runtime folder " + name, errno);
  if (!S_ISDIR(st.st_mode)) return "the runtime folder " + name + " is not a folder";
  if (st.st_uid != ::geteuid()) return "the runtime folder " + name + " belongs to another user";
  // Ours but open to others (made by hand or by an older build): close it.
  if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0)
    return failure("the runtime folder " + name + " is open to other users and cannot be closed", errno);
  return std::nullopt;
}

std::variant<std::filesystem::path, std::string> private_runtime_folder(std::string_view identifier) {
  std::filesystem::path folder;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/') {
    folder = std::filesystem::path(runtime) / std::string(identifier);
  } else {
    folder = std::filesystem::path("/tmp") / (std::string(identifier) + "-" + std::to_string(::geteuid()));
  }
  if (auto err = ensure_private_folder(folder)) return *err;
  return folder;
}

SingleInstanceClaim claim_single_instance(std::string_view identifier, const std::string& working_folder,
                                          const std::vector<std::string>& args, SecondLaunchHandler on_second_launch) {
  auto folder = private_runtime_folder(identifier);
  if (auto* err = std::get_if<std::string>(&folder)) {
    SingleInstanceClaim claim;
    claim.error = std::move(*err);
    claim.unsafe_folder = true;
    return claim;
  }
  SingleInstanceOptions options;
  options.identifier = std::string(identifier);
  options.runtime_folder = std::get<std::filesystem::path>(folder);
  return claim_single_instance(options, working_folder, args, std::move(on_second_launch));
}

SingleInstanceClaim claim_single_instance(const SingleInstanceOptions& options, const std::string& working_folder,
                                          const std::vector<std::string>& args, SecondLaunchHandler on_second_launch) {
  SingleInstanceClaim claim;
  if (auto err = ensure_private_folder(options.runtime_folder)) {
    claim.error = std::move(*err);
    claim.unsafe_folder = true;
    return claim;
  }
  const auto lock_path = options.runtime_folder / (options.identifier + kInstanceLockSuffix);
  const auto socket_path = options.runtime_folder / (options.identifier + kHandoffSocketSuffix);

  base::UniqueFd lock(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!lock) {
    claim.error = failure("cannot open the instance lock " + lock_path.string(), errno);
    return claim;
  }
  int locked;
  do {
    locked = ::flock(lock.get(), LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);

  if (locked == 0) {
    auto receiver = std::make_unique<SocketReceiver>(std::move(lock), options.io_timeout, std::move(on_second_launch));
    if (auto err = receiver->listen(socket_path)) claim.error = std::move(*err);
    claim.receiver = std::move(receiver);
    return claim;
  }
  if (errno != EWOULDBLOCK) {
    claim.error = failure("cannot take the instance lock " + lock_path.string(), errno);
    return claim;
  }
  lock.reset();

  std::string why_not;
  auto receiver = connect_to_receiver(socket_path, options.io_timeout, why_not);
  if (!receiver) {
    // As with an instance that has no receiver: this launch runs on as a full instance.
    claim.error = std::move(why_not);
    return claim;
  }
  Handoff handoff;
  handoff.working_folder = valid_utf8(working_folder);
  handoff.args.reserve(args.size());
  for (const auto& arg : args) handoff.args.push_back(valid_utf8(arg));
  // A running instance was found: this launch ends even when the sending fails.
  claim.error = send_handoff(*receiver, encode_handoff(handoff));
  claim.handed_over = true;
  return claim;
}

}  // namespace chronodeck::platform
