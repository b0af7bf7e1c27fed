#pragma once
// A disk that takes only so many bytes of a file, played by the process's
// file-size limit: a write past it fails as a full disk's would (EFBIG, with
// SIGXFSZ ignored), through the real file system. Put back when it goes.
#include <sys/resource.h>

#include <csignal>
#include <cstddef>

namespace chronodeck::test_support {

class FullDisk {
 public:
  explicit FullDisk(std::size_t bytes_taken) : old_handler_(::signal(SIGXFSZ, SIG_IGN)) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit tight = saved_;
    tight.rlim_cur = bytes_taken;
    applied_ = ::setrlimit(RLIMIT_FSIZE, &tight) == 0;
  }
  ~FullDisk() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, old_handler_);
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

  // Whether the limit took effect; a test without it proves nothing.
  bool applied() const { return applied_; }

 private:
  void (*old_handler_)(int);
  rlimit saved_{};
  bool applied_ = false;
};

}  // namespace chronodeck::test_support
