// Sound and picture played together, in time order, through the handler, the
// encoder thread's loop and the real codec component, then decoded again the
// way a player would: a white frame and a beep meant for the same moment must
// come out together.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "record/audio/audio_packet.hpp"
#include "record/codec_linked.hpp"
#include "record/session.hpp"
#include "record/tests/probe.hpp"

namespace zm {
namespace {

constexpr std::uint64_t kStart = 7'000'000'000;  // the session's start on the simulated clock
constexpr double kTicks = 10'000'000.0;
constexpr std::uint32_t kFps = 30;
constexpr int kWidth = 64, kHeight = 48;
constexpr double kSeconds = 5.0;
constexpr double kBeepAt = 2.0;     // seconds after the start; frame 60 at 30 fps
constexpr double kBeepLevel = 0.5;  // amplitude of the 1 kHz beep

struct Scenario {
  const char* name;
  double jitter_ms = 0;        // each packet's time off by up to this much, either way
  int lost_packet = -1;        // this packet never arrives
  int early_from = -1;         // these packets claim to be 15 ms earlier than they are
  int early_count = 0;
  double drift = 0;            // the device's clock runs this much fast
  double device_lead = 0;      // the device started this many seconds before the recording
  double limit_ms = 25;
};

struct Rate {
  std::uint32_t rate;
  CaptureFormat format;
};

void put_sample(std::uint8_t* to, CaptureFormat format, double value) {
  switch (format) {
    case CaptureFormat::Float32: {
      const float f = static_cast<float>(value);
      std::memcpy(to, &f, 4);
      break;
    }
    case CaptureFormat::Pcm16: {
      const auto v = static_cast<std::int16_t>(std::lround(value * 32767));
      std::memcpy(to, &v, 2);
      break;
    }
    case CaptureFormat::Pcm24: {
      const auto v = static_cast<std::int32_t>(std::lround(value * 8388607));
      to[0] = static_cast<std::uint8_t>(v);
      to[1] = static_cast<std::uint8_t>(v >> 8);
      to[2] = static_cast<std::uint8_t>(v >> 16);
      break;
    }
    case CaptureFormat::Pcm32: {
      const auto v = static_cast<std::int32_t>(std::lround(value * 2147483647.0));
      std::memcpy(to, &v, 4);
      break;
    }
  }
}

std::optional<double> number(const std::string& text) {
  try {
    return std::stod(text);
  } catch (...) {
    return std::nullopt;
  }
}

// Records the scenario; the file's path, or nothing when the component
// refuses sound (its sound half not being there yet).
std::optional<std::string> record(const Scenario& s, const Rate& r, const std::filesystem::path& path,
                                  std::string& refusal) {
  const CodecApi codec = linked_codec_api();
  std::array<char, ZCD_ERROR_TEXT_SIZE> error{};
  std::array<char, ZCD_NAME_SIZE> name{};
  zcd_handle* handle = codec.open(path.c_str(), kWidth, kHeight, kFps, static_cast<std::int32_t>(r.rate), 2,
                                  component_sample_format(r.format), ZCD_BIT_RATE_AUTO, error.data(),
                                  static_cast<std::int32_t>(error.size()), name.data(),
                                  static_cast<std::int32_t>(name.size()));
  if (!handle) {
    refusal = codec_text(error);
    return std::nullopt;
  }
  auto [sender, receiver] = make_channel<FrameMessage>();
  auto start_time = std::make_shared<std::atomic<std::uint64_t>>(kStart);
  AudioPacketHandler handler(sender, start_time);
  handler.set_format(AudioFormat{r.rate, 2, r.format});

  // Everything that happens, by the real time it happens at (seconds from
  // the start): a frame when it is taken, a packet when it has been played.
  std::multimap<double, std::function<void()>> events;
  const std::size_t frames = static_cast<std::size_t>(kSeconds * kFps);
  for (std::size_t i = 0; i < frames; ++i) {
    events.emplace(static_cast<double>(i) / kFps, [&sender, i] {
      frame_message::Frame f;
      f.index = i;
      f.pixels.assign(static_cast<std::size_t>(kWidth) * kHeight * 4, i == 60 ? 0xFF : 0x00);
      for (std::size_t p = 3; p < f.pixels.size(); p += 4) f.pixels[p] = 0xFF;
      sender.send(std::move(f));
    });
  }
  const double device_rate = r.rate * (1.0 + s.drift);
  const std::uint32_t packet_frames = r.rate / 100;
  const std::size_t frame_bytes = 2 * bytes_per_sample(r.format);
  std::mt19937 random(1234);
  std::uniform_real_distribution<double> jitter(-s.jitter_ms, s.jitter_ms);
  for (int i = 0;; ++i) {
    const std::uint64_t first = static_cast<std::uint64_t>(i) * packet_frames;
    const double begins = first / device_rate - s.device_lead;  // real time of its first sample
    const double ends = (first + packet_frames) / device_rate - s.device_lead;
    if (ends > kSeconds) break;
    if (i == s.lost_packet) continue;
    double claimed = begins + jitter(random) / 1000.0;
    if (i >= s.early_from && i < s.early_from + s.early_count) claimed -= 0.015;
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(packet_frames * frame_bytes);
    for (std::uint32_t k = 0; k < packet_frames; ++k) {
      const double t = (first + k) / device_rate - s.device_lead;
      const double v = t >= kBeepAt ? kBeepLevel * std::sin(2 * M_PI * 1000.0 * (t - kBeepAt)) : 0.0;
      for (int c = 0; c < 2; ++c) put_sample(bytes->data() + k * frame_bytes + c * bytes_per_sample(r.format), r.format, v);
    }
    const auto time = static_cast<std::uint64_t>(static_cast<std::int64_t>(kStart) + std::llround(claimed * kTicks));
    const auto now = static_cast<std::uint64_t>(static_cast<std::int64_t>(kStart) + std::llround(ends * kTicks));
    events.emplace(ends, [&handler, bytes, packet_frames, time, now] {
      handler.on_audio_packet(AudioPacket{*bytes, packet_frames, time, 0}, now);
    });
  }
  for (auto& [when, what] : events) what();
  handler.let_go_of_queue();
  sender = Sender<FrameMessage>();

  EncoderParams params;
  params.receiver = std::move(receiver);
  params.writer = VideoWriter(codec, handle, codec_text(name), kWidth);
  params.result = make_slot<RecordingEnd>();
  params.fps = kFps;
  auto result = params.result;
  run_encoder(std::move(params));
  const auto end = result->take();
  if (!end || end->error) {
    ADD_FAILURE() << s.name << ": " << (end && end->error ? end->error->raw() : std::string("no end"));
    return std::nullopt;
  }
  return path.string();
}

// The white frame's time and the beep's onset, in seconds, as decoded.
struct Decoded {
  std::optional<double> white, beep;
};

Decoded decode(const std::string& path) {
  Decoded d;
  const auto times = test::command_output("ffprobe -v error -select_streams v:0 -show_entries frame=pts_time -of "
                                          "csv=p=0 " + test::quoted(path) + " 2>/dev/null");
  const auto grey = test::command_output("ffmpeg -v error -i " + test::quoted(path) +
                                         " -map 0:v:0 -fps_mode passthrough -vf scale=8:8 -pix_fmt gray -f rawvideo - 2>/dev/null");
  if (times && grey) {
    std::istringstream lines(*times);
    std::string line;
    // One time per picture; a picture with side data adds an empty line.
    std::size_t i = 0;
    while (std::getline(lines, line) && (i + 1) * 64 <= grey->size()) {
      if (line.empty()) continue;
      if (static_cast<unsigned char>((*grey)[i++ * 64 + 27]) > 128) {
        d.white = number(line);
        break;
      }
    }
  }
  const auto start = test::command_output("ffprobe -v error -select_streams a:0 -show_entries stream=start_time -of "
                                          "csv=p=0 " + test::quoted(path) + " 2>/dev/null");
  const auto pcm = test::command_output("ffmpeg -v error -i " + test::quoted(path) +
                                        " -map 0:a:0 -ac 1 -ar 48000 -f f32le - 2>/dev/null");
  if (start && pcm) {
    const double offset = number(*start).value_or(0);
    const std::size_t samples = pcm->size() / 4;
    const double threshold = kBeepLevel / std::sqrt(2.0) / 4;
    for (std::size_t w = 0; (w + 1) * 48 <= samples; ++w) {
      double sum = 0;
      for (std::size_t k = 0; k < 48; ++k) {
        float v;
        std::memcpy(&v, pcm->data() + (w * 48 + k) * 4, 4);
        sum += static_cast<double>(v) * v;
      }
      if (std::sqrt(sum / 48) > threshold) {
        d.beep = offset + static_cast<double>(w) / 1000.0;
        break;
      }
    }
  }
  return d;
}

TEST(SoundAlignment, TheBeepAndTheWhiteFrameComeOutTogether) {
  const Scenario scenarios[] = {
      {"exact times", 0, -1, -1, 0, 0, 0, 10},
      {"5 ms jitter", 5, -1, -1, 0, 0, 0, 25},
      {"a lost packet", 0, 150, -1, 0, 0, 0, 25},
      {"a burst of early packets", 0, -1, 120, 10, 0, 0, 25},
      {"a device clock 0.3 % fast", 0, -1, -1, 0, 0.003, 0, 25},
      {"packets from 200 ms before the start", 0, -1, -1, 0, 0, 0.2, 25},
  };
  const Rate rates[] = {
      {48000, CaptureFormat::Float32},
      {44100, CaptureFormat::Pcm16},
      {96000, CaptureFormat::Pcm24},
  };
  const auto folder = std::filesystem::temp_directory_path() / ("zm-alignment-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  for (const Rate& r : rates) {
    for (const Scenario& s : scenarios) {
      const std::string label = std::string(s.name) + " at " + std::to_string(r.rate);
      const auto path = folder / (std::to_string(r.rate) + "-" + std::to_string(&s - scenarios) + ".mp4");
      std::string refusal;
      const auto recorded = record(s, r, path, refusal);
      if (!recorded && !refusal.empty()) {
        std::filesystem::remove_all(folder);
        GTEST_SKIP() << "the component records no sound: " << refusal;
      }
      ASSERT_TRUE(recorded) << label;
      const Decoded d = decode(*recorded);
      ASSERT_TRUE(d.white) << label;
      ASSERT_TRUE(d.beep) << label;
      const double offset_ms = (*d.beep - *d.white) * 1000.0;
      std::printf("%-40s offset %+.1f ms\n", label.c_str(), offset_ms);
      EXPECT_LE(std::abs(offset_ms), s.limit_ms) << label;
    }
  }
  if (!std::getenv("ZM_KEEP_ALIGNMENT")) std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace zm
