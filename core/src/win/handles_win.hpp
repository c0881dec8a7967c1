#pragma once
// One owner for every kind of system handle the program keeps: kernel
// objects, loaded DLLs, directory searches, registry keys, global and shell
// allocations, BSTRs, the open clipboard, menus, icons and GDI objects,
// WinHTTP handles. COM interfaces have theirs in com_win.hpp.
#include <windows.h>
#include <oleauto.h>
#include <winhttp.h>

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

// A DLL the program loaded itself (LoadLibraryExW).
struct ModuleFreer {
  void operator()(HMODULE module) const noexcept { FreeLibrary(module); }
};
using UniqueModule = std::unique_ptr<std::remove_pointer_t<HMODULE>, ModuleFreer>;

struct FindCloser {
  void operator()(HANDLE handle) const noexcept { FindClose(handle); }
};
using UniqueFind = std::unique_ptr<void, FindCloser>;

// ---------------------------------------------------------------- WinHTTP

// A WinHTTP session, connection, request or WebSocket handle (a user of it
// links winhttp).
struct InternetCloser {
  void operator()(HINTERNET handle) const noexcept { WinHttpCloseHandle(handle); }
};
using UniqueInternet = std::unique_ptr<void, InternetCloser>;

// ---------------------------------------------------------------- registry

struct RegKeyCloser {
  void operator()(HKEY key) const noexcept { RegCloseKey(key); }
};
using UniqueRegKey = std::unique_ptr<std::remove_pointer_t<HKEY>, RegKeyCloser>;

// ---------------------------------------------------------------- global memory

struct GlobalFreer {
  void operator()(HGLOBAL memory) const noexcept { GlobalFree(memory); }
};
// A GlobalAlloc block (the clipboard's currency, and what PrintDlgW hands
// back). Whoever takes the block over, such as SetClipboardData on success,
// gets it through release().
using UniqueGlobal = std::unique_ptr<void, GlobalFreer>;

// A global block's memory, locked for this object's life.
class LockedGlobal {
 public:
  explicit LockedGlobal(HGLOBAL memory) : memory_(memory), data_(memory ? GlobalLock(memory) : nullptr) {}
  ~LockedGlobal() {
    if (data_) GlobalUnlock(memory_);
  }
  LockedGlobal(const LockedGlobal&) = delete;
  LockedGlobal& operator=(const LockedGlobal&) = delete;

  void* get() const { return data_; }
  explicit operator bool() const { return data_ != nullptr; }

 private:
  HGLOBAL memory_;
  void* data_;
};

// ---------------------------------------------------------------- clipboard

// The clipboard, open for this object's life. Other programs cannot open it
// meanwhile, so it is kept open only for what must happen inside.
class OpenedClipboard {
 public:
  explicit OpenedClipboard(HWND owner) : open_(OpenClipboard(owner) != FALSE) {}
  ~OpenedClipboard() {
    if (open_) CloseClipboard();
  }
  OpenedClipboard(const OpenedClipboard&) = delete;
  OpenedClipboard& operator=(const OpenedClipboard&) = delete;

  explicit operator bool() const { return open_; }

 private:
  bool open_;
};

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

// ---------------------------------------------------------------- windows

struct WindowDestroyer {
  void operator()(HWND window) const noexcept { DestroyWindow(window); }
};
// A window the program destroys itself; only its creating thread may drop it.
// When the system destroys it first (WM_NCDESTROY), the owner releases it.
using UniqueWindow = std::unique_ptr<std::remove_pointer_t<HWND>, WindowDestroyer>;

// ---------------------------------------------------------------- menus

struct MenuDestroyer {
  void operator()(HMENU menu) const noexcept { DestroyMenu(menu); }
};
// A popup menu the program built. Destroying it destroys the submenus
// attached to it, so a submenu needs its own owner only until it is attached.
using UniqueMenu = std::unique_ptr<std::remove_pointer_t<HMENU>, MenuDestroyer>;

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

// Every DC the program made itself (not one of a window) ends with DeleteDC.
struct MemoryDcDeleter {
  void operator()(HDC dc) const noexcept { DeleteDC(dc); }
};
using UniqueMemoryDc = std::unique_ptr<std::remove_pointer_t<HDC>, MemoryDcDeleter>;
// A printer's DC, as PrintDlgW or CreateDCW hand it out.
using UniquePrinterDc = std::unique_ptr<std::remove_pointer_t<HDC>, MemoryDcDeleter>;

struct GdiObjectDeleter {
  void operator()(HGDIOBJ object) const noexcept { DeleteObject(object); }
};
using UniqueBitmap = std::unique_ptr<std::remove_pointer_t<HBITMAP>, GdiObjectDeleter>;
// A region the program still owns; SetWindowRgn takes it over on success,
// so the caller releases it then.
using UniqueRegion = std::unique_ptr<std::remove_pointer_t<HRGN>, GdiObjectDeleter>;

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
