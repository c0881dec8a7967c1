// Still WebP encoding of a full-HD screenshot, ours against Debian's cwebp
// (the reference encoder built on the same library) on the same picture in
// the same run. The picture is drawn here: flat window chrome, lines of
// anti-aliased text, and a photo with smooth gradients and sensor noise, the
// mix a desktop capture usually has.
//
// BM_EncodeWebp    encode_webp alone; counter `bytes` is the file size.
// BM_WebpVsCwebp   per iteration both encoders, one after the other; the
//                  benchmark's time is ours, the counters give both times
//                  (wall clock, and CPU time, which a busy machine disturbs
//                  less), both sizes and the ratios ours / cwebp (goal: <= 1.1).
//                  cwebp's times cover its whole process: start, reading the
//                  PPM, encoding, writing the file.
// Argument: quality percent (90 lossy, 100 lossless, as the quality index 0 gives).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_random.hpp"
#include "output/request.hpp"
#include "output/webp.hpp"

extern char** environ;

namespace {

constexpr std::uint32_t kWidth = 1920;
constexpr std::uint32_t kHeight = 1080;

using zm::bench::Rng;

struct Color {
  int r, g, b;
};

class Canvas {
 public:
  Canvas() : image_{kWidth, kHeight, std::vector<std::uint8_t>(std::size_t{kWidth} * kHeight * 4)} {}

  void set(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= int(kWidth) || y >= int(kHeight)) return;
    std::uint8_t* p = &image_.pixels[(std::size_t(y) * kWidth + std::size_t(x)) * 4];
    p[0] = static_cast<std::uint8_t>(std::clamp(c.b, 0, 255));
    p[1] = static_cast<std::uint8_t>(std::clamp(c.g, 0, 255));
    p[2] = static_cast<std::uint8_t>(std::clamp(c.r, 0, 255));
    p[3] = 0;  // what a screen read leaves in the fourth byte
  }
  Color get(int x, int y) const {
    const std::uint8_t* p = &image_.pixels[(std::size_t(y) * kWidth + std::size_t(x)) * 4];
    return {p[2], p[1], p[0]};
  }
  void fill(int x0, int y0, int w, int h, Color c) {
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) set(x, y, c);
  }
  // Blends `c` over the pixel with coverage 0..255.
  void blend(int x, int y, Color c, int coverage) {
    if (x < 0 || y < 0 || x >= int(kWidth) || y >= int(kHeight)) return;
    const Color under = get(x, y);
    set(x, y, {(c.r * coverage + under.r * (255 - coverage)) / 255, (c.g * coverage + under.g * (255 - coverage)) / 255,
               (c.b * coverage + under.b * (255 - coverage)) / 255});
  }
  zm::Image take() { return std::move(image_); }

 private:
  zm::Image image_;
};

// A small alphabet of 7 x 11 glyphs built from strokes, with soft edges the
// way grey-scale anti-aliasing leaves them.
struct Glyph {
  int advance;
  std::vector<std::uint8_t> coverage;  // 9 x 13, one pixel of edge around
};

std::vector<Glyph> make_glyphs() {
  Rng rng{0xC0FFEEu};
  std::vector<Glyph> glyphs;
  for (int g = 0; g < 64; ++g) {
    std::vector<int> ink(9 * 13, 0);
    const int strokes = rng.range(2, 4);
    const int top = rng.range(0, 3) == 0 ? 1 : 4;  // some tall letters
    for (int s = 0; s < strokes; ++s) {
      switch (rng.range(0, 3)) {
        case 0: {  // vertical
          const int x = rng.range(1, 6);
          for (int y = top; y <= 11; ++y) ink[y * 9 + x] = 255;
          break;
        }
        case 1: {  // horizontal
          const int y = rng.range(top, 11);
          for (int x = 1; x <= 6; ++x) ink[y * 9 + x] = 255;
          break;
        }
        case 2: {  // diagonal
          for (int t = 0; t <= 7; ++t) ink[(4 + t) * 9 + 1 + (t * 5) / 7] = 255;
          break;
        }
        default: {  // bowl
          for (int t = 0; t < 24; ++t) {
            const double a = t * 3.14159265 / 12;
            const int x = 4 + static_cast<int>(std::lround(2.6 * std::cos(a)));
            const int y = 8 + static_cast<int>(std::lround(3.0 * std::sin(a)));
            ink[y * 9 + x] = 255;
          }
        }
      }
    }
    Glyph glyph{rng.range(6, 9), std::vector<std::uint8_t>(9 * 13)};
    for (int y = 0; y < 13; ++y) {
      for (int x = 0; x < 9; ++x) {
        int sum = ink[y * 9 + x] * 4;
        if (x > 0) sum += ink[y * 9 + x - 1];
        if (x < 8) sum += ink[y * 9 + x + 1];
        if (y > 0) sum += ink[(y - 1) * 9 + x];
        if (y < 12) sum += ink[(y + 1) * 9 + x];
        glyph.coverage[y * 9 + x] = static_cast<std::uint8_t>(std::min(255, sum / 5));
      }
    }
    glyphs.push_back(std::move(glyph));
  }
  return glyphs;
}

// Lines of words in a column; returns nothing, draws until the box is full.
void draw_text(Canvas& canvas, const std::vector<Glyph>& glyphs, Rng& rng, int x0, int y0, int w, int h, Color ink,
               int line_height) {
  for (int y = y0; y + 13 <= y0 + h; y += line_height) {
    int x = x0;
    const int line_end = x0 + w - rng.range(0, w / 3);
    while (x < line_end) {
      const int word = rng.range(2, 9);
      for (int i = 0; i < word && x + 9 < x0 + w; ++i) {
        const Glyph& glyph = glyphs[rng.next() % glyphs.size()];
        for (int gy = 0; gy < 13; ++gy)
          for (int gx = 0; gx < 9; ++gx)
            if (glyph.coverage[gy * 9 + gx]) canvas.blend(x + gx, y + gy, ink, glyph.coverage[gy * 9 + gx]);
        x += glyph.advance;
      }
      x += 6;
    }
  }
}

void draw_photo(Canvas& canvas, int x0, int y0, int w, int h) {
  Rng rng{0x5EED1234u};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double fx = double(x) / w;
      const double fy = double(y) / h;
      // Sky, a sun, and two ranges of hills.
      Color c{int(90 + 120 * fy), int(140 + 80 * fy), int(230 - 30 * fy)};
      const double sun = std::hypot(fx - 0.72, (fy - 0.25) * h / w);
      if (sun < 0.12) {
        const double t = 1 - sun / 0.12;
        c = {int(c.r + (255 - c.r) * t), int(c.g + (240 - c.g) * t), int(c.b + (180 - c.b) * t)};
      }
      const double far_hill = 0.55 + 0.08 * std::sin(fx * 9.0) + 0.03 * std::sin(fx * 23.0 + 1.0);
      const double near_hill = 0.72 + 0.06 * std::sin(fx * 5.0 + 2.0) + 0.02 * std::sin(fx * 41.0);
      if (fy > far_hill) c = {int(70 + 40 * fy), int(100 + 50 * fy), int(120 - 20 * fy)};
      if (fy > near_hill) {
        const double grass = std::sin(fx * 300.0 + fy * 40.0) * 12;
        c = {int(60 + 60 * fy + grass), int(110 + 40 * fy + grass), int(40 + grass)};
      }
      const int noise = rng.range(-7, 7);
      canvas.set(x0 + x, y0 + y, {c.r + noise, c.g + noise + rng.range(-2, 2), c.b + noise});
    }
  }
}

zm::Image make_screenshot() {
  Canvas canvas;
  Rng rng{0xDE5C7u};
  const std::vector<Glyph> glyphs = make_glyphs();

  // Desktop and taskbar.
  for (int y = 0; y < int(kHeight); ++y) canvas.fill(0, y, kWidth, 1, {20, 60 + y / 20, 110 + y / 12});
  canvas.fill(0, kHeight - 48, kWidth, 48, {32, 32, 36});
  for (int i = 0; i < 9; ++i) canvas.fill(12 + i * 52, kHeight - 40, 32, 32, {rng.range(60, 230), rng.range(60, 230), rng.range(60, 230)});
  draw_text(canvas, glyphs, rng, kWidth - 110, kHeight - 38, 100, 30, {230, 230, 230}, 15);

  // A document window: title bar, toolbar, sidebar, page of text.
  const int wx = 60, wy = 40, ww = 1080, wh = 960;
  canvas.fill(wx, wy, ww, wh, {243, 243, 243});
  canvas.fill(wx, wy, ww, 32, {255, 255, 255});
  draw_text(canvas, glyphs, rng, wx + 40, wy + 10, 300, 14, {30, 30, 30}, 20);
  canvas.fill(wx, wy + 32, ww, 40, {235, 238, 243});
  for (int i = 0; i < 14; ++i) canvas.fill(wx + 12 + i * 36, wy + 40, 24, 24, {rng.range(80, 200), rng.range(80, 200), rng.range(120, 220)});
  canvas.fill(wx, wy + 72, 220, wh - 72, {230, 232, 236});
  draw_text(canvas, glyphs, rng, wx + 16, wy + 90, 190, wh - 110, {50, 50, 60}, 26);
  canvas.fill(wx + 240, wy + 90, ww - 260, wh - 110, {255, 255, 255});
  draw_text(canvas, glyphs, rng, wx + 270, wy + 120, ww - 320, 330, {20, 20, 20}, 19);
  draw_text(canvas, glyphs, rng, wx + 270, wy + 480, ww - 320, 60, {20, 80, 200}, 19);
  draw_text(canvas, glyphs, rng, wx + 270, wy + 560, ww - 320, 360, {20, 20, 20}, 19);
  // A scroll bar and a selection highlight.
  canvas.fill(wx + ww - 16, wy + 72, 16, wh - 72, {220, 220, 220});
  canvas.fill(wx + ww - 14, wy + 180, 12, 140, {160, 160, 160});

  // A photo viewer beside it.
  const int px = 1180, py = 120, pw = 700, ph = 620;
  canvas.fill(px - 2, py - 34, pw + 4, ph + 36 + 60, {40, 40, 40});
  draw_text(canvas, glyphs, rng, px + 10, py - 24, 260, 14, {220, 220, 220}, 20);
  draw_photo(canvas, px, py, pw, ph);
  draw_text(canvas, glyphs, rng, px + 10, py + ph + 14, 500, 40, {200, 200, 200}, 20);
  return canvas.take();
}

const zm::Image& screenshot() {
  static const zm::Image image = make_screenshot();
  return image;
}

// The same picture as a binary PPM for cwebp.
const std::string& screenshot_ppm() {
  // Never destroyed: the exit handler below still needs it.
  static const std::string* const path = [] {
    const std::string file =
        (std::filesystem::temp_directory_path() / ("zm_bench_screenshot_" + std::to_string(::getpid()) + ".ppm"))
            .string();
    std::ofstream out(file, std::ios::binary);
    out << "P6\n" << kWidth << " " << kHeight << "\n255\n";
    const zm::Image& image = screenshot();
    std::vector<char> rgb(std::size_t{kWidth} * kHeight * 3);
    for (std::size_t i = 0, j = 0; i < image.pixels.size(); i += 4, j += 3) {
      rgb[j] = static_cast<char>(image.pixels[i + 2]);
      rgb[j + 1] = static_cast<char>(image.pixels[i + 1]);
      rgb[j + 2] = static_cast<char>(image.pixels[i]);
    }
    out.write(rgb.data(), std::streamsize(rgb.size()));
    std::atexit([] { std::remove(screenshot_ppm().c_str()); });
    return new std::string(file);
  }();
  return *path;
}

struct CwebpRun {
  bool ok = false;
  double seconds = 0;
  double cpu_seconds = 0;
  std::int64_t bytes = 0;
};

double thread_cpu_seconds() {
  timespec now{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double seconds_of(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; }

// One cwebp process from start to exit, timed from outside.
CwebpRun run_cwebp(std::uint32_t quality) {
  const std::string& input = screenshot_ppm();
  const std::string output = input + ".webp";
  const std::string q = std::to_string(quality);
  std::vector<std::string> args = {"cwebp", "-quiet"};
  if (quality >= 100) {
    args.push_back("-lossless");
  } else {
    args.insert(args.end(), {"-q", q});
  }
  args.insert(args.end(), {input, "-o", output});
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  CwebpRun run;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (::posix_spawn(&pid, "/usr/bin/cwebp", nullptr, nullptr, argv.data(), environ) != 0) return run;
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) != pid) return run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.cpu_seconds = seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime);
  struct stat info {};
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && ::stat(output.c_str(), &info) == 0;
  run.bytes = info.st_size;
  std::remove(output.c_str());
  return run;
}

void BM_EncodeWebp(benchmark::State& state) {
  const zm::Image& image = screenshot();
  const auto quality = static_cast<std::uint32_t>(state.range(0));
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto webp = zm::encode_webp(image, quality);
    if (!webp) {
      state.SkipWithError("encode_webp failed");
      return;
    }
    bytes = webp->size();
    benchmark::DoNotOptimize(webp->data());
  }
  state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_EncodeWebp)->Arg(90)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WebpVsCwebp(benchmark::State& state) {
  const zm::Image& image = screenshot();
  screenshot_ppm();
  const auto quality = static_cast<std::uint32_t>(state.range(0));
  double ours_total = 0, cwebp_total = 0, ours_cpu_total = 0, cwebp_cpu_total = 0;
  std::int64_t ours_bytes = 0, cwebp_bytes = 0;
  for (auto _ : state) {
    const double cpu_start = thread_cpu_seconds();
    const auto start = std::chrono::steady_clock::now();
    auto webp = zm::encode_webp(image, quality);
    const double ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double ours_cpu = thread_cpu_seconds() - cpu_start;
    const CwebpRun theirs = run_cwebp(quality);
    if (!webp || !theirs.ok) {
      state.SkipWithError(!webp ? "encode_webp failed" : "cwebp failed (is the webp package installed?)");
      return;
    }
    state.SetIterationTime(ours);
    ours_total += ours;
    cwebp_total += theirs.seconds;
    ours_cpu_total += ours_cpu;
    cwebp_cpu_total += theirs.cpu_seconds;
    ours_bytes = std::int64_t(webp->size());
    cwebp_bytes = theirs.bytes;
  }
  const double n = double(state.iterations());
  state.counters["ours_ms"] = ours_total / n * 1e3;
  state.counters["cwebp_ms"] = cwebp_total / n * 1e3;
  state.counters["time_ratio"] = ours_total / cwebp_total;
  state.counters["ours_cpu_ms"] = ours_cpu_total / n * 1e3;
  state.counters["cwebp_cpu_ms"] = cwebp_cpu_total / n * 1e3;
  state.counters["cpu_ratio"] = ours_cpu_total / cwebp_cpu_total;
  state.counters["ours_bytes"] = double(ours_bytes);
  state.counters["cwebp_bytes"] = double(cwebp_bytes);
  state.counters["size_ratio"] = double(ours_bytes) / double(cwebp_bytes);
}
BENCHMARK(BM_WebpVsCwebp)->Arg(90)->Arg(100)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
