#pragma once
// Counts the live-event reader threads that are still running, so that
// shutdown can give them a moment to finish before the process goes away.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace chronodeck::brix_http {

class ReaderCensus {
 public:
  // Held by one reader for its whole life.
  class Ticket {
   public:
    explicit Ticket(std::shared_ptr<ReaderCensus> census) : census_(std::move(census)) { census_->enter(); }
    ~Ticket() {
      if (census_) census_->leave();
    }
    Ticket(Ticket&& other) noexcept = default;
    Ticket(const Ticket&) = delete;
    Ticket& operator=(const Ticket&) = delete;
    Ticket& operator=(Ticket&&) = delete;

   private:
    std::shared_ptr<ReaderCensus> census_;
  };

  // True when no reader is left within `limit`.
  bool wait_until_empty(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [this] { return live_ == 0; });
  }

  int live() const {
    std::lock_guard lock(mutex_);
    return live_;
  }

 private:
  void enter() {
    std::lock_guard lock(mutex_);
    ++live_;
  }
  void leave() {
    std::lock_guard lock(mutex_);
    --live_;
    changed_.notify_all();
  }

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  int live_ = 0;
};

}  // namespace chronodeck::brix_http
