// How long encode_with_wic takes for a full-HD screenshot, as PNG and as JPEG
// at the default quality (index 1, 90 %). Run under Wine or on Windows:
//   zm_encode_probe.exe
// Prints the median of ten encodes of each format, with the extremes and the
// file size.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "output/wic_win.hpp"

namespace {

struct Lcg {
  std::uint32_t state;
  std::uint32_t next() {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  }
};

void fill(zm::Image& image, int left, int top, int right, int bottom, std::uint32_t rgb) {
  for (int y = std::max(top, 0); y < std::min<int>(bottom, image.height); ++y) {
    for (int x = std::max(left, 0); x < std::min<int>(right, image.width); ++x) {
      std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 4];
      p[0] = rgb & 0xFF;
      p[1] = (rgb >> 8) & 0xFF;
      p[2] = (rgb >> 16) & 0xFF;
      p[3] = 0xFF;
    }
  }
}

// Lines of made-up glyphs: 7 x 11 cells with a few strokes each, words of
// varying length, the look of a page of text for a compressor.
void text_block(zm::Image& image, int left, int top, int right, int bottom, std::uint32_t ink, Lcg& random) {
  for (int line = top; line + 16 <= bottom; line += 18) {
    int x = left;
    while (x + 8 < right) {
      const int word = 2 + static_cast<int>(random.next() % 9);
      for (int g = 0; g < word && x + 8 < right; ++g, x += 8) {
        const std::uint32_t shape = random.next();
        fill(image, x + 1, line + 2, x + 2, line + 13, (shape & 1) ? ink : 0xFFFFFF);
        if (shape & 2) fill(image, x + 1, line + 2, x + 7, line + 3, ink);
        if (shape & 4) fill(image, x + 1, line + 7, x + 6, line + 8, ink);
        if (shape & 8) fill(image, x + 1, line + 12, x + 7, line + 13, ink);
        if (shape & 16) fill(image, x + 6, line + 2, x + 7, line + 13, ink);
      }
      x += 6;
    }
  }
}

// Smooth colour fields with fine grain: what a photo or a video frame gives.
void photo(zm::Image& image, int left, int top, int right, int bottom, Lcg& random) {
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      const double u = double(x - left) / (right - left);
      const double v = double(y - top) / (bottom - top);
      const int grain = static_cast<int>(random.next() % 13) - 6;
      const auto channel = [&](double value) {
        return static_cast<std::uint8_t>(std::clamp(static_cast<int>(value) + grain, 0, 255));
      };
      std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 4];
      p[0] = channel(90 + 120 * v + 25 * std::sin(u * 9.0));
      p[1] = channel(70 + 110 * u * (1 - v) + 30 * std::cos(v * 7.0 + u * 3.0));
      p[2] = channel(140 + 90 * std::sin(u * 3.1 + v * 2.0));
      p[3] = 0xFF;
    }
  }
}

zm::Image screenshot() {
  zm::Image image;
  image.width = 1920;
  image.height = 1080;
  image.pixels.resize(std::size_t{1920} * 1080 * 4);
  Lcg random{12345};
  fill(image, 0, 0, 1920, 1080, 0x1E3A5F);              // desktop
  fill(image, 0, 1032, 1920, 1080, 0x202020);           // task bar
  for (int i = 0; i < 12; ++i) fill(image, 12 + i * 52, 1040, 44 + i * 52, 1072, 0x3D84DD - i * 0x020304);
  fill(image, 60, 40, 1500, 1000, 0xFFFFFF);            // editor window
  fill(image, 60, 40, 1500, 72, 0xF3F3F3);              // its title bar
  text_block(image, 70, 48, 600, 68, 0x202020, random);
  fill(image, 60, 72, 300, 1000, 0xEDEFF2);             // side bar
  text_block(image, 70, 84, 290, 990, 0x3B3B3B, random);
  text_block(image, 320, 90, 1480, 980, 0x111111, random);
  fill(image, 1180, 120, 1820, 520, 0x000000);          // picture viewer frame
  photo(image, 1184, 124, 1816, 516, random);
  fill(image, 1560, 600, 1880, 980, 0xFAFAFA);          // a dialog with buttons
  text_block(image, 1572, 612, 1868, 900, 0x000000, random);
  fill(image, 1700, 930, 1780, 958, 0x0067C0);
  fill(image, 1790, 930, 1870, 958, 0xE1E1E1);
  return image;
}

double now_ms() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER count;
  QueryPerformanceCounter(&count);
  return 1000.0 * double(count.QuadPart) / double(frequency.QuadPart);
}

bool probe(const char* label, const zm::Image& image, zm::WicFormat format, std::uint32_t quality) {
  constexpr int kRuns = 10;
  std::vector<double> times;
  std::size_t bytes = 0;
  for (int run = 0; run < kRuns; ++run) {
    const double start = now_ms();
    const auto file = zm::encode_with_wic(image, format, quality);
    times.push_back(now_ms() - start);
    if (!file) {
      std::printf("%s: failed: %s\n", label, file.error().raw().c_str());
      return false;
    }
    bytes = file->size();
  }
  std::sort(times.begin(), times.end());
  const double median = (times[kRuns / 2 - 1] + times[kRuns / 2]) / 2;
  std::printf("%-9s median %8.1f ms  (min %8.1f, max %8.1f)  %9zu bytes\n", label, median, times.front(),
              times.back(), bytes);
  return true;
}

}  // namespace

int main() {
  const zm::Image image = screenshot();
  std::printf("1920 x 1080 synthetic screenshot, %d encodes each\n", 10);
  const bool png = probe("PNG", image, zm::WicFormat::Png, 100);
  const bool jpeg = probe("JPEG 90%", image, zm::WicFormat::Jpeg, zm::quality_percent(1));
  return png && jpeg ? 0 : 1;
}
