/*
 * Registers the main window class with the executable's icon 1, falling back to the system
 * application icon, and creates the main window with a caption and system menu at an unscaled
 * size. size_main_window is then called on that window to scale the client area for its DPI and
 * centre it in the nearest monitor's work area.
 */
#include "wnd/window_class_win.hpp"

#include <string>

#include "i18n/language.hpp"
#include "model/product.hpp"
#include "win/wide.hpp"
#include "win/window_class_win.hpp"
#include "wnd/window_proc_win.hpp"

namespace zm {
namespace {

std::wstring class_name() { return std::wstring(as_wide(kMainWindowClass)); }

int height_css(AreaKind area) {
  return area == AreaKind::ColorPicker ? kMainHeightColorPickerCss : kMainHeightCss;
}

}  // namespace

bool register_main_window_class(HINSTANCE instance) {
  HICON icon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  if (!icon) icon = LoadIconW(nullptr, IDI_APPLICATION);
  return register_window_class(instance, class_name().c_str(), main_window_proc, IDC_ARROW, icon);
}

HWND create_main_window(HINSTANCE instance, AreaKind area, std::string_view language) {
  const std::wstring title = to_wide(tr_title(kProductName, language));
  return CreateWindowExW(0, class_name().c_str(), title.c_str(), WS_CAPTION | WS_SYSMENU, CW_USEDEFAULT,
                         CW_USEDEFAULT, kMainWidthCss, height_css(area), nullptr, nullptr, instance, nullptr);
}

void size_main_window(HWND window, AreaKind area, int caption_height_css) {
  // A result of 0 from GetDpiForWindow is treated as 96. At 144 DPI, the 200 width becomes
  // MulDiv(200, 144, 96) = 300, and a height of 210 plus a 30 caption gives 360.
  const UINT dpi = GetDpiForWindow(window) ? GetDpiForWindow(window) : 96;
  const int dpi_int = static_cast<int>(dpi);
  RECT r{0, 0, MulDiv(kMainWidthCss, dpi_int, 96), MulDiv(height_css(area) + caption_height_css, dpi_int, 96)};
  // If the per-DPI adjustment fails, the system-DPI version adds the frame instead.
  if (!AdjustWindowRectExForDpi(&r, WS_CAPTION | WS_SYSMENU, FALSE, 0, dpi)) {
    AdjustWindowRectEx(&r, WS_CAPTION | WS_SYSMENU, FALSE, 0);
  }
  const int w = r.right - r.left;
  const int h = r.bottom - r.top;
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  int x = 0;
  int y = 0;
  // Without monitor information the window is placed at 0,0.
  if (GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &mi)) {
    x = mi.rcWork.left + ((mi.rcWork.right - mi.rcWork.left) - w) / 2;
    y = mi.rcWork.top + ((mi.rcWork.bottom - mi.rcWork.top) - h) / 2;
  }
  SetWindowPos(window, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace zm
