#pragma once
// One still picture of a monitor, a window or a rectangle. Declared without
// system headers so callers stay portable; the implementation is Win32.
#include <expected>
#include <string>
#include <string_view>

#include "grab/target.hpp"
#include "image/image.hpp"

namespace zm {

// Message-table key of the detail shown when the screen cannot be read.
inline constexpr std::string_view kCannotReadScreen = "화면을 읽을 수 없습니다.";

struct Capture {
  Image image;
  Rect rect;  // the screen area the image shows; same size as the image
};

// Desktop duplication first, GDI when duplication is unavailable; the pointer
// is drawn in when `draw_pointer` is set. The error is kCannotReadScreen.
// Blocks for at most about a second (two attempts of up to 500 ms).
std::expected<Capture, std::string> capture_once(const CaptureTarget& target, bool draw_pointer);

}  // namespace zm
