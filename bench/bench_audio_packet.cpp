// The sound handler's cost per 10 ms packet against a plain copy of the same
// bytes, and an hour of sound through handler and component: the resident
// growth and the largest message the handler ever sent.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "record/audio/audio_packet.hpp"
#include "record/codec_linked.hpp"
#include "record/session.hpp"

namespace zm {
namespace {

constexpr std::uint64_t kStart = 1'000'000'000;
constexpr std::uint32_t kRate = 48000;
constexpr std::uint32_t kPacket = 480;  // 10 ms

std::size_t resident_bytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * 4096;
}

void BM_OnAudioPacket(benchmark::State& state) {
  const auto format = static_cast<CaptureFormat>(state.range(0));
  auto [sender, receiver] = make_channel<FrameMessage>();
  auto start = std::make_shared<std::atomic<std::uint64_t>>(kStart);
  AudioPacketHandler handler(std::move(sender), start);
  handler.set_format(AudioFormat{kRate, 2, format});
  const std::vector<std::uint8_t> bytes(kPacket * 2 * bytes_per_sample(format), 0x11);
  std::uint64_t time = kStart;
  for (auto _ : state) {
    handler.on_audio_packet(AudioPacket{bytes, kPacket, time, 0}, time);
    time += 100'000;
    benchmark::DoNotOptimize(receiver.try_recv());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_OnAudioPacket)->DenseRange(0, 3);

// The same packet's bytes copied into a buffer of their own, as the message
// needs: the floor the handler is measured against.
void BM_CopyPacket(benchmark::State& state) {
  const auto format = static_cast<CaptureFormat>(state.range(0));
  const std::vector<std::uint8_t> bytes(kPacket * 2 * bytes_per_sample(format), 0x11);
  for (auto _ : state) {
    std::vector<std::uint8_t> copy(bytes.size());
    std::memcpy(copy.data(), bytes.data(), bytes.size());
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_CopyPacket)->DenseRange(0, 3);

// An hour of 10 ms packets with ±5 ms jitter, a 5 s stall after half an
// hour and a few flagged times, through the handler into the real component
// with a small picture every second. Counters: resident growth from the
// first minute to the end (after the file is complete) and to the highest
// point while recording, and the largest message in frames.
void BM_SimulatedHour(benchmark::State& state) {
  const std::uint64_t seconds = static_cast<std::uint64_t>(state.range(0));
  for (auto _ : state) {
    const CodecApi codec = linked_codec_api();
    std::array<char, ZCD_ERROR_TEXT_SIZE> error{};
    std::array<char, ZCD_NAME_SIZE> name{};
    const std::string path = "/tmp/zm-bench-hour-" + std::to_string(::getpid()) + ".mp4";
    zcd_handle* handle = codec.open(path.c_str(), 64, 48, 1, kRate, 2, 0, ZCD_BIT_RATE_AUTO, error.data(),
                                    static_cast<std::int32_t>(error.size()), name.data(),
                                    static_cast<std::int32_t>(name.size()));
    if (!handle) {
      state.SkipWithError(("the component records no sound: " + codec_text(error)).c_str());
      return;
    }
    VideoWriter writer(codec, handle, codec_text(name), 64);
    auto [sender, receiver] = make_channel<FrameMessage>();
    auto start = std::make_shared<std::atomic<std::uint64_t>>(kStart);
    AudioPacketHandler handler(std::move(sender), start);
    handler.set_format(AudioFormat{kRate, 2, CaptureFormat::Float32});
    std::vector<std::uint8_t> bytes(kPacket * 8);
    for (std::uint32_t i = 0; i < kPacket; ++i) {
      const float v = 0.3f * static_cast<float>(std::sin(i * 2 * M_PI * 440.0 / kRate));
      std::memcpy(&bytes[i * 8], &v, 4);
      std::memcpy(&bytes[i * 8 + 4], &v, 4);
    }
    const std::vector<std::uint8_t> black(64 * 48 * 4, 0);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> jitter(-50'000, 50'000);
    std::uint64_t largest = 0;
    std::size_t after_a_minute = 0;
    std::size_t highest = 0;  // while recording: the MP4 index lives until the file ends
    const std::uint64_t packets = seconds * 100;
    for (std::uint64_t p = 0; p < packets; ++p) {
      if (p % 100 == 0 && writer.frame(black, p / 100)) break;
      if (p == 6000) after_a_minute = resident_bytes();
      if (p > 6000 && p % 6000 == 0) highest = std::max(highest, resident_bytes());
      if (p == packets / 2) p += 500;  // the capture stalled for 5 s
      const std::uint64_t truth = kStart + p * 100'000;
      const std::uint32_t flags = p % 9973 == 0 ? kPacketTimestampError : 0;
      const std::uint64_t time = truth + static_cast<std::uint64_t>(static_cast<std::int64_t>(jitter(random)));
      handler.on_audio_packet(AudioPacket{bytes, kPacket, time, flags}, truth + 100'000);
      while (auto message = receiver.try_recv()) {
        auto& audio = std::get<frame_message::Audio>(*message);
        largest = std::max(largest, audio.sample_frames);
        if (writer.sound(audio.samples, audio.sample_frames)) break;
      }
    }
    writer.end();
    std::remove(path.c_str());
    const std::size_t at_end = resident_bytes();
    state.counters["growth_MiB"] =
        (static_cast<double>(at_end) - static_cast<double>(after_a_minute)) / (1024.0 * 1024.0);
    state.counters["highest_growth_MiB"] =
        (static_cast<double>(std::max(highest, after_a_minute)) - static_cast<double>(after_a_minute)) /
        (1024.0 * 1024.0);
    state.counters["largest_frames"] = static_cast<double>(largest);
  }
}
BENCHMARK(BM_SimulatedHour)->Arg(3600)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace zm
