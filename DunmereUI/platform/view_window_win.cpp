// The Win32 window host: registers the view window class once, creates the
// child window inside the application's window and performs the moves,
// showing and invalidation the portable attach sequence asks for. Painting
// comes later; until then the procedure only validates what it is asked to
// paint.
#include "platform/view_window_win.hpp"

#include "dom/last_error.hpp"
#include "platform/window_host.hpp"

namespace dunmere::platform {
namespace {

HWND as_hwnd(WindowHandle window) { return static_cast<HWND>(window); }

LRESULT CALLBACK view_window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_NCCREATE: {
      // The owner is known before any other message arrives, so every later
      // message can reach it.
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
      break;
    }
    case WM_ERASEBKGND:
      // The frame covers every pixel; erasing first would only flicker.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(window, &paint);
      EndPaint(window, &paint);
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// Once per process. A failed attempt is tried again by the next attach; a
// class somebody else registered under the name in this module is taken as
// ours (it can only be a second copy of this code).
EngineStatus register_view_class() {
  static bool registered = false;
  if (registered) return EngineStatus::Ok;
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.style = CS_DBLCLKS;
  window_class.lpfnWndProc = view_window_procedure;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.lpszClassName = kViewWindowClass;
  if (RegisterClassExW(&window_class) == 0) {
    const DWORD error = GetLastError();
    if (error != ERROR_CLASS_ALREADY_EXISTS)
      return dom::fail(EngineStatus::NativeFailure, "RegisterClassEx failed (%lu)", error);
  }
  registered = true;
  return EngineStatus::Ok;
}

class Win32WindowHost final : public WindowHost {
 public:
  Result<WindowHandle> create_child(WindowHandle parent, bool composited, void* owner) override {
    if (EngineStatus status = register_view_class(); status != EngineStatus::Ok) return status;
    if (!IsWindow(as_hwnd(parent)))
      return dom::fail(EngineStatus::NativeFailure, "attach: parent is not a window");
    // Composited views present through DirectComposition, so the window
    // needs no redirection surface of its own.
    const DWORD ex_style = composited ? WS_EX_NOREDIRECTIONBITMAP : 0;
    HWND child = CreateWindowExW(ex_style, kViewWindowClass, L"", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                                 0, 0, 1, 1, as_hwnd(parent), nullptr, GetModuleHandleW(nullptr), owner);
    if (child == nullptr) {
      const DWORD error = GetLastError();
      return dom::fail(EngineStatus::NativeFailure, "CreateWindowEx failed (%lu)", error);
    }
    return WindowHandle{child};
  }

  void destroy(WindowHandle window) override { DestroyWindow(as_hwnd(window)); }

  void set_bounds(WindowHandle window, std::int32_t x, std::int32_t y, std::int32_t width,
                  std::int32_t height) override {
    SetWindowPos(as_hwnd(window), nullptr, x, y, width, height, SWP_NOACTIVATE | SWP_NOZORDER);
  }

  void show(WindowHandle window, bool visible) override { ShowWindow(as_hwnd(window), visible ? SW_SHOWNA : SW_HIDE); }

  void invalidate(WindowHandle window) override { InvalidateRect(as_hwnd(window), nullptr, FALSE); }

  // The window record that keeps the scale comes with painting; until then
  // nothing is drawn that could use it.
  void set_scale_override(WindowHandle, float) override {}
};

}  // namespace

void* view_window_owner(HWND window) {
  if (!IsWindow(window)) return nullptr;
  wchar_t name[32];
  if (GetClassNameW(window, name, 32) == 0 || lstrcmpW(name, kViewWindowClass) != 0) return nullptr;
  return reinterpret_cast<void*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

WindowHost& default_window_host() {
  static Win32WindowHost host;
  return host;
}

}  // namespace dunmere::platform
