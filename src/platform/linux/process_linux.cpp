#include <linux/close_range.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <optional>

#include "base/os_error.h"
#include "platform/process.h"

extern char** environ;

namespace chronodeck::platform {
namespace {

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

}  // namespace

std::variant<std::filesystem::path, std::string> program_path() {
  static std::once_flag once;
  static std::variant<std::filesystem::path, std::string> cached;
  std::call_once(once, [] { cached = read_program_path(); });
  return cached;
}

int run_and_wait(const std::vector<std::string>& argv) {
  if (argv.empty() || argv[0].empty() || argv[0][0] != '/') return -1;
  auto args = c_argv(argv);
  pid_t pid = 0;
  if (::posix_spawn(&pid, argv[0].c_str(), nullptr, nullptr, args.data(), environ) != 0) return -1;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string replace_process(const std::filesystem::path& program, const std::vector<std::string>& args) {
  // The sockets of the old web processes, the X connection and the like must
  // not live on in the new program: they would keep the old helpers running.
  ::syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC);
  auto argv = c_argv(args);
  ::execv(program.c_str(), argv.data());
  return base::os_error_text(errno);
}

}  // namespace chronodeck::platform
