#pragma once
// One owner for every kind of system handle the program keeps: kernel
// objects, directory searches, registry keys, shell allocations, BSTRs,
// icons and GDI objects. COM interfaces have theirs in com_win.hpp.
#include <windows.h>
#include <oleauto.h>

#include <memory>
#include <type_traits>
#include <utility>

namespace zm {

// ---------------------------------------------------------------- kernel

struct HandleCloser {
  void operator()(HANDLE handle) const noexcept { CloseHandle(handle); }
};
// Holds a handle that is valid or null; callers turn INVALID_HANDLE_VALUE into
// null before handing it over (or use adopt_file_handle).
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

// CreateFileW and friends answer INVALID_HANDLE_VALUE, not null.
inline UniqueHandle adopt_file_handle(HANDLE handle) {
  return UniqueHandle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

struct FindCloser {
  void operator()(HANDLE handle) const noexcept { FindClose(handle); }
};
using UniqueFind = std::unique_ptr<void, FindCloser>;

// ---------------------------------------------------------------- registry

struct RegKeyCloser {
  void operator()(HKEY key) const noexcept { RegCloseKey(key); }
};
using UniqueRegKey = std::unique_ptr<std::remove_pointer_t<HKEY>, RegKeyCloser>;

// ---------------------------------------------------------------- shell and OLE memory

struct CoTaskMemFreer {
  void operator()(void* memory) const noexcept { CoTaskMemFree(memory); }
};
// Text the shell allocated for the caller (SHGetKnownFolderPath and the like).
using UniqueCoTaskText = std::unique_ptr<wchar_t, CoTaskMemFreer>;

class UniqueBstr {
 public:
  UniqueBstr() = default;
  ~UniqueBstr() { SysFreeString(value_); }
  UniqueBstr(const UniqueBstr&) = delete;
  UniqueBstr& operator=(const UniqueBstr&) = delete;

  BSTR get() const { return value_; }
  // For out-parameters: frees what is held and hands out the slot.
  BSTR* put() {
    SysFreeString(std::exchange(value_, nullptr));
    return &value_;
  }

 private:
  BSTR value_ = nullptr;
};

// ---------------------------------------------------------------- icons and GDI

struct IconDestroyer {
  void operator()(HICON icon) const noexcept { DestroyIcon(icon); }
};
using UniqueIcon = std::unique_ptr<std::remove_pointer_t<HICON>, IconDestroyer>;

// The DC of the whole screen, released with ReleaseDC.
class ScreenDc {
 public:
  ScreenDc() : dc_(GetDC(nullptr)) {}
  ~ScreenDc() {
    if (dc_) ReleaseDC(nullptr, dc_);
  }
  ScreenDc(const ScreenDc&) = delete;
  ScreenDc& operator=(const ScreenDc&) = delete;

  HDC get() const { return dc_; }
  explicit operator bool() const { return dc_ != nullptr; }

 private:
  HDC dc_;
};

struct MemoryDcDeleter {
  void operator()(HDC dc) const noexcept { DeleteDC(dc); }
};
using UniqueMemoryDc = std::unique_ptr<std::remove_pointer_t<HDC>, MemoryDcDeleter>;

struct GdiObjectDeleter {
  void operator()(HGDIOBJ object) const noexcept { DeleteObject(object); }
};
using UniqueBitmap = std::unique_ptr<std::remove_pointer_t<HBITMAP>, GdiObjectDeleter>;

// Keeps an object selected into a DC and puts the previous one back, so the
// DC and the object can be deleted afterwards.
class SelectedObject {
 public:
  SelectedObject(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
  ~SelectedObject() {
    if (ok()) SelectObject(dc_, previous_);
  }
  SelectedObject(const SelectedObject&) = delete;
  SelectedObject& operator=(const SelectedObject&) = delete;

  bool ok() const { return previous_ != nullptr && previous_ != HGDI_ERROR; }

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

}  // namespace zm
