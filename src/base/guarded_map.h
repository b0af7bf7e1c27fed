#pragma once
// A map behind its own mutex, for the managed state of the sign-in and the
// live-event readers. The lock is held only for one insert, look-up or
// removal, never while the caller works with a value.
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace chronodeck::base {

template <typename Key, typename Value>
class GuardedMap {
 public:
  // Stores `value` under `key` and hands back the value it replaces, if any.
  std::optional<Value> insert_or_replace(const Key& key, Value value) {
    std::lock_guard lock(mutex_);
    auto [it, inserted] = entries_.try_emplace(key, std::move(value));
    if (inserted) return std::nullopt;
    std::optional<Value> old(std::move(it->second));
    it->second = std::move(value);
    return old;
  }

  std::optional<Value> take(const Key& key) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(key);
    if (it == entries_.end()) return std::nullopt;
    std::optional<Value> out(std::move(it->second));
    entries_.erase(it);
    return out;
  }

  // A copy of the value (for shared handles such as stop flags).
  std::optional<Value> get(const Key& key) const {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(key);
    if (it == entries_.end()) return std::nullopt;
    return it->second;
  }

  // Removes the entry only while it still holds `value`, so that a newer
  // entry stored under the same key in the meantime stays.
  void erase_if_holds(const Key& key, const Value& value) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(key);
    if (it != entries_.end() && it->second == value) entries_.erase(it);
  }

  bool contains(const Key& key) const {
    std::lock_guard lock(mutex_);
    return entries_.count(key) != 0;
  }

  // Copies of all values (for shutdown).
  std::vector<Value> values() const {
    std::lock_guard lock(mutex_);
    std::vector<Value> out;
    for (const auto& entry : entries_) out.push_back(entry.second);
    return out;
  }

 private:
  mutable std::mutex mutex_;
  std::map<Key, Value> entries_;
};

}  // namespace chronodeck::base
