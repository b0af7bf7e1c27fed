#pragma once
// Waits for a condition another thread or process makes true: checks it every
// millisecond until it holds (true) or `limit` passes (false).
#include <chrono>
#include <functional>
#include <thread>

namespace chronodeck::test_support {

inline bool wait_until(const std::function<bool()>& done,
                       std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace chronodeck::test_support
