#pragma once
// One owner for each COM interface pointer and for a thread's COM apartment.
#include <objbase.h>

#include <utility>

namespace zm {

template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  ~ComPtr() { reset(); }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ComPtr(ComPtr&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
  ComPtr& operator=(ComPtr&& other) noexcept {
    if (this != &other) {
      reset();
      pointer_ = std::exchange(other.pointer_, nullptr);
    }
    return *this;
  }

  // Takes over a reference the caller already owns.
  explicit ComPtr(T* adopted) : pointer_(adopted) {}

  T* get() const { return pointer_; }
  T* operator->() const { return pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }

  // For out-parameters: releases what is held and hands out the slot.
  T** put() {
    reset();
    return &pointer_;
  }
  void** put_void() { return reinterpret_cast<void**>(put()); }

  void reset() {
    if (pointer_) std::exchange(pointer_, nullptr)->Release();
  }
  // A second owner of the same object (one more reference).
  ComPtr share() const {
    if (pointer_) pointer_->AddRef();
    return ComPtr(pointer_);
  }

 private:
  T* pointer_ = nullptr;
};

// COM is entered per operation: single-threaded apartment for this object's
// life, left again only when entering succeeded (S_FALSE included, since that
// still counts a reference). A thread already in another apartment keeps it.
class ComApartment {
 public:
  ComApartment() : ComApartment(COINIT_APARTMENTTHREADED) {}
  // A worker thread with no window (the sound capture) enters the
  // multithreaded apartment instead.
  explicit ComApartment(COINIT model) : entered_(SUCCEEDED(CoInitializeEx(nullptr, model))) {}
  ~ComApartment() {
    if (entered_) CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

  bool entered() const { return entered_; }

 private:
  bool entered_;
};

}  // namespace zm
