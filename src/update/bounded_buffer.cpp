#include "update/bounded_buffer.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace chronodeck::update {
namespace {

// The first block of a download without an announced length: a few of the
// transfer's chunks, so a small answer is not copied again and again.
constexpr std::size_t kFirstBlock = 64 * 1024;

}  // namespace

BoundedBuffer BoundedBuffer::copy_of(std::string_view bytes) {
  BoundedBuffer out(bytes.size());
  out.append(bytes);
  return out;
}

bool BoundedBuffer::reserve(std::size_t total) {
  if (total > limit_) return false;
  if (total <= capacity_) return true;
  // Left uninitialised: pages of a large block are touched only as bytes
  // arrive. No exception: this runs inside the transfer's C callbacks, and a
  // block the memory cannot give is a package too large for it.
  std::unique_ptr<char[]> block(new (std::nothrow) char[total]);
  if (!block) return false;
  if (size_ > 0) std::memcpy(block.get(), data_.get(), size_);
  data_ = std::move(block);
  capacity_ = total;
  return true;
}

bool BoundedBuffer::append(std::string_view bytes) {
  if (bytes.size() > limit_ - size_) return false;
  const std::size_t needed = size_ + bytes.size();
  if (needed > capacity_) {
    const std::size_t doubled = capacity_ > limit_ / 2 ? limit_ : std::max(kFirstBlock, capacity_ * 2);
    if (!reserve(std::min(limit_, std::max(needed, doubled)))) return false;
  }
  if (!bytes.empty()) std::memcpy(data_.get() + size_, bytes.data(), bytes.size());
  size_ = needed;
  return true;
}

}  // namespace chronodeck::update
