/*
 * Finds the running program's path, runs other programs to their end and replaces this process
 * with a new program. Both forms of run_and_wait block the calling thread and pass on this
 * process's environment; -1 stands for a failed start as well as for a child that a signal ended.
 * replace_process returns only when it fails.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <optional>

#include "base/os_error.h"
#include "base/unique_fd.h"
#include "platform/linux/descriptors.h"
#include "platform/process.h"

extern char** environ;

namespace chronodeck::platform {
namespace {

// The pointers borrow from args, which must outlive the result unchanged. The closing null marks
// the end of the list for execv and posix_spawn.
std::vector<char*> c_argv(const std::vector<std::string>& args) {
  std::vector<char*> out;
  out.reserve(args.size() + 1);
  for (const auto& a : args) out.push_back(const_cast<char*>(a.c_str()));
  out.push_back(nullptr);
  return out;
}

std::variant<std::filesystem::path, std::string> read_program_path() {
  std::error_code ec;
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return base::os_error_text(ec);
  return path;
}

int wait_for(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  // A child that exits with 3 gives 3; one killed by a signal has no exit code and gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A write may take only part of the bytes, so the loop goes on with the rest.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

std::variant<std::filesystem::path, std::string> program_path() {
  static std::once_flag once;
  static std::variant<std::filesystem::path, std::string> cached;
  // The first result is kept, an error included, so later calls agree even if the program file is
  // moved or deleted meanwhile.
  std::call_once(once, [] { cached = read_program_path(); });
  return cached;
}

int run_and_wait(const std::vector<std::string>& argv) {
  // posix_spawn does not search PATH, and a relative name would depend on the current folder, so
  // only absolute paths pass.
  if (argv.empty() || argv[0].empty() || argv[0][0] != '/') return -1;
  auto args = c_argv(argv);
  pid_t pid = 0;
  if (::posix_spawn(&pid, argv[0].c_str(), nullptr, nullptr, args.data(), environ) != 0) return -1;
  return wait_for(pid);
}

int run_and_wait(const std::vector<std::string>& argv, std::string_view input) {
  if (argv.empty() || argv[0].empty() || argv[0][0] != '/') return -1;
  int ends[2];
  // Close-on-exec keeps the pipe's own descriptors out of started programs; the copy made on the
  // child's stdin does not carry the flag.
  if (::pipe2(ends, O_CLOEXEC) != 0) return -1;
  base::UniqueFd read_end(ends[0]);
  {
    // The whole input is in the pipe and its writing end closed before the
    // program starts: no wait on a reader, no broken pipe if it reads nothing.
    base::UniqueFd write_end(ends[1]);
    const int capacity = ::fcntl(write_end.get(), F_GETPIPE_SZ);
    if (capacity < 0 || input.size() > static_cast<size_t>(capacity)) {
      // The call returns the new capacity, or -1 on failure. The request stops at 1 MiB, so an
      // input of 2 MiB still does not fit and ends in -1.
      if (::fcntl(write_end.get(), F_SETPIPE_SZ, static_cast<int>(std::min<size_t>(input.size(), 1 << 20))) <
          static_cast<int>(input.size())) {
        return -1;
      }
    }
    if (!write_all(write_end.get(), input)) return -1;
  }
  posix_spawn_file_actions_t actions;
  if (::posix_spawn_file_actions_init(&actions) != 0) return -1;
  ::posix_spawn_file_actions_adddup2(&actions, read_end.get(), STDIN_FILENO);
  auto args = c_argv(argv);
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, args.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  read_end.reset();
  if (spawned != 0) return -1;
  return wait_for(pid);
}

std::string replace_process(const std::filesystem::path& program, const std::vector<std::string>& args) {
  // The sockets of the old web processes, the X connection and the like must
  // not live on in the new program: they would keep the old helpers running.
  close_on_exec_from(3);
  // args is the whole argument list, with the program's name first; program itself is not added to
  // it.
  auto argv = c_argv(args);
  ::execv(program.c_str(), argv.data());
  return base::os_error_text(errno);
}

}  // namespace chronodeck::platform
