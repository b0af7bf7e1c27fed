/*
 * Holds one GObject reference that moves from owner to owner and is released by the last one.
 */
#pragma once
// Owning pointer for GObject references: unref on destruction, no copies.
#include <glib-object.h>

#include <utility>

namespace chronodeck::platform {

template <typename T>
class GObjectPtr {
 public:
  GObjectPtr() = default;
  // Takes over a reference the caller already owns and adds none; a borrowed pointer needs
  // g_object_ref first.
  explicit GObjectPtr(T* adopted) : ptr_(adopted) {}
  GObjectPtr(const GObjectPtr&) = delete;
  GObjectPtr& operator=(const GObjectPtr&) = delete;
  GObjectPtr(GObjectPtr&& o) noexcept : ptr_(std::exchange(o.ptr_, nullptr)) {}
  GObjectPtr& operator=(GObjectPtr&& o) noexcept {
    // Without this check, moving an object onto itself would release the reference it should keep.
    if (this != &o) {
      reset();
      ptr_ = std::exchange(o.ptr_, nullptr);
    }
    return *this;
  }
  ~GObjectPtr() { reset(); }

  void reset() {
    if (ptr_) g_object_unref(ptr_);
    ptr_ = nullptr;
  }
  T* get() const { return ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }

 private:
  T* ptr_ = nullptr;
};

}  // namespace chronodeck::platform
