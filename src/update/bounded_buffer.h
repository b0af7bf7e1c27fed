#pragma once
// The bytes of a download, held in one block whose size never passes a limit.
// std::string::reserve may round a request up to twice the capacity, so a
// package near the largest allowed size would take twice that: here the block
// is exactly the size asked for.
#include <cstddef>
#include <memory>
#include <string_view>

namespace chronodeck::update {

class BoundedBuffer {
 public:
  explicit BoundedBuffer(std::size_t limit) : limit_(limit) {}
  // A buffer of exactly these bytes, its limit their size.
  static BoundedBuffer copy_of(std::string_view bytes);

  // Room for `total` bytes in all, in a block of exactly that size; false
  // (and nothing changed) past the limit or when the memory cannot give it.
  bool reserve(std::size_t total);
  // Appends the bytes, doubling the block when it is full but never past the
  // limit; false (and nothing appended) when they would not fit in it.
  bool append(std::string_view bytes);

  std::string_view view() const { return {data_.get(), size_}; }
  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }
  std::size_t limit() const { return limit_; }

 private:
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  std::size_t limit_;
};

}  // namespace chronodeck::update
