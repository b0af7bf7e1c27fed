#pragma once
// A helper process for tests that says where it listens on a pipe once it is
// ready (Xvfb -displayfd, dbus-daemon --print-address). Terminated and reaped
// when it goes out of scope.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace chronodeck::test_support {

// Runs `args` (looked up in PATH) with `extra_env` ("NAME=value") added to the
// environment and waits for it; its exit status, or -1 when it cannot run.
inline int run_program(const std::vector<std::string>& args, const std::vector<std::string>& extra_env = {}) {
  std::vector<std::string> env_strings(extra_env);
  for (char** e = environ; *e; ++e) {
    const std::string entry(*e);
    bool replaced = false;
    for (const auto& x : extra_env) replaced |= entry.substr(0, entry.find('=') + 1) == x.substr(0, x.find('=') + 1);
    if (!replaced) env_strings.push_back(entry);
  }
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (auto& e : env_strings) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline bool program_exists(const std::string& name) {
  return run_program({"sh", "-c", "command -v " + name + " >/dev/null"}) == 0;
}

class ReportingChild {
 public:
  // The descriptor the child reports on, to be named in its arguments.
  static constexpr int kReportFd = 9;

  // Starts `args` and reads the first line it writes to kReportFd; nothing
  // when it cannot start or says nothing within ten seconds.
  static std::unique_ptr<ReportingChild> start(const std::vector<std::string>& args) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return nullptr;
    // Well away from kReportFd, so the dup2 in the child really copies it.
    const int write_end = fcntl(fds[1], F_DUPFD_CLOEXEC, 20);
    close(fds[1]);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, write_end, kReportFd);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(write_end);
    if (rc != 0) {
      close(fds[0]);
      return nullptr;
    }
    auto child = std::unique_ptr<ReportingChild>(new ReportingChild(pid));
    std::string line;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (line.find('\n') == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      pollfd p{fds[0], POLLIN, 0};
      if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
      char buf[256];
      const ssize_t n = read(fds[0], buf, sizeof buf);
      if (n <= 0) break;
      line.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    if (line.find('\n') == std::string::npos) return nullptr;
    child->report_ = line.substr(0, line.find('\n'));
    return child;
  }

  ~ReportingChild() { terminate(); }
  ReportingChild(const ReportingChild&) = delete;
  ReportingChild& operator=(const ReportingChild&) = delete;

  const std::string& report() const { return report_; }

  void terminate() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  explicit ReportingChild(pid_t pid) : pid_(pid) {}
  pid_t pid_;
  std::string report_;
};

// A private X server; its display name is ":" followed by report(). With
// `display` (":<n>") it takes that number.
inline std::unique_ptr<ReportingChild> start_private_x_server(const std::string& display = {}) {
  std::vector<std::string> args{"Xvfb"};
  if (!display.empty()) args.push_back(display);
  for (const char* a : {"-nolisten", "tcp", "-screen", "0", "640x480x24", "-displayfd"}) args.emplace_back(a);
  args.push_back(std::to_string(ReportingChild::kReportFd));
  return ReportingChild::start(args);
}

}  // namespace chronodeck::test_support
