// The component's sound against Debian's ffmpeg program doing the same job
// (FFmpeg's aac at 160 kb/s, 48 kHz stereo) on the same minute of sound: a
// few tones that come and go over a little noise, as float stereo at 48 kHz
// (no conversion but to planar) and at 44.1 kHz (resampled; ffmpeg gets
// -ar 48000). The two run in turn, three times each; the medians of time and
// the file sizes are compared. The component's file carries one picture
// (16x16), which it needs to be finished; ffmpeg's carries only the sound.
// A second benchmark feeds an hour of sound and reports how far the
// resident size grows after the first minute.
//
//   build/native/bin/zm_bench_codec_audio
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_files.hpp"
#include "zelmora_codec.h"

namespace {

constexpr int seconds = 60;
constexpr int side = 16;

// Interleaved stereo float: chords changing every half second, left and
// right a little apart, over quiet noise.
std::vector<float> music(int rate) {
  std::vector<float> out(std::size_t(rate) * seconds * 2);
  uint32_t seed = 99;
  const double notes[] = {220.0, 261.63, 329.63, 392.0, 440.0, 523.25, 659.25};
  for (std::size_t i = 0; i < out.size() / 2; ++i) {
    const double t = double(i) / rate;
    const auto step = std::size_t(t * 2);
    double left = 0, right = 0;
    for (std::size_t k = 0; k < 3; ++k) {
      const double hz = notes[(step + k * 2) % 7];
      left += 0.12 * std::sin(2 * M_PI * hz * t);
      right += 0.12 * std::sin(2 * M_PI * hz * 1.003 * t + 0.5);
    }
    seed = seed * 1664525u + 1013904223u;
    const double noise = (double(seed >> 8) / double(1 << 24) - 0.5) * 0.02;
    out[2 * i] = float(left + noise);
    out[2 * i + 1] = float(right - noise);
  }
  return out;
}

std::string temp_path(const std::string& name) { return zm::bench::temp_path("zm_bench_codec_audio", name); }

using zm::bench::seconds_since;

// Processor time (user and system) of this process or of its finished
// children: less disturbed than the wall clock on a busy machine.
double cpu_seconds(int who) {
  rusage usage{};
  ::getrusage(who, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The whole minute through the component in 10 ms calls, as a recording
// hands it over.
bool record(const std::string& path, int rate, const std::vector<float>& sound) {
  char error[ZCD_ERROR_TEXT_SIZE] = {};
  zcd_handle* handle = zcd_open(path.c_str(), side, side, 1, rate, 2, ZCD_SAMPLE_F32, ZCD_BIT_RATE_AUTO, error,
                                sizeof error, nullptr, 0);
  if (!handle) {
    std::fprintf(stderr, "zcd_open: %s\n", error);
    return false;
  }
  const std::vector<uint8_t> picture(std::size_t(side) * side * 4, 0x40);
  bool ok = zcd_video(handle, picture.data(), side * 4, 0) == 0;
  const std::size_t piece = std::size_t(rate) / 100;
  const std::size_t total = sound.size() / 2;
  for (std::size_t at = 0; at < total && ok; at += piece) {
    const auto count = uint32_t(std::min(piece, total - at));
    ok = zcd_audio(handle, reinterpret_cast<const uint8_t*>(sound.data() + 2 * at), count) == 0;
  }
  ok = zcd_finish(handle) == 0 && ok;
  zcd_close(handle);
  return ok;
}

void BM_SoundAgainstFfmpeg(benchmark::State& state) {
  const int rate = int(state.range(0));
  const auto sound = music(rate);
  const std::string raw = temp_path("sound.f32");
  {
    std::ofstream out(raw, std::ios::binary);
    out.write(reinterpret_cast<const char*>(sound.data()), std::streamsize(sound.size() * sizeof(float)));
  }
  const std::string ours = temp_path("component.mp4");
  const std::string theirs = temp_path("ffmpeg.mp4");
  std::string command = "ffmpeg -v error -y -f f32le -ar " + std::to_string(rate) + " -ac 2 -i " + raw +
                        " -c:a aac -b:a 160k ";
  if (rate != 48000) command += "-ar 48000 ";
  command += theirs;
  std::vector<double> our_times, their_times, our_cpu, their_cpu;
  zcd_set_log(nullptr);
  int run = 0;
  for (auto _ : state) {
    for (int turn = 0; turn < 2; ++turn) {
      const auto start = std::chrono::steady_clock::now();
      if ((run + turn) % 2 == 0) {
        const double cpu = cpu_seconds(RUSAGE_SELF);
        if (!record(ours, rate, sound)) state.SkipWithError("the component failed");
        our_times.push_back(seconds_since(start));
        our_cpu.push_back(cpu_seconds(RUSAGE_SELF) - cpu);
      } else {
        const double cpu = cpu_seconds(RUSAGE_CHILDREN);
        if (std::system(command.c_str()) != 0) state.SkipWithError("ffmpeg failed");
        their_times.push_back(seconds_since(start));
        their_cpu.push_back(cpu_seconds(RUSAGE_CHILDREN) - cpu);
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
  state.counters["cpu_ratio"] = median(our_cpu) / median(their_cpu);
  state.counters["component_kB"] = our_size / 1e3;
  state.counters["ffmpeg_kB"] = their_size / 1e3;
  state.counters["size_ratio"] = our_size / their_size;
  std::filesystem::remove(raw);
  std::filesystem::remove(ours);
  std::filesystem::remove(theirs);
}
BENCHMARK(BM_SoundAgainstFfmpeg)->Arg(48000)->Arg(44100)->Iterations(3)->UseManualTime()->Unit(
    benchmark::kMillisecond);

using zm::bench::resident_bytes;

// state.range(0) seconds of 48 kHz stereo float in 10 ms calls, with a
// 16x16 picture every second: how far the resident size grows after the
// first minute, when every buffer has been made. What remains is the MP4
// index, which a file written front to back keeps until its end (about 47
// AAC packets and one picture a second).
void BM_SoundResidentSize(benchmark::State& state) {
  const int length = int(state.range(0));
  const auto sound = music(48000);  // a minute, looped
  const std::string path = temp_path("long.mp4");
  zcd_set_log(nullptr);
  for (auto _ : state) {
    char error[ZCD_ERROR_TEXT_SIZE] = {};
    zcd_handle* handle = zcd_open(path.c_str(), side, side, 1, 48000, 2, ZCD_SAMPLE_F32, ZCD_BIT_RATE_AUTO, error,
                                  sizeof error, nullptr, 0);
    if (!handle) {
      state.SkipWithError(error);
      break;
    }
    const std::vector<uint8_t> picture(std::size_t(side) * side * 4, 0x40);
    const double before = resident_bytes();
    double at_minute = 0, highest = 0;
    bool ok = true;
    for (int second = 0; second < length && ok; ++second) {
      ok = zcd_video(handle, picture.data(), side * 4, uint64_t(second)) == 0;
      const float* from = sound.data() + std::size_t(second % seconds) * 48000 * 2;
      for (int piece = 0; piece < 100 && ok; ++piece) {
        ok = zcd_audio(handle, reinterpret_cast<const uint8_t*>(from + piece * 480 * 2), 480) == 0;
      }
      const double now = resident_bytes();
      if (second == 59) at_minute = now;
      highest = std::max(highest, now);
    }
    ok = zcd_finish(handle) == 0 && ok;
    zcd_close(handle);
    if (!ok) state.SkipWithError("the component failed");
    constexpr double mib = 1024.0 * 1024.0;
    state.counters["before_MiB"] = before / mib;
    state.counters["at_minute_MiB"] = at_minute / mib;
    state.counters["highest_MiB"] = highest / mib;
    state.counters["growth_after_minute_MiB"] = (highest - at_minute) / mib;
    state.counters["growth_per_hour_MiB"] = (highest - at_minute) / mib * 3600.0 / std::max(1, length - 60);
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_SoundResidentSize)->Arg(3600)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
