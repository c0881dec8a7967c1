// The animation writers (GIF, WebP) against the programs people use for the
// same job, on the same 100 frames of 1280x720 at 10 fps, in one run:
//
//   static  a desktop of flat colours and lines of "text", with a 64x64 box
//           moving right by 8 pixels a frame (what a screen recording of a
//           drag or a cursor looks like);
//   motion  ffmpeg's testsrc2 (gradients, moving shapes, a running clock:
//           every frame changes nearly everywhere, far more than 256 colours).
//
// Each input is written once into a scratch folder as raw BGRA (for ffmpeg)
// and as one PAM per frame (for img2webp). Ours get the frames from memory,
// the programs read them from those files (from the page cache after the
// first run); the programs' times cover their whole process.
//
// BM_GifAgainstFfmpeg/<input>   ours, `ffmpeg ... out.gif` (one pass) and the
//     palettegen + paletteuse two-pass filter, taking turns; medians of the
//     runs. Counters: times, CPU times, sizes, ratios ours / peer, the 95th
//     percentile and the largest time of one add_frame, and the PSNR of each
//     file against the source (decoded by ffmpeg at 10 fps).
// BM_WebpAgainstImg2webp/<input>/<quality>   ours at 90 (lossy) and 100
//     (lossless: the library's level 6, method 4 at 75) against
//     `img2webp -lossy -q 90 -m 4 -d 100` and `img2webp -lossless -q 75 -m 4
//     -d 100`; PSNR decoded with libwebp's animation decoder.
// BM_GifStages/<input>   where the GIF writer's time goes: the stages it is
//     made of, run on the same frames in the writer's order (wall time per
//     stage, and the CPU time of all threads for the whole).
// BM_NeuQuantLearn, BM_NeuQuantMap   NeuQuant alone on a motion frame:
//     learning, and mapping every pixel to its nearest neuron; per megapixel.
// BM_GifResidentSize   600 motion frames through one GIF writer: growth of
//     the resident size after frame 100, when every buffer has been made.
// BM_WebpPeakResident/<input>/<quality>   60 s at 20 fps (1 200 frames) through
//     one WebP writer: the highest resident size while it runs, above what
//     the process held before it started.
//
//   build/native/bin/zm_bench_anim     (minutes; never part of CI)
//   ZM_BENCH_RUNS=1 build/native/bin/zm_bench_anim   (one run per tool, default 3)
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <webp/demux.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "bench_files.hpp"
#include "bench_random.hpp"
#include "record/anim/gif_frame.hpp"
#include "record/anim/gif_writer.hpp"
#include "record/anim/lzw.hpp"
#include "record/anim/neuquant.hpp"
#include "record/anim/output_file.hpp"
#include "record/anim/webp_writer.hpp"

extern char** environ;

namespace {

constexpr std::uint32_t kWidth = 1280;
constexpr std::uint32_t kHeight = 720;
constexpr std::uint32_t kFps = 10;
constexpr std::uint32_t kFrames = 100;
constexpr std::size_t kFrameBytes = std::size_t{kWidth} * kHeight * 4;

using Frame = std::vector<std::uint8_t>;
using zm::bench::seconds_since;

int runs() {
  const char* text = std::getenv("ZM_BENCH_RUNS");
  const int n = text ? std::atoi(text) : 3;
  return n > 0 ? n : 3;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  if (v.empty()) return 0;
  const std::size_t at = std::min(v.size() - 1, std::size_t(std::ceil(p * double(v.size()))) - 1);
  return v[at];
}

double process_cpu_seconds() {
  timespec now{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// ---------------------------------------------------------------------------
// Scratch folder and inputs

// One folder per process, removed when the process ends.
const std::filesystem::path& scratch() {
  static const std::filesystem::path* const folder = [] {
    auto* made = new std::filesystem::path(zm::bench::temp_path("zm_bench_anim", "scratch"));
    std::filesystem::create_directories(*made);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(scratch(), ignored);
    });
    return made;
  }();
  return *folder;
}

std::string in_scratch(const std::string& name) { return (scratch() / name).string(); }

using zm::bench::Rng;

struct Rgb {
  std::uint8_t r, g, b;
};

void fill(Frame& f, int x0, int y0, int w, int h, Rgb c) {
  for (int y = std::max(0, y0); y < std::min(int(kHeight), y0 + h); ++y) {
    for (int x = std::max(0, x0); x < std::min(int(kWidth), x0 + w); ++x) {
      std::uint8_t* p = &f[(std::size_t(y) * kWidth + std::size_t(x)) * 4];
      p[0] = c.b;
      p[1] = c.g;
      p[2] = c.r;
      p[3] = 0xFF;
    }
  }
}

// Lines of "words": runs of glyph-sized cells with a few strokes each in the
// ink colour and a lighter edge colour, the way hinted text looks up close.
void text(Frame& f, Rng& rng, int x0, int y0, int w, int h, Rgb ink, Rgb edge, int line_height) {
  for (int y = y0; y + 11 <= y0 + h; y += line_height) {
    int x = x0;
    const int line_end = x0 + w - rng.range(0, w / 3);
    while (x + 8 < line_end) {
      const int letters = rng.range(2, 9);
      for (int i = 0; i < letters && x + 8 < line_end; ++i) {
        const int strokes = rng.range(2, 4);
        for (int s = 0; s < strokes; ++s) {
          if (rng.next() % 2 == 0) {  // vertical stroke with a soft side
            const int sx = x + rng.range(0, 5);
            const int top = y + (rng.next() % 3 == 0 ? 0 : 3);
            fill(f, sx, top, 1, y + 11 - top, ink);
            fill(f, sx + 1, top, 1, y + 11 - top, edge);
          } else {  // horizontal stroke
            fill(f, x, y + rng.range(3, 10), 6, 1, ink);
          }
        }
        x += rng.range(6, 8);
      }
      x += 5;
    }
  }
}

Frame static_desktop() {
  Frame f(kFrameBytes);
  Rng rng{0xA11CE5u};
  fill(f, 0, 0, kWidth, kHeight, {0, 99, 177});        // wallpaper
  fill(f, 0, kHeight - 40, kWidth, 40, {32, 32, 36});  // task bar
  for (int i = 0; i < 10; ++i) {
    fill(f, 8 + i * 44, kHeight - 34, 28, 28,
         {uint8_t(rng.range(60, 230)), uint8_t(rng.range(60, 230)), uint8_t(rng.range(60, 230))});
  }
  text(f, rng, kWidth - 90, kHeight - 30, 80, 22, {230, 230, 230}, {140, 140, 146}, 12);
  // A document window: title bar, tool bar, side bar, page of text.
  const int wx = 40, wy = 30, ww = 760, wh = 620;
  fill(f, wx - 1, wy - 1, ww + 2, wh + 2, {120, 120, 120});
  fill(f, wx, wy, ww, wh, {243, 243, 243});
  fill(f, wx, wy, ww, 30, {255, 255, 255});
  text(f, rng, wx + 36, wy + 10, 260, 12, {30, 30, 30}, {150, 150, 150}, 20);
  fill(f, wx, wy + 30, ww, 36, {235, 238, 243});
  for (int i = 0; i < 12; ++i) {
    fill(f, wx + 10 + i * 32, wy + 36, 22, 22,
         {uint8_t(rng.range(80, 200)), uint8_t(rng.range(80, 200)), uint8_t(rng.range(120, 220))});
  }
  fill(f, wx, wy + 66, 180, wh - 66, {230, 232, 236});
  text(f, rng, wx + 14, wy + 84, 150, wh - 100, {50, 50, 60}, {160, 160, 170}, 24);
  fill(f, wx + 196, wy + 80, ww - 216, wh - 96, {255, 255, 255});
  text(f, rng, wx + 220, wy + 100, ww - 270, 220, {20, 20, 20}, {170, 170, 170}, 17);
  text(f, rng, wx + 220, wy + 340, ww - 270, 40, {20, 80, 200}, {150, 180, 235}, 17);
  text(f, rng, wx + 220, wy + 400, ww - 270, 180, {20, 20, 20}, {170, 170, 170}, 17);
  fill(f, wx + ww - 14, wy + 66, 14, wh - 66, {220, 220, 220});
  fill(f, wx + ww - 12, wy + 160, 10, 120, {160, 160, 160});
  // A terminal beside it.
  const int tx = 830, ty = 90, tw = 420, th = 520;
  fill(f, tx, ty, tw, 28, {60, 60, 64});
  text(f, rng, tx + 10, ty + 9, 160, 12, {220, 220, 220}, {120, 120, 120}, 20);
  fill(f, tx, ty + 28, tw, th - 28, {12, 12, 12});
  text(f, rng, tx + 10, ty + 40, tw - 20, 300, {200, 200, 200}, {90, 90, 90}, 16);
  text(f, rng, tx + 10, ty + 350, tw - 20, 60, {80, 220, 80}, {30, 100, 30}, 16);
  return f;
}

std::vector<Frame> make_static() {
  const Frame desktop = static_desktop();
  std::vector<Frame> frames(kFrames, desktop);
  for (std::uint32_t i = 0; i < kFrames; ++i) {
    const int x = 100 + int(i) * 8;
    fill(frames[i], x, 330, 64, 64, {200, 60, 40});
    fill(frames[i], x + 4, 334, 56, 56, {240, 130, 50});
  }
  return frames;
}

struct Input {
  std::string name;
  std::vector<Frame> frames;
  std::string raw;                // all frames, BGRA
  std::vector<std::string> pams;  // one RGB PAM per frame
};

void write_files(Input& in) {
  in.raw = in_scratch(in.name + ".bgra");
  std::ofstream raw(in.raw, std::ios::binary);
  std::vector<char> rgb(std::size_t{kWidth} * kHeight * 3);
  for (std::uint32_t i = 0; i < in.frames.size(); ++i) {
    const Frame& f = in.frames[i];
    raw.write(reinterpret_cast<const char*>(f.data()), std::streamsize(f.size()));
    for (std::size_t s = 0, d = 0; s < f.size(); s += 4, d += 3) {
      rgb[d] = char(f[s + 2]);
      rgb[d + 1] = char(f[s + 1]);
      rgb[d + 2] = char(f[s]);
    }
    char name[64];
    std::snprintf(name, sizeof name, "%s_%03u.pam", in.name.c_str(), i);
    in.pams.push_back(in_scratch(name));
    std::ofstream pam(in.pams.back(), std::ios::binary);
    pam << "P7\nWIDTH " << kWidth << "\nHEIGHT " << kHeight << "\nDEPTH 3\nMAXVAL 255\nTUPLTYPE RGB\nENDHDR\n";
    pam.write(rgb.data(), std::streamsize(rgb.size()));
  }
}

// testsrc2 through ffmpeg, read back; empty if ffmpeg is missing or failed.
std::vector<Frame> make_motion() {
  const std::string raw = in_scratch("testsrc2.bgra");
  const std::string command = "ffmpeg -v error -y -f lavfi -i testsrc2=size=" + std::to_string(kWidth) + "x" +
                              std::to_string(kHeight) + ":rate=" + std::to_string(kFps) + " -frames:v " +
                              std::to_string(kFrames) + " -pix_fmt bgra -f rawvideo " + raw;
  std::vector<Frame> frames;
  if (std::system(command.c_str()) != 0) return frames;
  std::ifstream in(raw, std::ios::binary);
  for (std::uint32_t i = 0; i < kFrames; ++i) {
    Frame f(kFrameBytes);
    if (!in.read(reinterpret_cast<char*>(f.data()), std::streamsize(f.size()))) return {};
    frames.push_back(std::move(f));
  }
  std::filesystem::remove(raw);
  return frames;
}

// 0: static, 1: motion. Made and written on first use, kept for the process.
const Input& input(std::int64_t which) {
  static std::array<std::unique_ptr<Input>, 2> made;
  std::unique_ptr<Input>& slot = made[std::size_t(which)];
  if (!slot) {
    slot = std::make_unique<Input>();
    slot->name = which == 0 ? "static" : "motion";
    slot->frames = which == 0 ? make_static() : make_motion();
    if (!slot->frames.empty()) write_files(*slot);
  }
  return *slot;
}

std::size_t distinct_colours(const Frame& f) {
  std::vector<std::uint32_t> seen;
  seen.reserve(f.size() / 4);
  for (std::size_t i = 0; i < f.size(); i += 4) seen.push_back(std::uint32_t(f[i]) | f[i + 1] << 8 | f[i + 2] << 16);
  std::sort(seen.begin(), seen.end());
  return std::size_t(std::unique(seen.begin(), seen.end()) - seen.begin());
}

// ---------------------------------------------------------------------------
// Running the programs and ours

struct Run {
  bool ok = false;
  std::string error;
  double seconds = 0;
  double cpu_seconds = 0;
  double bytes = 0;
  std::vector<double> frame_seconds;  // ours only: each add_frame
};

double seconds_of(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; }

// One program from start to exit, timed from outside; its output is thrown away.
Run run_program(std::vector<std::string> args, const std::string& output) {
  std::filesystem::remove(output);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  Run run;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    run.error = args[0] + " is missing";
    return run;
  }
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) != pid) return run;
  run.seconds = seconds_since(start);
  run.cpu_seconds = seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime);
  std::error_code ec;
  run.bytes = double(std::filesystem::file_size(output, ec));
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && !ec;
  if (!run.ok) run.error = args[0] + " failed";
  return run;
}

using WriterResult = std::expected<std::unique_ptr<zm::AnimationWriter>, zm::ErrorText>;

// One recording through our writer: create, every frame at its time stamp,
// finish, drop (which closes the file); all inside the timing.
template <typename Create>
Run run_ours(const std::vector<Frame>& frames, std::uint32_t fps, const std::string& path, Create create) {
  std::filesystem::remove(path);
  Run run;
  run.frame_seconds.reserve(frames.size());
  const double cpu_start = process_cpu_seconds();
  const auto start = std::chrono::steady_clock::now();
  {
    WriterResult writer = create(path);
    if (!writer) {
      run.error = writer.error().raw();
      return run;
    }
    for (std::size_t i = 0; i < frames.size(); ++i) {
      const auto frame_start = std::chrono::steady_clock::now();
      if (auto failed = (*writer)->add_frame(frames[i], std::uint64_t(i) * 1000 / fps)) {
        run.error = failed->raw();
        return run;
      }
      run.frame_seconds.push_back(seconds_since(frame_start));
    }
    if (auto failed = (*writer)->finish(std::uint64_t(frames.size()) * 1000 / fps)) {
      run.error = failed->raw();
      return run;
    }
  }
  run.seconds = seconds_since(start);
  run.cpu_seconds = process_cpu_seconds() - cpu_start;
  run.bytes = double(std::filesystem::file_size(path));
  run.ok = true;
  return run;
}

WriterResult create_gif(const std::string& path) {
  return zm::create_gif_writer(zm::open_posix_output_file, path, kWidth, kHeight, zm::OutputFileMode::CreateNew);
}

auto create_webp(std::uint32_t quality) {
  return [quality](const std::string& path) {
    return zm::create_webp_writer(zm::open_posix_output_file, path, kWidth, kHeight, quality,
                                  zm::OutputFileMode::CreateNew);
  };
}

// ---------------------------------------------------------------------------
// PSNR against the source

// Sums squared differences of blue, green and red over whole frames.
struct ErrorSum {
  double squared = 0;
  double samples = 0;
  std::uint32_t frames = 0;
  void add(const std::uint8_t* decoded_bgra, const Frame& source) {
    double sum = 0;
    for (std::size_t i = 0; i < source.size(); i += 4) {
      for (std::size_t c = 0; c < 3; ++c) {
        const double d = double(decoded_bgra[i + c]) - double(source[i + c]);
        sum += d * d;
      }
    }
    squared += sum;
    samples += double(source.size() / 4 * 3);
    ++frames;
  }
  // Infinite for an exact copy; 0 when nothing could be compared.
  double psnr() const {
    if (frames == 0) return 0;
    if (squared == 0) return std::numeric_limits<double>::infinity();
    return 10 * std::log10(255.0 * 255.0 / (squared / samples));
  }
};

// A GIF as ffmpeg decodes it, resampled to the source's frame rate.
ErrorSum gif_error(const std::string& gif, const Input& in) {
  ErrorSum sum;
  const std::string command =
      "ffmpeg -v error -i " + gif + " -vf fps=" + std::to_string(kFps) + " -f rawvideo -pix_fmt bgra -";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return sum;
  Frame decoded(kFrameBytes);
  while (sum.frames < in.frames.size() && std::fread(decoded.data(), 1, decoded.size(), pipe) == decoded.size()) {
    sum.add(decoded.data(), in.frames[sum.frames]);
  }
  // Whatever is left (a longer stream) is read and dropped.
  while (std::fread(decoded.data(), 1, decoded.size(), pipe) > 0) {
  }
  ::pclose(pipe);
  return sum;
}

// An animated WebP through libwebp's decoder: each source frame is compared
// with the canvas shown at its time stamp.
ErrorSum webp_error(const std::string& webp, const Input& in) {
  ErrorSum sum;
  std::ifstream file(webp, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  const WebPData data{bytes.data(), bytes.size()};
  WebPAnimDecoderOptions options;
  if (!WebPAnimDecoderOptionsInit(&options)) return sum;
  options.color_mode = MODE_BGRA;
  options.use_threads = 0;
  WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
  if (!decoder) return sum;
  std::uint8_t* canvas = nullptr;
  int end_ms = 0;
  while (sum.frames < in.frames.size() && WebPAnimDecoderGetNext(decoder, &canvas, &end_ms)) {
    while (sum.frames < in.frames.size() && std::int64_t(sum.frames) * 1000 / kFps < end_ms) {
      sum.add(canvas, in.frames[sum.frames]);
    }
  }
  WebPAnimDecoderDelete(decoder);
  return sum;
}

// ---------------------------------------------------------------------------
// GIF

void BM_GifAgainstFfmpeg(benchmark::State& state) {
  const Input& in = input(state.range(0));
  if (in.frames.empty()) {
    state.SkipWithError("ffmpeg could not make the motion input");
    return;
  }
  const std::string ours_path = in_scratch(in.name + "_ours.gif");
  const std::string one_path = in_scratch(in.name + "_one_pass.gif");
  const std::string two_path = in_scratch(in.name + "_two_pass.gif");
  const std::vector<std::string> input_args = {"ffmpeg", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "bgra",
                                               "-s", std::to_string(kWidth) + "x" + std::to_string(kHeight),
                                               "-r", std::to_string(kFps), "-i", in.raw};
  std::vector<std::string> one_pass = input_args;
  one_pass.push_back(one_path);
  std::vector<std::string> two_pass = input_args;
  two_pass.insert(two_pass.end(), {"-filter_complex", "split[a][b];[a]palettegen[p];[b][p]paletteuse", two_path});

  std::vector<double> ours_s, ours_cpu, one_s, one_cpu, two_s, two_cpu, frame_s;
  Run ours, one, two;
  int turn = 0;
  for (auto _ : state) {
    // Who goes first changes every run, so none always meets a warm machine.
    for (int k = 0; k < 3; ++k) {
      switch ((turn + k) % 3) {
        case 0:
          ours = run_ours(in.frames, kFps, ours_path, create_gif);
          ours_s.push_back(ours.seconds);
          ours_cpu.push_back(ours.cpu_seconds);
          frame_s.insert(frame_s.end(), ours.frame_seconds.begin(), ours.frame_seconds.end());
          break;
        case 1:
          one = run_program(one_pass, one_path);
          one_s.push_back(one.seconds);
          one_cpu.push_back(one.cpu_seconds);
          break;
        default:
          two = run_program(two_pass, two_path);
          two_s.push_back(two.seconds);
          two_cpu.push_back(two.cpu_seconds);
      }
    }
    ++turn;
    if (!ours.ok || !one.ok || !two.ok) {
      state.SkipWithError(!ours.ok ? ("our GIF writer failed: " + ours.error).c_str()
                                   : (!one.ok ? one.error : two.error).c_str());
      return;
    }
    state.SetIterationTime(ours.seconds);
  }
  const double ours_t = median(ours_s), one_t = median(one_s), two_t = median(two_s);
  state.counters["ours_s"] = ours_t;
  state.counters["one_pass_s"] = one_t;
  state.counters["two_pass_s"] = two_t;
  state.counters["t/one_pass"] = ours_t / one_t;
  state.counters["t/two_pass"] = ours_t / two_t;
  state.counters["ours_cpu_s"] = median(ours_cpu);
  state.counters["one_pass_cpu_s"] = median(one_cpu);
  state.counters["two_pass_cpu_s"] = median(two_cpu);
  state.counters["ours_MB"] = ours.bytes / 1e6;
  state.counters["one_pass_MB"] = one.bytes / 1e6;
  state.counters["two_pass_MB"] = two.bytes / 1e6;
  state.counters["size/one_pass"] = ours.bytes / one.bytes;
  state.counters["size/two_pass"] = ours.bytes / two.bytes;
  state.counters["frame_p95_ms"] = percentile(frame_s, 0.95) * 1e3;
  state.counters["frame_max_ms"] = percentile(frame_s, 1.0) * 1e3;
  state.counters["frame_median_ms"] = median(frame_s) * 1e3;
  const ErrorSum ours_e = gif_error(ours_path, in), one_e = gif_error(one_path, in), two_e = gif_error(two_path, in);
  state.counters["ours_psnr_dB"] = ours_e.psnr();
  state.counters["one_pass_psnr_dB"] = one_e.psnr();
  state.counters["two_pass_psnr_dB"] = two_e.psnr();
  // Frames compared: fewer than the input would make the PSNR meaningless.
  state.counters["psnr_frames"] = double(std::min({ours_e.frames, one_e.frames, two_e.frames}));
  state.counters["colours_frame0"] = double(distinct_colours(in.frames[0]));
  state.SetLabel(in.name);
}
BENCHMARK(BM_GifAgainstFfmpeg)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(runs())
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------
// WebP

void BM_WebpAgainstImg2webp(benchmark::State& state) {
  const Input& in = input(state.range(0));
  if (in.frames.empty()) {
    state.SkipWithError("ffmpeg could not make the motion input");
    return;
  }
  const auto quality = std::uint32_t(state.range(1));
  const std::string tag = in.name + "_q" + std::to_string(quality);
  const std::string ours_path = in_scratch(tag + "_ours.webp");
  const std::string theirs_path = in_scratch(tag + "_img2webp.webp");
  // The writer's settings: lossy at the percent, or lossless level 6, which
  // is method 4 at quality 75.
  std::vector<std::string> args = {"img2webp"};
  if (quality >= 100) {
    args.insert(args.end(), {"-lossless", "-q", "75"});
  } else {
    args.insert(args.end(), {"-lossy", "-q", std::to_string(quality)});
  }
  args.insert(args.end(), {"-m", "4", "-d", std::to_string(1000 / kFps)});
  args.insert(args.end(), in.pams.begin(), in.pams.end());
  args.insert(args.end(), {"-o", theirs_path});

  std::vector<double> ours_s, ours_cpu, their_s, their_cpu;
  Run ours, theirs;
  int turn = 0;
  for (auto _ : state) {
    for (int k = 0; k < 2; ++k) {
      if ((turn + k) % 2 == 0) {
        ours = run_ours(in.frames, kFps, ours_path, create_webp(quality));
        ours_s.push_back(ours.seconds);
        ours_cpu.push_back(ours.cpu_seconds);
      } else {
        theirs = run_program(args, theirs_path);
        their_s.push_back(theirs.seconds);
        their_cpu.push_back(theirs.cpu_seconds);
      }
    }
    ++turn;
    if (!ours.ok || !theirs.ok) {
      state.SkipWithError(!ours.ok ? ("our WebP writer failed: " + ours.error).c_str() : theirs.error.c_str());
      return;
    }
    state.SetIterationTime(ours.seconds);
  }
  const double ours_t = median(ours_s), their_t = median(their_s);
  state.counters["ours_s"] = ours_t;
  state.counters["img2webp_s"] = their_t;
  state.counters["time_ratio"] = ours_t / their_t;
  state.counters["ours_cpu_s"] = median(ours_cpu);
  state.counters["img2webp_cpu_s"] = median(their_cpu);
  state.counters["cpu_ratio"] = median(ours_cpu) / median(their_cpu);
  state.counters["ours_MB"] = ours.bytes / 1e6;
  state.counters["img2webp_MB"] = theirs.bytes / 1e6;
  state.counters["size_ratio"] = ours.bytes / theirs.bytes;
  const ErrorSum ours_e = webp_error(ours_path, in), their_e = webp_error(theirs_path, in);
  state.counters["ours_psnr_dB"] = ours_e.psnr();
  state.counters["img2webp_psnr_dB"] = their_e.psnr();
  state.counters["psnr_frames"] = double(std::min(ours_e.frames, their_e.frames));
  state.SetLabel(tag);
}
BENCHMARK(BM_WebpAgainstImg2webp)
    ->Args({0, 90})
    ->Args({0, 100})
    ->Args({1, 90})
    ->Args({1, 100})
    ->Iterations(runs())
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------
// Where the GIF writer's time goes

// The writer's stages on the same frames in its order, each timed on its own:
// the changed rectangle against the previous frame, copying it as RGBA,
// counting its colours (the exact palette, when there are at most 256), the
// exact mapping or NeuQuant's learning and mapping, the LZW coding, and
// keeping the frame as the next one's previous. Counters: milliseconds per
// input frame for each stage, and how many frames took each path.
void BM_GifStages(benchmark::State& state) {
  const Input& in = input(state.range(0));
  if (in.frames.empty()) {
    state.SkipWithError("ffmpeg could not make the motion input");
    return;
  }
  enum Stage { kChanged, kCopy, kCount, kExactMap, kLearn, kNeuMap, kLzw, kKeep, kStages };
  static constexpr const char* kNames[kStages] = {"changed_rect_ms", "copy_rgba_ms", "count_colours_ms",
                                                  "map_exact_ms",    "nq_learn_ms",  "nq_map_ms",
                                                  "lzw_ms",          "keep_previous_ms"};
  std::array<double, kStages> spent{};
  double exact_frames = 0, quantised_frames = 0, unchanged_frames = 0, changed_pixels = 0, lzw_bytes = 0;
  using Clock = std::chrono::steady_clock;
  double cpu_seconds = 0;
  for (auto _ : state) {
    const double cpu_start = process_cpu_seconds();
    spent = {};
    exact_frames = quantised_frames = unchanged_frames = changed_pixels = lzw_bytes = 0;
    Frame previous;
    std::vector<std::uint8_t> out;
    for (const Frame& frame : in.frames) {
      auto mark = Clock::now();
      auto lap = [&](Stage stage) {
        const auto now = Clock::now();
        spent[stage] += std::chrono::duration<double>(now - mark).count();
        mark = now;
      };
      const std::optional<zm::PixelRect> rect = zm::changed_rect(previous, frame, kWidth, kHeight);
      lap(kChanged);
      if (!rect) {
        ++unchanged_frames;
        continue;
      }
      const std::vector<std::uint8_t> rgba = zm::copy_rect_rgba(frame, kWidth, *rect);
      lap(kCopy);
      changed_pixels += double(rect->width) * rect->height;
      std::vector<std::uint8_t> indices;
      if (std::optional<std::vector<zm::Rgb>> palette = zm::exact_palette(rgba)) {
        lap(kCount);
        indices = zm::map_to_exact_palette(rgba, *palette);
        lap(kExactMap);
        ++exact_frames;
      } else {
        lap(kCount);
        const zm::NeuQuant quantiser(rgba, zm::kGifSampleFactor);
        lap(kLearn);
        indices.resize(rgba.size() / 4);
        quantiser.map_pixels(rgba, indices);
        lap(kNeuMap);
        ++quantised_frames;
      }
      out.clear();
      zm::append_lzw_image_data(out, indices, zm::lzw_min_code_size(indices));
      lap(kLzw);
      lzw_bytes += double(out.size());
      previous = frame;
      lap(kKeep);
    }
    cpu_seconds = process_cpu_seconds() - cpu_start;
  }
  double total = 0;
  for (int s = 0; s < kStages; ++s) {
    state.counters[kNames[s]] = spent[s] / double(in.frames.size()) * 1e3;
    total += spent[s];
  }
  state.counters["total_ms"] = total / double(in.frames.size()) * 1e3;
  // All threads' CPU time: less disturbed than wall time on a busy machine.
  state.counters["total_cpu_ms"] = cpu_seconds / double(in.frames.size()) * 1e3;
  state.counters["exact_frames"] = exact_frames;
  state.counters["nq_frames"] = quantised_frames;
  state.counters["unchanged_frames"] = unchanged_frames;
  state.counters["changed_MP_per_frame"] = changed_pixels / double(in.frames.size()) / 1e6;
  state.counters["lzw_MB"] = lzw_bytes / 1e6;
  state.SetLabel(in.name);
}
BENCHMARK(BM_GifStages)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// NeuQuant alone on a whole motion frame (0.92 megapixels): learning, and
// mapping every pixel to its nearest neuron. Time per megapixel.
const std::vector<std::uint8_t>& motion_rgba() {
  static const std::vector<std::uint8_t> rgba = [] {
    const Input& in = input(1);
    if (in.frames.empty()) return std::vector<std::uint8_t>{};
    return zm::copy_rect_rgba(in.frames[0], kWidth, zm::PixelRect{0, 0, kWidth, kHeight});
  }();
  return rgba;
}

void BM_NeuQuantLearn(benchmark::State& state) {
  const std::vector<std::uint8_t>& rgba = motion_rgba();
  if (rgba.empty()) {
    state.SkipWithError("ffmpeg could not make the motion input");
    return;
  }
  const double megapixels = double(rgba.size() / 4) / 1e6;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    const zm::NeuQuant quantiser(rgba, zm::kGifSampleFactor);
    benchmark::DoNotOptimize(quantiser.palette().data());
  }
  state.counters["ms_per_MP"] = seconds_since(start) * 1e3 / double(state.iterations()) / megapixels;
}
BENCHMARK(BM_NeuQuantLearn)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_NeuQuantMap(benchmark::State& state) {
  const std::vector<std::uint8_t>& rgba = motion_rgba();
  if (rgba.empty()) {
    state.SkipWithError("ffmpeg could not make the motion input");
    return;
  }
  const double megapixels = double(rgba.size() / 4) / 1e6;
  const zm::NeuQuant quantiser(rgba, zm::kGifSampleFactor);
  std::vector<std::uint8_t> indices(rgba.size() / 4);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    quantiser.map_pixels(rgba, indices);
    benchmark::DoNotOptimize(indices.data());
  }
  state.counters["ms_per_MP"] = seconds_since(start) * 1e3 / double(state.iterations()) / megapixels;
}
BENCHMARK(BM_NeuQuantMap)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---------------------------------------------------------------------------
// Memory

using zm::bench::resident_bytes;

// Memory the earlier benchmarks freed goes back to the system first, so that
// what a writer takes shows up in the resident size instead of being served
// from pages the process already holds.
void release_free_memory() { ::malloc_trim(0); }

void BM_GifResidentSize(benchmark::State& state) {
  const Input& in = input(1);
  if (in.frames.empty()) {
    state.SkipWithError("ffmpeg could not make the motion input");
    return;
  }
  const auto count = std::uint32_t(state.range(0));
  const std::string path = in_scratch("long.gif");
  for (auto _ : state) {
    std::filesystem::remove(path);
    release_free_memory();
    const double before = resident_bytes();
    double at_100 = 0, highest = 0;
    WriterResult writer = create_gif(path);
    if (!writer) {
      state.SkipWithError(("our GIF writer failed: " + writer.error().raw()).c_str());
      return;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
      if (auto failed = (*writer)->add_frame(in.frames[i % in.frames.size()], std::uint64_t(i) * 1000 / kFps)) {
        state.SkipWithError(("our GIF writer failed: " + failed->raw()).c_str());
        return;
      }
      const double now = resident_bytes();
      if (i == 99) at_100 = now;
      if (i >= 99) highest = std::max(highest, now);
    }
    if (auto failed = (*writer)->finish(std::uint64_t(count) * 1000 / kFps)) {
      state.SkipWithError(("our GIF writer failed: " + failed->raw()).c_str());
      return;
    }
    writer->reset();
    state.counters["rss_at_100_MiB"] = at_100 / 1048576;
    state.counters["growth_after_100_MiB"] = (highest - at_100) / 1048576;
    state.counters["writer_MiB_at_100"] = (at_100 - before) / 1048576;
    state.counters["file_MB"] = double(std::filesystem::file_size(path)) / 1e6;
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_GifResidentSize)->Arg(600)->Iterations(1)->Unit(benchmark::kSecond);

// The kernel's high-water mark of the resident size, which writing 5 to
// clear_refs sets back to the present size; 0 where that is not offered.
bool reset_peak_resident() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return bool(clear);
}

double peak_resident_bytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) * 1024;
  }
  return 0;
}

void BM_WebpPeakResident(benchmark::State& state) {
  const Input& in = input(state.range(0));
  if (in.frames.empty()) {
    state.SkipWithError("ffmpeg could not make the motion input");
    return;
  }
  const auto quality = std::uint32_t(state.range(1));
  constexpr std::uint32_t kLongFps = 20;
  constexpr std::uint32_t kLongFrames = 60 * kLongFps;
  const std::string path = in_scratch("long.webp");
  for (auto _ : state) {
    std::filesystem::remove(path);
    release_free_memory();
    const bool exact = reset_peak_resident();
    const double before = resident_bytes();
    double sampled_peak = before;
    WriterResult writer = create_webp(quality)(path);
    if (!writer) {
      state.SkipWithError(("our WebP writer failed: " + writer.error().raw()).c_str());
      return;
    }
    const auto start = std::chrono::steady_clock::now();
    for (std::uint32_t i = 0; i < kLongFrames; ++i) {
      if (auto failed = (*writer)->add_frame(in.frames[i % in.frames.size()], std::uint64_t(i) * 1000 / kLongFps)) {
        state.SkipWithError(("our WebP writer failed: " + failed->raw()).c_str());
        return;
      }
      sampled_peak = std::max(sampled_peak, resident_bytes());
    }
    const double before_finish = resident_bytes();
    if (auto failed = (*writer)->finish(std::uint64_t(kLongFrames) * 1000 / kLongFps)) {
      state.SkipWithError(("our WebP writer failed: " + failed->raw()).c_str());
      return;
    }
    writer->reset();
    // The kernel's mark also sees what finishing holds for a moment (the
    // assembled file beside the encoded frames); the samples are the floor.
    const double peak = std::max({exact ? peak_resident_bytes() : 0.0, sampled_peak, before_finish});
    state.counters["peak_above_start_MiB"] = (peak - before) / 1048576;
    state.counters["before_finish_above_start_MiB"] = (before_finish - before) / 1048576;
    state.counters["file_MB"] = double(std::filesystem::file_size(path)) / 1e6;
    state.counters["encode_s"] = seconds_since(start);
    state.counters["peak_is_kernel_hwm"] = exact ? 1 : 0;
    state.SetLabel(in.name + "_q" + std::to_string(quality));
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_WebpPeakResident)
    ->Args({0, 90})
    ->Args({0, 100})
    ->Args({1, 90})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
