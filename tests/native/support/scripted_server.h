/*
 * An acceptor thread gives each accepted descriptor to a new handler thread, which wraps it in a
 * connection object, runs the script on it and closes it when the script returns. Reads wait in 50
 * ms slices and look at a shared stop flag between them, so a script blocked on a silent peer
 * gives up soon after the destructor sets the flag. One mutex guards both the handler list and the
 * recorded requests.
 */
#pragma once
// A loopback TCP server whose every connection is handled by a test-given
// script, for byte-exact answers (broken bodies, silence, raw heads). Each
// connection runs on its own thread; the destructor stops and joins them all.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace chronodeck::test_support {

class ServerConnection {
 public:
  ServerConnection(int fd, const std::atomic<bool>& stopping, std::function<void(std::string)> record)
      : fd_(fd), stopping_(stopping), record_(std::move(record)) {}

  // One request: its head and as many body bytes as its Content-Length says.
  // Recorded for requests(). Empty when the peer closed first.
  std::string read_request() {
    std::string got;
    std::size_t head_end = std::string::npos;
    while ((head_end = got.find("\r\n\r\n")) == std::string::npos) {
      // A head cut short is returned as far as it came and is not recorded.
      if (!read_some(got)) return got;
    }
    const std::size_t body_length = content_length(got.substr(0, head_end));
    // The 4 is the blank line's "\r\n\r\n": with head_end at 40 and Content-Length 5, it reads
    // until 49 bytes are there. A body cut short is still recorded.
    while (got.size() < head_end + 4 + body_length) {
      if (!read_some(got)) break;
    }
    record_(got);
    return got;
  }

  void send(std::string_view bytes) {
    while (!bytes.empty()) {
      // MSG_NOSIGNAL turns a write to a closed peer into an error return; SIGPIPE would by default
      // end the whole test process.
      const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return;
      // The kernel may take only part of the bytes, so the rest goes round again.
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  // Waits, saying nothing, until the peer goes away or the server stops.
  void hold_open() {
    std::string ignored;
    while (read_some(ignored)) ignored.clear();
  }

  bool stopping() const { return stopping_.load(); }

 private:
  // False on end of stream, error or server stop.
  bool read_some(std::string& into) {
    char buffer[65536];
    while (!stopping_.load()) {
      pollfd p{fd_, POLLIN, 0};
      const int ready = ::poll(&p, 1, 50);
      if (ready < 0) return false;
      if (ready == 0) continue;
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) return false;
      into.append(buffer, static_cast<std::size_t>(n));
      return true;
    }
    return false;
  }

  static std::size_t content_length(std::string head) {
    std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
    // The leading line break ties the match to the start of a header line. 17 is the length of
    // this pattern, 2 + 14 + 1; stoul then skips the space and stops at the line's end.
    const auto at = head.find("\r\ncontent-length:");
    if (at == std::string::npos) return 0;
    return std::stoul(head.substr(at + 17));
  }

  int fd_;
  const std::atomic<bool>& stopping_;
  std::function<void(std::string)> record_;
};

class ScriptedServer {
 public:
  using Script = std::function<void(ServerConnection&)>;

  explicit ScriptedServer(Script script) : script_(std::move(script)) {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listen_fd_, 16);
    socklen_t len = sizeof addr;
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    // Port 0 in the bind lets the system choose a free port, read back here for url().
    port_ = ntohs(addr.sin_port);
    acceptor_ = std::thread([this] { accept_loop(); });
  }

  ~ScriptedServer() {
    stopping_ = true;
    // The acceptor goes first, so no handler can be added after the swap below.
    acceptor_.join();
    std::vector<std::thread> handlers;
    {
      std::lock_guard lock(mutex_);
      // Joined outside the lock, because a handler still recording a request needs the mutex to
      // finish.
      handlers.swap(handlers_);
    }
    for (auto& t : handlers) t.join();
    ::close(listen_fd_);
  }

  ScriptedServer(const ScriptedServer&) = delete;
  ScriptedServer& operator=(const ScriptedServer&) = delete;

  std::uint16_t port() const { return port_; }
  std::string url(std::string_view path = "/") const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
  }
  int accepted() const { return accepted_.load(); }
  std::vector<std::string> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  void accept_loop() {
    while (!stopping_.load()) {
      pollfd p{listen_fd_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      ++accepted_;
      std::lock_guard lock(mutex_);
      handlers_.emplace_back([this, fd] {
        ServerConnection connection(fd, stopping_, [this](std::string request) {
          std::lock_guard lock(mutex_);
          requests_.push_back(std::move(request));
        });
        script_(connection);
        ::close(fd);
      });
    }
  }

  Script script_;
  int listen_fd_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> accepted_{0};
  std::thread acceptor_;
  mutable std::mutex mutex_;
  std::vector<std::thread> handlers_;
  std::vector<std::string> requests_;
};

}  // namespace chronodeck::test_support
