// The codec component against Debian's ffmpeg program doing the same job
// (x264 veryfast, crf 23, no B-frames, 4:2:0), on the same pictures: a
// screencast-like 1920x1080 scene that stays still but for a moving pattern,
// 60 distinct frames looped to 300 (ten seconds at 30 fps). The two run in
// turn, three times each, and the medians are compared: time, file size and
// how much faster than real time the component is. A second benchmark feeds
// 9 000 frames (five minutes) and reports how far the resident size grows
// after frame 900, when every buffer has been made.
//
//   build/native/bin/zm_bench_codec            (minutes; never part of CI)
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_files.hpp"
#include "zelmora_codec.h"

namespace {

constexpr int width = 1920;
constexpr int height = 1080;
constexpr int fps = 30;
constexpr int distinct = 60;
constexpr int looped = 300;

using Picture = std::vector<uint8_t>;

// A desktop: a gradient, a few windows with lines of "text" (short dark
// runs on light ground), a task bar; on it a checkered tile that moves
// right by 24 pixels a frame and a blinking caret.
std::vector<Picture> screencast() {
  Picture desktop(std::size_t(width) * height * 4);
  auto put = [&](Picture& p, int x, int y, uint8_t b, uint8_t g, uint8_t r) {
    uint8_t* px = &p[(std::size_t(y) * width + x) * 4];
    px[0] = b;
    px[1] = g;
    px[2] = r;
    px[3] = 0xFF;
  };
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) put(desktop, x, y, uint8_t(120 + y / 9), uint8_t(60 + x / 16), 40);
  }
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  struct Window {
    int x, y, w, h;
  };
  const Window windows[] = {{80, 60, 900, 640}, {700, 240, 1000, 700}, {1200, 80, 600, 400}};
  for (const Window& win : windows) {
    for (int y = win.y; y < win.y + win.h; ++y) {
      for (int x = win.x; x < win.x + win.w; ++x) {
        const bool title = y < win.y + 28;
        put(desktop, x, y, title ? 0x80 : 0xF4, title ? 0x50 : 0xF4, title ? 0x20 : 0xF4);
      }
    }
    for (int line = win.y + 44; line + 12 < win.y + win.h; line += 20) {
      for (int x = win.x + 12; x < win.x + win.w - 12;) {
        const int run = 2 + int(next() % 9);
        const bool ink = next() % 3 != 0;
        for (int dx = 0; dx < run && x + dx < win.x + win.w - 12; ++dx) {
          for (int dy = 0; dy < 12; ++dy) {
            if (ink && (next() & 3) != 0) put(desktop, x + dx, line + dy, 0x20, 0x20, 0x20);
          }
        }
        x += run + 1;
      }
    }
  }
  for (int y = height - 48; y < height; ++y) {
    for (int x = 0; x < width; ++x) put(desktop, x, y, 0x30, 0x30, 0x30);
  }

  std::vector<Picture> frames(distinct, desktop);
  for (int f = 0; f < distinct; ++f) {
    Picture& p = frames[f];
    const int tile_x = (f * 24) % (width - 256);
    for (int y = 400; y < 656; ++y) {
      for (int x = tile_x; x < tile_x + 256; ++x) {
        const bool dark = ((x - tile_x) / 32 + (y - 400) / 32) % 2 == 0;
        put(p, x, y, dark ? 0x10 : 0xF0, dark ? 0x10 : 0xC0, dark ? 0x80 : 0x10);
      }
    }
    if ((f / 15) % 2 == 0) {
      for (int y = 104; y < 120; ++y) put(p, 300, y, 0, 0, 0), put(p, 301, y, 0, 0, 0);
    }
  }
  return frames;
}

const std::vector<Picture>& frames() {
  static const std::vector<Picture> made = screencast();
  return made;
}

std::string temp_path(const std::string& name) { return zm::bench::temp_path("zm_bench_codec", name); }

using zm::bench::seconds_since;

// One recording of `count` frames through the component; false on failure.
// `each` runs after every frame with its number.
template <typename Each>
bool record(const std::string& path, int count, Each each) {
  char error[ZCD_ERROR_TEXT_SIZE] = {};
  zcd_handle* handle =
      zcd_open(path.c_str(), width, height, fps, 0, 0, 0, ZCD_BIT_RATE_AUTO, error, sizeof error, nullptr, 0);
  if (!handle) {
    std::fprintf(stderr, "zcd_open: %s\n", error);
    return false;
  }
  bool ok = true;
  for (int i = 0; i < count && ok; ++i) {
    ok = zcd_video(handle, frames()[i % distinct].data(), width * 4, uint64_t(i)) == 0;
    each(i);
  }
  ok = zcd_finish(handle) == 0 && ok;
  zcd_close(handle);
  return ok;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void BM_CodecAgainstFfmpeg(benchmark::State& state) {
  // The program gets the same 60 pictures from a file it loops; the file is
  // read from the page cache after the first run.
  const std::string raw = temp_path("frames.bgra");
  {
    std::ofstream out(raw, std::ios::binary);
    for (const Picture& p : frames()) out.write(reinterpret_cast<const char*>(p.data()), std::streamsize(p.size()));
  }
  const std::string ours = temp_path("component.mp4");
  const std::string theirs = temp_path("ffmpeg.mp4");
  const std::string command = "ffmpeg -v error -y -f rawvideo -pix_fmt bgra -s " + std::to_string(width) + "x" +
                              std::to_string(height) + " -r " + std::to_string(fps) + " -stream_loop " +
                              std::to_string(looped / distinct - 1) + " -i " + raw +
                              " -c:v libx264 -preset veryfast -crf 23 -bf 0 -pix_fmt yuv420p " + theirs;
  std::vector<double> our_times, their_times;
  zcd_set_log(nullptr);
  int run = 0;
  for (auto _ : state) {
    // Alternating who goes first, so neither always meets a warm machine.
    for (int turn = 0; turn < 2; ++turn) {
      const auto start = std::chrono::steady_clock::now();
      if ((run + turn) % 2 == 0) {
        if (!record(ours, looped, [](int) {})) state.SkipWithError("the component failed");
        our_times.push_back(seconds_since(start));
      } else {
        if (std::system(command.c_str()) != 0) state.SkipWithError("ffmpeg failed");
        their_times.push_back(seconds_since(start));
      }
    }
    state.SetIterationTime(our_times.back());
    ++run;
  }
  const double ours_s = median(our_times);
  const double theirs_s = median(their_times);
  const double our_size = double(std::filesystem::file_size(ours));
  const double their_size = double(std::filesystem::file_size(theirs));
  state.counters["component_s"] = ours_s;
  state.counters["ffmpeg_s"] = theirs_s;
  state.counters["time_ratio"] = ours_s / theirs_s;
  state.counters["component_MB"] = our_size / 1e6;
  state.counters["ffmpeg_MB"] = their_size / 1e6;
  state.counters["size_ratio"] = our_size / their_size;
  state.counters["x_real_time"] = (double(looped) / fps) / ours_s;
  std::filesystem::remove(raw);
  std::filesystem::remove(ours);
  std::filesystem::remove(theirs);
}
BENCHMARK(BM_CodecAgainstFfmpeg)->Iterations(3)->UseManualTime()->Unit(benchmark::kSecond);

using zm::bench::resident_bytes;

void BM_CodecResidentSize(benchmark::State& state) {
  const int count = int(state.range(0));
  const std::string path = temp_path("long.mp4");
  zcd_set_log(nullptr);
  frames();
  for (auto _ : state) {
    double at_900 = 0, at_half = 0, highest = 0;
    const double before = resident_bytes();
    const bool ok = record(path, count, [&](int i) {
      if (i % 100 != 99) return;
      const double now = resident_bytes();
      if (i == 899) at_900 = now;
      if (i == count / 2 - 1) at_half = now;
      highest = std::max(highest, now);
    });
    if (!ok) state.SkipWithError("the component failed");
    const double after = resident_bytes();
    constexpr double mib = 1024.0 * 1024.0;
    state.counters["before_MiB"] = before / mib;
    state.counters["at_900_MiB"] = at_900 / mib;
    state.counters["highest_MiB"] = highest / mib;
    state.counters["growth_after_900_MiB"] = (highest - at_900) / mib;
    // x264 takes its last picture buffer (about 11 MiB at this size) when
    // the threads' timing first asks for it, sometimes after frame 900; the
    // second half shows whether anything grows with the recording's length.
    state.counters["growth_second_half_MiB"] = (highest - at_half) / mib;
    state.counters["after_close_MiB"] = after / mib;
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_CodecResidentSize)->Arg(9000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
