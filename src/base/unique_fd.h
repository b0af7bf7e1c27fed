/*
 * Holds one descriptor for one owner at a time: moves hand it over through release(), which leaves
 * -1 in the source.
 */
#pragma once
// An owned file descriptor: closed when its owner goes.

namespace chronodeck::base {

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  // Zero is a valid descriptor, so only negative values count as empty.
  explicit operator bool() const { return fd_ >= 0; }
  // The caller takes over closing the returned descriptor.
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset(int fd = -1);

 private:
  int fd_ = -1;
};

}  // namespace chronodeck::base
