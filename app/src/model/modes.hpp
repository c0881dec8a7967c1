#pragma once
// What the user chose to capture and what to do with it, and how files are
// named and when the click plays. The numbers are the stored ones.
#include <cstdint>

namespace zm {

enum class AreaKind : std::uint32_t {
  FullScreen = 0, Region = 1, Drag = 2, ActiveWindow = 3, WindowControl = 4, WebBrowser = 5, ColorPicker = 6,
};

enum class SaveTo : std::uint32_t {
  Png = 0, Jpg = 1, Gif = 2, Bmp = 3, WebP = 4, Mp4 = 5, Txt = 6, Clipboard = 7, Upload = 8, Printer = 9,
  Floating = 10, GifVideo = 11, WebPVideo = 12,
};

// The stored numbers differ from the order here (1, 3, 2): see the
// preference readers.
enum class FileNaming { Sequence1, Sequence2, DateTime };

enum class SoundTiming : std::uint32_t { None = 1, Before = 2, After = 3 };

}  // namespace zm
