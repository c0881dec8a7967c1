#pragma once
// The main window's class, its creation and its size.
#include <windows.h>

#include <string_view>

#include "model/modes.hpp"

namespace zm {

inline constexpr int kMainWidthCss = 200;
inline constexpr int kMainHeightCss = 210;
inline constexpr int kMainHeightColorPickerCss = 290;

bool register_main_window_class(HINSTANCE instance);
// Hidden, 200 x 210 (290 for the colour picker) until it is sized for its monitor.
HWND create_main_window(HINSTANCE instance, AreaKind area, std::string_view language);
// Client area of 200 x 210 (290 for the colour picker) CSS pixels plus the
// caption's height, scaled for the window's DPI and centred in the work area
// of the nearest monitor.
void size_main_window(HWND window, AreaKind area, int caption_height_css);

}  // namespace zm
