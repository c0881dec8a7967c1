#include "overlay/drag_win.hpp"

#include <windowsx.h>

#include <cstddef>
#include <cstdint>
#include <span>

#include "grab/gdi_win.hpp"
#include "grab/screen_win.hpp"
#include "win/foreground_win.hpp"
#include "win/handles_win.hpp"
#include "win/message_pump_win.hpp"
#include "win/window_class_win.hpp"

namespace zm {
namespace {

constexpr wchar_t kDragClass[] = L"ZelmoraDrag";
constexpr wchar_t kDragTitle[] = L"Zelmora";
constexpr UINT_PTR kForegroundTimer = 1;
constexpr UINT kForegroundCheckMs = 100;

// Everything the window procedure needs, alive for the window's whole life.
struct Overlay {
  const Image& frozen;
  std::span<std::uint8_t> shown;  // the DIB's pixels
  HDC memory;                     // holds the DIB
  DragState state;
};

Overlay* overlay_of(HWND window) { return reinterpret_cast<Overlay*>(GetWindowLongPtrW(window, GWLP_USERDATA)); }

// Signed: under mouse capture the pointer can lie left of or above the
// window, and the low word alone would turn -1 into 65535.
Point pointer_in(LPARAM lparam) { return Point{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)}; }

void show_step(HWND window, Overlay& overlay, const DragStep& step) {
  if (!step.repaint) return;
  render_selection(overlay.frozen, overlay.shown, *step.repaint, overlay.state.selection());
  const RECT changed{step.repaint->left, step.repaint->top, step.repaint->right, step.repaint->bottom};
  InvalidateRect(window, &changed, FALSE);
}

bool foreground_is_ours() {
  HWND foreground = GetForegroundWindow();
  DWORD process = 0;
  if (foreground) GetWindowThreadProcessId(foreground, &process);
  return process == GetCurrentProcessId();
}

LRESULT CALLBACK drag_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  Overlay* overlay = overlay_of(window);
  if (!overlay) return DefWindowProcW(window, message, wparam, lparam);

  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      if (HDC dc = BeginPaint(window, &paint)) {
        const RECT& r = paint.rcPaint;
        BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, overlay->memory, r.left, r.top, SRCCOPY);
      }
      EndPaint(window, &paint);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;  // the paint covers every pixel; erasing first would flicker
    case WM_LBUTTONDOWN:
      SetCapture(window);
      show_step(window, *overlay, overlay->state.press(pointer_in(lparam)));
      return 0;
    case WM_MOUSEMOVE:
      show_step(window, *overlay, overlay->state.move(pointer_in(lparam)));
      return 0;
    case WM_LBUTTONUP:
      ReleaseCapture();
      show_step(window, *overlay, overlay->state.release(pointer_in(lparam)));
      return 0;
    case WM_KEYDOWN:
      if (wparam != VK_ESCAPE) break;
      overlay->state.cancel();
      return 0;
    case WM_CLOSE:
      // Closing is giving up; the window itself goes when the drag is over.
      overlay->state.cancel();
      return 0;
    case WM_TIMER: {
      if (wparam != kForegroundTimer) break;
      const bool ours = foreground_is_ours();
      // Another topmost window of ours may have come up meanwhile.
      if (ours) SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      overlay->state.foreground_checked(ours);
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// Keeps the main window disabled while the overlay is up, so nothing in it
// can be clicked behind the frozen screen, and gives it back as it was: a
// window that something else (a dialog of its own) had disabled stays so.
class MainWindowDisabled {
 public:
  explicit MainWindowDisabled(HWND window)
      : window_(window && IsWindow(window) ? window : nullptr),
        // EnableWindow answers whether the window was disabled already.
        was_enabled_(window_ && !EnableWindow(window_, FALSE)) {}
  ~MainWindowDisabled() {
    if (was_enabled_) EnableWindow(window_, TRUE);
  }
  MainWindowDisabled(const MainWindowDisabled&) = delete;
  MainWindowDisabled& operator=(const MainWindowDisabled&) = delete;

 private:
  HWND window_;
  bool was_enabled_;
};

// Runs the overlay's own loop until the drag is decided, so the rest of the
// program (timers, the hotkey, wake-ups) keeps being served. A quit message
// ends it and is posted again with its exit code for the loop outside; a
// loop whose receiving broke leaves the drag without quitting the program.
void run_overlay_loop(const Overlay& overlay) {
  MSG msg{};
  const LoopEnd end = run_message_loop(thread_message_pump(msg),
                                       [&overlay] { return overlay.state.status() == DragStatus::Pending; });
  if (end == LoopEnd::Quit) PostQuitMessage(static_cast<int>(msg.wParam));
}

}  // namespace

DragOutcome run_drag_selection_on(HWND main_window, const Capture& frozen) {
  const Image& picture = frozen.image;
  const std::int64_t width = frozen.rect.width();
  const std::int64_t height = frozen.rect.height();
  if (!fits_one_dib(width, height) || picture.width != width || picture.height != height ||
      picture.pixels.size() != picture.stride() * picture.height) {
    return {};
  }
  const PictureSize size{static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)};

  HINSTANCE instance = GetModuleHandleW(nullptr);
  if (!register_window_class(instance, kDragClass, drag_window_proc, IDC_CROSS)) return {};

  // Owners go in the reverse order of their declaration: the window before
  // the DIB it paints from, the DIB before the DC it is selected into. The
  // main window is enabled (end of the inner block) before the overlay goes,
  // so the activation can return to it.
  UniqueMemoryDc memory;
  {
    const ScreenDc screen;
    if (!screen) return {};
    memory.reset(CreateCompatibleDC(screen.get()));
  }
  if (!memory) return {};
  const std::optional<TopDownDib> dib = create_top_down_dib(memory.get(), size.width, size.height);
  if (!dib) return {};
  const SelectedObject selected(memory.get(), dib->bitmap.get());
  if (!selected.ok()) return {};

  Overlay overlay{picture, std::span<std::uint8_t>(dib->bits, picture.pixels.size()), memory.get(), DragState(size)};
  render_selection(picture, overlay.shown, Rect{0, 0, size.width, size.height}, overlay.state.selection());

  UniqueWindow window(CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kDragClass, kDragTitle, WS_POPUP,
                                      frozen.rect.left, frozen.rect.top, size.width, size.height, nullptr, nullptr,
                                      instance, &overlay));
  if (!window) return {};
  {
    const MainWindowDisabled disabled(main_window);
    ShowWindow(window.get(), SW_SHOW);
    force_foreground(window.get());
    SetFocus(window.get());
    SetTimer(window.get(), kForegroundTimer, kForegroundCheckMs, nullptr);
    run_overlay_loop(overlay);
  }
  window.reset();
  return drag_outcome(overlay.state, picture, Point{frozen.rect.left, frozen.rect.top});
}

DragOutcome run_drag_selection(HWND main_window) {
  auto frozen = capture_once(CaptureTarget::explicit_rect(virtual_screen_rect()), false);
  if (!frozen) {
    DragOutcome outcome;
    outcome.kind = DragOutcome::Kind::ScreenUnreadable;
    outcome.error = frozen.error();
    return outcome;
  }
  return run_drag_selection_on(main_window, *frozen);
}

}  // namespace zm
