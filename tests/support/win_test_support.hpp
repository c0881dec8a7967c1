#pragma once
// What the Windows tests share to act on the desktop the way the user and
// other programs do: pumping and waiting, reading the screen, plain windows
// of one colour, finding top-level windows and answering their boxes, mouse
// and keyboard input, reading a whole file. The Windows probes under
// bench/win drive the desktop the same way and use it too, so nothing here
// needs GoogleTest.
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "model/geometry.hpp"
#include "win/handles_win.hpp"
#include "win/window_class_win.hpp"

namespace zm::test {

// ---------------------------------------------------------------- waiting

inline void pump_messages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// Pumps this thread's messages for a while: its windows repaint only then.
inline void pump_for(std::chrono::milliseconds how_long) {
  const auto end = std::chrono::steady_clock::now() + how_long;
  do {
    pump_messages();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  } while (std::chrono::steady_clock::now() < end);
}

// Pumps messages until `done` holds; false if it never does within `limit`
// (the window system is given time, nothing here is a timing claim).
inline bool wait_until(const std::function<bool()>& done,
                       std::chrono::milliseconds limit = std::chrono::seconds(6)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    pump_messages();
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Polls `done` without pumping: for a thread that owns no windows (the one
// that plays the user, a worker) and for what another process does.
inline bool poll_until(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(15),
                       std::chrono::milliseconds every = std::chrono::milliseconds(10)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(every);
  }
}

// Pumps messages for `how_long`; false as soon as `holds` does not (nothing
// appears, nothing more is written, ...).
inline bool holds_throughout(const std::function<bool()>& holds, std::chrono::milliseconds how_long) {
  const auto end = std::chrono::steady_clock::now() + how_long;
  while (std::chrono::steady_clock::now() < end) {
    if (!holds()) return false;
    pump_messages();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return holds();
}

// ---------------------------------------------------------------- the screen and the pointer

inline COLORREF screen_pixel(int x, int y) {
  const ScreenDc screen;
  return GetPixel(screen.get(), x, y);
}

inline bool screen_shows(int x, int y, COLORREF colour) { return screen_pixel(x, y) == colour; }

// The primary monitor as the system reports its size; it always starts at
// (0, 0). Tests read it instead of assuming a display size.
inline Rect primary_monitor() { return Rect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

// Moves the pointer and waits until the system reports it there.
inline bool move_pointer(Point screen) {
  SetCursorPos(screen.x, screen.y);
  return wait_until([screen] {
    POINT p{};
    return GetCursorPos(&p) && p.x == screen.x && p.y == screen.y;
  });
}

// ---------------------------------------------------------------- a window of one colour

// A popup of one colour, topmost unless told otherwise. Shown without
// activation: Wine treats a window that was activated when it appeared as
// managed and, with no window manager here, waits two seconds for it on
// every destruction.
class FlatWindow {
 public:
  FlatWindow(const Rect& at, COLORREF colour, DWORD ex_style = WS_EX_TOPMOST | WS_EX_TOOLWINDOW)
      : at_(at), colour_(colour) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    register_window_class(instance, kClass, procedure, IDC_ARROW);
    window_.reset(CreateWindowExW(ex_style, kClass, L"flat", WS_POPUP, at.left, at.top, static_cast<int>(at.width()),
                                  static_cast<int>(at.height()), nullptr, nullptr, instance, nullptr));
    if (!window_) return;
    SetWindowLongPtrW(window_.get(), GWLP_USERDATA, static_cast<LONG_PTR>(colour));
    ShowWindow(window_.get(), SW_SHOWNOACTIVATE);
  }
  ~FlatWindow() {
    window_.reset();
    pump_messages();
  }
  FlatWindow(const FlatWindow&) = delete;
  FlatWindow& operator=(const FlatWindow&) = delete;

  HWND hwnd() const { return window_.get(); }

  // Paints the window in another colour and waits until the screen shows it.
  bool show_colour(COLORREF colour) {
    if (!window_) return false;
    colour_ = colour;
    SetWindowLongPtrW(window_.get(), GWLP_USERDATA, static_cast<LONG_PTR>(colour));
    InvalidateRect(window_.get(), nullptr, TRUE);
    return wait_shown();
  }

  // Waits until the screen itself shows it (drawn again after something
  // covered it: it repaints only when this thread pumps).
  bool wait_shown() const {
    if (!window_) return false;
    UpdateWindow(window_.get());
    return wait_until([this] { return screen_shows(at_.left + 3, at_.top + 3, colour_); });
  }

 private:
  static constexpr wchar_t kClass[] = L"ZmTestFlatWindow";

  static LRESULT CALLBACK procedure(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg != WM_ERASEBKGND) return DefWindowProcW(hwnd, msg, wparam, lparam);
    const HDC dc = reinterpret_cast<HDC>(wparam);
    RECT client{};
    GetClientRect(hwnd, &client);
    SetDCBrushColor(dc, static_cast<COLORREF>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)));
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    return 1;
  }

  Rect at_;
  COLORREF colour_;
  UniqueWindow window_;
};

// ---------------------------------------------------------------- top-level windows and their boxes

inline DWORD process_of(HWND w) {
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  return pid;
}

// The visible top-level windows of the class and with the title (null: any),
// of the process `pid` (0: any), front to back.
inline std::vector<HWND> visible_windows(const wchar_t* cls, const wchar_t* title = nullptr, DWORD pid = 0) {
  struct Search {
    const wchar_t* cls;
    const wchar_t* title;
    DWORD pid;
    std::vector<HWND> found;
  } search{cls, title, pid, {}};
  EnumWindows(
      [](HWND w, LPARAM lp) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lp);
        if (!IsWindowVisible(w) || (s->pid != 0 && process_of(w) != s->pid)) return TRUE;
        wchar_t text[256] = {};
        if (s->cls && (!GetClassNameW(w, text, 256) || std::wstring_view(text) != s->cls)) return TRUE;
        if (s->title) {
          text[0] = L'\0';
          GetWindowTextW(w, text, 256);
          if (std::wstring_view(text) != s->title) return TRUE;
        }
        s->found.push_back(w);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The frontmost of them; null when there is none.
inline HWND visible_window(const wchar_t* cls, const wchar_t* title = nullptr, DWORD pid = 0) {
  const std::vector<HWND> all = visible_windows(cls, title, pid);
  return all.empty() ? nullptr : all.front();
}

// The frontmost of them once there is one (polled, not pumped); null after
// `limit`.
inline HWND wait_for_window(const wchar_t* cls, const wchar_t* title = nullptr, DWORD pid = 0,
                            std::chrono::milliseconds limit = std::chrono::seconds(15)) {
  HWND found = nullptr;
  poll_until([&] { return (found = visible_window(cls, title, pid)) != nullptr; }, limit);
  return found;
}

// The text of a message box (its static control 0xFFFF), asked for the way
// another program asks: the box may belong to another thread or process.
inline std::wstring message_box_text(HWND box) {
  HWND text = GetDlgItem(box, 0xFFFF);
  if (!text) return {};
  wchar_t buf[2048] = {};
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(text, WM_GETTEXT, 2048, reinterpret_cast<LPARAM>(buf), SMTO_ABORTIFHUNG, 5000, &copied);
  return std::wstring(buf, copied);
}

// What a reader gets of a message box's reading direction: the box's own
// extended style and its text control's styles, read once the box is active
// (a box's styles are settled then).
struct MessageBoxReading {
  LONG box_ex = 0;
  LONG text_ex = 0;
  LONG text_style = 0;
};

inline MessageBoxReading message_box_reading(HWND box) {
  const DWORD thread = GetWindowThreadProcessId(box, nullptr);
  poll_until([box, thread] {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(thread, &info) && info.hwndActive == box;
  });
  MessageBoxReading r;
  r.box_ex = GetWindowLongW(box, GWL_EXSTYLE);
  if (HWND text = GetDlgItem(box, 0xFFFF)) {
    r.text_ex = GetWindowLongW(text, GWL_EXSTYLE);
    r.text_style = GetWindowLongW(text, GWL_STYLE);
  }
  return r;
}

// Presses a button of a dialog as the user would; false when it has none
// (or the dialog has gone).
inline bool press_button(HWND dialog, int id = IDOK) {
  HWND button = GetDlgItem(dialog, id);
  if (!button) return false;
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(button, BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, 5000, &ignored);
  return true;
}

// ---------------------------------------------------------------- input

// Absolute mouse input at `p` over the virtual desktop, as a mouse sends it;
// waits until the system has the pointer there. Button changes carry the
// position too: Wine feeds the X pointer's motion back as input, and a late
// one could move the pointer between a move and a bare button event.
inline bool mouse_input_at(Point p, DWORD buttons = 0) {
  const std::int64_t vx = GetSystemMetrics(SM_XVIRTUALSCREEN);
  const std::int64_t vy = GetSystemMetrics(SM_YVIRTUALSCREEN);
  const std::int64_t vw = GetSystemMetrics(SM_CXVIRTUALSCREEN);
  const std::int64_t vh = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  INPUT in{};
  in.type = INPUT_MOUSE;
  // Rounded up, so the system's scaling back lands on exactly this pixel.
  in.mi.dx = static_cast<LONG>(((p.x - vx) * 65536 + vw - 1) / vw);
  in.mi.dy = static_cast<LONG>(((p.y - vy) * 65536 + vh - 1) / vh);
  in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK | buttons;
  SendInput(1, &in, sizeof in);
  return poll_until(
      [p] {
        POINT at{};
        return GetCursorPos(&at) && at.x == p.x && at.y == p.y;
      },
      std::chrono::seconds(5), std::chrono::milliseconds(5));
}

// A key pressed and released, delivered to whoever has the keyboard focus.
inline void key_input(WORD key) {
  INPUT in[2]{};
  in[0].type = in[1].type = INPUT_KEYBOARD;
  in[0].ki.wVk = in[1].ki.wVk = key;
  in[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, in, sizeof in[0]);
}

// A key pressed and released, posted straight to one window (a menu, an
// edit box) as if it had the focus.
inline void post_key(HWND w, UINT vk) {
  PostMessageW(w, WM_KEYDOWN, vk, 1);
  PostMessageW(w, WM_KEYUP, vk, 0xC0000001);
}

// ---------------------------------------------------------------- files

// The folder of the running executable, without a trailing backslash: test
// programs keep their helpers and fixtures beside themselves.
inline std::wstring exe_folder() {
  std::wstring path(32768, L'\0');
  path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  const std::size_t cut = path.find_last_of(L"\\/");
  return cut == std::wstring::npos ? std::wstring(L".") : path.substr(0, cut);
}

// An environment variable; empty when it is not set.
inline std::wstring environment_variable(const wchar_t* name) {
  std::wstring value(32768, L'\0');
  const DWORD length = GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
  value.resize(length < value.size() ? length : 0);
  return value;
}

// The whole file, read while a writer may still hold it open; nothing when
// it cannot be opened.
inline std::optional<std::vector<std::uint8_t>> read_whole_file(const std::wstring& path) {
  const UniqueHandle file = adopt_file_handle(CreateFileW(path.c_str(), GENERIC_READ,
                                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                                          FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[65536];
  DWORD got = 0;
  while (ReadFile(file.get(), chunk, sizeof chunk, &got, nullptr) && got > 0) {
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  return bytes;
}

}  // namespace zm::test
