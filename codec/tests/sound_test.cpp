// Sound through the component, read back with ffprobe and ffmpeg: every
// input format, rate and channel count comes out as AAC at 48 kHz stereo,
// as long as what went in and at the pitch it had; the calls' odd inputs;
// and a recording whose sound stops early still writes its pictures as it
// goes and plays to the end.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "video_check.hpp"
#include "zelmora_codec.h"

namespace zm::codec {
namespace {

using test::TempFolder;

constexpr double pi = 3.14159265358979323846;
constexpr double aac_frame_seconds = 1024.0 / 48000.0;
// The AAC encoder's lead-in opens the sound track, and the pictures wait as
// long: every time given comes out this much later, sound and picture alike.
constexpr double lead_in_seconds = 1024.0 / 48000.0;

// `frames` interleaved sample frames of a sine at `hz` (the same on every
// channel), at a quarter of full scale, in the component's sample format.
std::vector<uint8_t> tone(int32_t format, int rate, int channels, double hz, std::size_t first, std::size_t frames) {
  const std::size_t bytes = format == ZCD_SAMPLE_S16 ? 2 : 4;
  std::vector<uint8_t> out(frames * std::size_t(channels) * bytes);
  uint8_t* at = out.data();
  for (std::size_t i = 0; i < frames; ++i) {
    const double value = 0.25 * std::sin(2 * pi * hz * double(first + i) / rate);
    for (int c = 0; c < channels; ++c) {
      if (format == ZCD_SAMPLE_F32) {
        const float f = float(value);
        std::memcpy(at, &f, 4);
      } else if (format == ZCD_SAMPLE_S16) {
        const auto s = int16_t(std::lround(value * 32767));
        std::memcpy(at, &s, 2);
      } else {
        const auto s = int32_t(std::lround(value * 2147483647.0));
        std::memcpy(at, &s, 4);
      }
      at += bytes;
    }
  }
  return out;
}

struct ProbedSound {
  bool ok = false;
  std::string codec;
  int sample_rate = 0;
  int channels = 0;
  double duration = 0;
};

ProbedSound probe_sound(const std::string& path) {
  ProbedSound sound;
  bool ok = false;
  const std::string out = test::run_command(
      "ffprobe -v error -of json -select_streams a:0 -show_entries stream=codec_name,sample_rate,channels,duration " +
          test::quoted(path),
      &ok);
  if (!ok) return sound;
  const auto json = nlohmann::json::parse(out, nullptr, false);
  if (json.is_discarded() || !json.contains("streams") || json["streams"].empty()) return sound;
  const auto& s = json["streams"][0];
  sound.codec = s.value("codec_name", "");
  sound.sample_rate = int(test::number(s["sample_rate"]));
  sound.channels = s.value("channels", 0);
  sound.duration = test::number(s["duration"]);
  sound.ok = true;
  return sound;
}

// The sound decoded as players hear it (edit list applied), mixed to mono.
std::vector<float> decoded_mono(const std::string& path) {
  bool ok = false;
  const std::string raw =
      test::run_command("ffmpeg -v error -i " + test::quoted(path) + " -map 0:a -ac 1 -f f32le -", &ok);
  std::vector<float> samples(ok ? raw.size() / 4 : 0);
  if (!samples.empty()) std::memcpy(samples.data(), raw.data(), samples.size() * 4);
  return samples;
}

// The pitch from the rising zero crossings between `from` and `to` seconds,
// each placed between its two samples.
double measured_hz(const std::vector<float>& s, int rate, double from, double to) {
  const auto begin = std::size_t(from * rate), end = std::min(s.size(), std::size_t(to * rate));
  double first = -1, last = -1;
  int crossings = 0;
  for (std::size_t i = begin + 1; i < end; ++i) {
    if (s[i - 1] < 0 && s[i] >= 0) {
      const double at = double(i - 1) + s[i - 1] / (s[i - 1] - s[i]);
      if (first < 0) first = at;
      last = at;
      ++crossings;
    }
  }
  if (crossings < 2) return 0;
  return (crossings - 1) * rate / (last - first);
}

double rms(const std::vector<float>& s, int rate, double from, double to) {
  const auto begin = std::size_t(from * rate), end = std::min(s.size(), std::size_t(to * rate));
  double sum = 0;
  for (std::size_t i = begin; i < end; ++i) sum += double(s[i]) * s[i];
  return end > begin ? std::sqrt(sum / double(end - begin)) : 0;
}

zcd_handle* open_with_sound(const std::string& path, int width, int height, int fps, int rate, int channels,
                            int format, std::string& error) {
  char error_text[ZCD_ERROR_TEXT_SIZE] = {};
  char name[ZCD_NAME_SIZE] = {};
  zcd_handle* handle = zcd_open(path.c_str(), width, height, fps, rate, channels, format, ZCD_BIT_RATE_AUTO,
                                error_text, sizeof error_text, name, sizeof name);
  error = error_text;
  return handle;
}

struct ToneCase {
  int32_t format;
  int rate;
  int channels;
};
void PrintTo(const ToneCase& c, std::ostream* os) {
  *os << "format " << c.format << ", " << c.rate << " Hz, " << c.channels << " channels";
}

class Tone : public ::testing::TestWithParam<ToneCase> {};

// A wrong reading of the samples (size, sign, order, interleaving) turns the
// tone into noise or another pitch; a wrong rate moves the pitch; a lost or
// doubled piece changes the length.
TEST_P(Tone, ComesOutAsAacAt48kHzStereoAsLongAndAtThePitchItWent) {
  const ToneCase c = GetParam();
  TempFolder folder;
  const std::string path = folder.file("tone.mp4");
  std::string error;
  zcd_handle* handle = open_with_sound(path, 160, 120, 10, c.rate, c.channels, c.format, error);
  ASSERT_NE(handle, nullptr) << error;
  const auto picture = test::solid_picture(160, 120, {0x20, 0x80, 0xE0});
  // One second in ten calls of a tenth each, with a picture before each.
  const std::size_t piece = std::size_t(c.rate) / 10;
  for (uint64_t i = 0; i < 10; ++i) {
    ASSERT_EQ(zcd_video(handle, picture.data(), 160 * 4, i), 0);
    const auto samples = tone(c.format, c.rate, c.channels, 440, i * piece, piece);
    ASSERT_EQ(zcd_audio(handle, samples.data(), uint32_t(piece)), 0) << i;
  }
  ASSERT_EQ(zcd_finish(handle), 0);
  zcd_close(handle);

  const auto sound = probe_sound(path);
  ASSERT_TRUE(sound.ok);
  EXPECT_EQ(sound.codec, "aac");
  EXPECT_EQ(sound.sample_rate, 48000);
  EXPECT_EQ(sound.channels, 2);
  const double fed = double(piece * 10) / c.rate;
  EXPECT_NEAR(sound.duration, lead_in_seconds + fed, aac_frame_seconds);

  const auto decoded = decoded_mono(path);
  EXPECT_NEAR(decoded.size() / 48000.0, lead_in_seconds + fed, aac_frame_seconds);
  EXPECT_NEAR(measured_hz(decoded, 48000, 0.1, 0.9), 440.0, 2.0);
  // Mono, stereo and a mix-down all keep the tone clearly audible.
  EXPECT_GT(rms(decoded, 48000, 0.1, 0.9), 0.05);
}

std::vector<ToneCase> every_tone_case() {
  std::vector<ToneCase> cases;
  for (int32_t format : {ZCD_SAMPLE_F32, ZCD_SAMPLE_S16, ZCD_SAMPLE_S32}) {
    for (int rate : {44100, 48000, 96000}) {
      for (int channels : {1, 2, 6}) cases.push_back({format, rate, channels});
    }
  }
  // The ends of what is accepted.
  cases.push_back({ZCD_SAMPLE_S16, 8000, 8});
  cases.push_back({ZCD_SAMPLE_F32, 384000, 8});
  return cases;
}

std::string tone_case_name(const ::testing::TestParamInfo<ToneCase>& info) {
  static const char* const formats[] = {"f32", "s16", "s32"};
  return std::string(formats[info.param.format]) + "_" + std::to_string(info.param.rate) + "_" +
         std::to_string(info.param.channels) + "ch";
}

INSTANTIATE_TEST_SUITE_P(FormatsRatesAndChannels, Tone, ::testing::ValuesIn(every_tone_case()), tone_case_name);

TEST(Sound, ALongStretchInOneCallIsAllThereAtTheFurthestRateChange) {
  TempFolder folder;
  const std::string path = folder.file("long.mp4");
  std::string error;
  zcd_handle* handle = open_with_sound(path, 160, 120, 10, 8000, 1, ZCD_SAMPLE_S16, error);
  ASSERT_NE(handle, nullptr) << error;
  const auto picture = test::solid_picture(160, 120, {0, 0, 0});
  ASSERT_EQ(zcd_video(handle, picture.data(), 160 * 4, 0), 0);
  const auto samples = tone(ZCD_SAMPLE_S16, 8000, 1, 440, 0, 8000 * 20);
  ASSERT_EQ(zcd_audio(handle, samples.data(), 8000 * 20), 0);
  ASSERT_EQ(zcd_finish(handle), 0);
  zcd_close(handle);

  const auto decoded = decoded_mono(path);
  EXPECT_NEAR(decoded.size() / 48000.0, lead_in_seconds + 20.0, aac_frame_seconds);
  EXPECT_NEAR(measured_hz(decoded, 48000, 19.0, 19.9), 440.0, 2.0);
}

// The first sample given is the recording's start: a beep that begins at
// sample 48 000 is heard when the picture at 1 s is shown. The encoder's
// lead-in (1 024 samples) is part of the time line, with the pictures
// waiting as long; a file that cut it, or played it over the pictures,
// would be a frame (21 ms) off.
struct OrderCase {
  const char* label;
  bool sound_last;  // all the sound after all the pictures, more than the muxer waits for
};
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.label; }

class BeepOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(BeepOrder, ABeepAtOneSecondIsHeardWithThePictureAtOneSecond) {
  TempFolder folder;
  const std::string path = folder.file("beep.mp4");
  std::string error;
  zcd_handle* handle = open_with_sound(path, 160, 120, 30, 48000, 2, ZCD_SAMPLE_F32, error);
  ASSERT_NE(handle, nullptr) << error;
  const auto black = test::solid_picture(160, 120, {0, 0, 0});
  const auto white = test::solid_picture(160, 120, {0xFF, 0xFF, 0xFF});
  std::vector<float> sound(48000 * 2 * 2, 0.0f);
  for (std::size_t i = 48000; i < 96000; ++i) {
    sound[2 * i] = sound[2 * i + 1] = float(0.5 * std::sin(2 * pi * 1000 * double(i) / 48000));
  }
  const bool sound_last = GetParam().sound_last;
  for (uint64_t frame = 0; frame < 60; ++frame) {
    ASSERT_EQ(zcd_video(handle, (frame >= 30 ? white : black).data(), 160 * 4, frame), 0);
    // 1 600 samples a frame, as they would come with it.
    if (!sound_last) {
      ASSERT_EQ(zcd_audio(handle, reinterpret_cast<const uint8_t*>(sound.data() + frame * 1600 * 2), 1600), 0);
    }
  }
  if (sound_last) {
    ASSERT_EQ(zcd_audio(handle, reinterpret_cast<const uint8_t*>(sound.data()), 96000), 0);
  }
  ASSERT_EQ(zcd_finish(handle), 0);
  zcd_close(handle);

  const auto video = test::probe(path);
  const auto colours = test::decoded_colours(path, 160, 120);
  ASSERT_TRUE(video.ok);
  ASSERT_EQ(colours.size(), video.packets.size());
  double white_at = -1;
  for (std::size_t i = 0; i < colours.size() && white_at < 0; ++i) {
    if (colours[i].g > 128) white_at = video.packets[i].pts;
  }
  const auto decoded = decoded_mono(path);
  double beep_at = -1;
  for (std::size_t at = 0; at + 48 <= decoded.size() && beep_at < 0; at += 48) {
    if (rms(decoded, 48000, double(at) / 48000, double(at + 48) / 48000) > 0.5 / std::sqrt(2.0) / 4) {
      beep_at = double(at) / 48000;
    }
  }
  EXPECT_NEAR(white_at, 1.0 + lead_in_seconds, 1e-3);
  EXPECT_NEAR(beep_at, 1.0 + lead_in_seconds, 0.005);
}

INSTANTIATE_TEST_SUITE_P(Sound, BeepOrder,
                         ::testing::Values(OrderCase{"with_each_picture", false}, OrderCase{"after_the_pictures", true}),
                         [](const auto& info) { return std::string(info.param.label); });

// The device may never deliver a packet: the file is still finished, with
// its pictures.
TEST(Sound, OpenedWithSoundButGivenNoneTheFileIsStillFinished) {
  TempFolder folder;
  const std::string path = folder.file("quiet.mp4");
  std::string error;
  zcd_handle* handle = open_with_sound(path, 160, 120, 30, 44100, 2, ZCD_SAMPLE_S16, error);
  ASSERT_NE(handle, nullptr) << error;
  const auto picture = test::solid_picture(160, 120, {0, 0, 0});
  for (uint64_t frame = 0; frame < 30; ++frame) ASSERT_EQ(zcd_video(handle, picture.data(), 160 * 4, frame), 0);
  ASSERT_EQ(zcd_finish(handle), 0);
  zcd_close(handle);
  const auto video = test::probe(path);
  ASSERT_TRUE(video.ok);
  EXPECT_EQ(video.packets.size(), 30u);
  // The pictures kept their wait for the lead-in the sound would have had.
  EXPECT_NEAR(video.duration, lead_in_seconds + 1.0, 1e-3);
}

struct BadAudioCase {
  const char* label;
  bool sound;        // the handle was opened with sound
  bool samples;      // a buffer is given
  uint32_t frames;
  int32_t expected;
};
void PrintTo(const BadAudioCase& c, std::ostream* os) { *os << c.label; }

class OddAudio : public ::testing::TestWithParam<BadAudioCase> {};

TEST_P(OddAudio, GetsItsAnswerAndTheRecordingGoesOn) {
  const BadAudioCase& c = GetParam();
  TempFolder folder;
  const std::string path = folder.file("odd.mp4");
  std::string error;
  zcd_handle* handle =
      c.sound ? open_with_sound(path, 160, 120, 10, 48000, 2, ZCD_SAMPLE_F32, error)
              : open_with_sound(path, 160, 120, 10, 0, 0, 0, error);
  ASSERT_NE(handle, nullptr) << error;
  const auto picture = test::solid_picture(160, 120, {0, 0, 0});
  const auto samples = tone(ZCD_SAMPLE_F32, 48000, 2, 440, 0, 4800);
  ASSERT_EQ(zcd_video(handle, picture.data(), 160 * 4, 0), 0);
  EXPECT_EQ(zcd_audio(handle, c.samples ? samples.data() : nullptr, c.frames), c.expected);
  // The refusal leaves the handle working.
  ASSERT_EQ(zcd_video(handle, picture.data(), 160 * 4, 1), 0);
  if (c.sound) {
    ASSERT_EQ(zcd_audio(handle, samples.data(), 4800), 0);
  }
  ASSERT_EQ(zcd_finish(handle), 0);
  zcd_close(handle);

  const auto video = test::probe(path);
  ASSERT_TRUE(video.ok);
  EXPECT_EQ(video.packets.size(), 2u);
  const auto sound = probe_sound(path);
  EXPECT_EQ(sound.ok, c.sound);
  if (c.sound) {
    EXPECT_NEAR(sound.duration, lead_in_seconds + 0.1, aac_frame_seconds);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Calls, OddAudio,
    ::testing::Values(BadAudioCase{"count_zero", true, true, 0, 0},
                      BadAudioCase{"count_zero_without_samples", true, false, 0, 0},
                      BadAudioCase{"null_samples", true, false, 4800, ZCD_E_ARGUMENT},
                      BadAudioCase{"handle_without_sound", false, true, 4800, ZCD_E_ARGUMENT}),
    [](const auto& info) { return std::string(info.param.label); });

// Grey noise, new every frame: each picture takes tens of kilobytes, so the
// file visibly grows while pictures are written.
std::vector<uint8_t> busy_picture(int width, int height, std::mt19937& random) {
  std::vector<uint8_t> pixels(std::size_t(width) * height * 4);
  for (std::size_t at = 0; at < pixels.size(); at += 4) {
    pixels[at] = pixels[at + 1] = pixels[at + 2] = uint8_t(random());
    pixels[at + 3] = 0xFF;
  }
  return pixels;
}

// The device is lost after 2 s of a 60 s recording: the muxer must not keep
// the pictures waiting for sound that never comes (the memory that holds
// them would grow for as long as the recording runs), and the file plays
// to the end.
TEST(Sound, StoppingEarlyNeitherHoldsThePicturesBackNorCutsTheFile) {
  TempFolder folder;
  const std::string path = folder.file("stopped.mp4");
  std::string error;
  constexpr int fps = 10, seconds = 60, sound_seconds = 2;
  zcd_handle* handle = open_with_sound(path, 320, 240, fps, 48000, 2, ZCD_SAMPLE_F32, error);
  ASSERT_NE(handle, nullptr) << error;
  std::mt19937 random(12);
  std::uintmax_t size_before = 0;
  for (uint64_t i = 0; i < uint64_t(fps) * seconds; ++i) {
    const auto picture = busy_picture(320, 240, random);
    ASSERT_EQ(zcd_video(handle, picture.data(), 320 * 4, i), 0) << i;
    if (i < uint64_t(fps) * sound_seconds) {
      const auto samples = tone(ZCD_SAMPLE_F32, 48000, 2, 440, i * 4800, 4800);
      ASSERT_EQ(zcd_audio(handle, samples.data(), 4800), 0);
    }
    if ((i + 1) % (2 * fps) == 0) {
      const auto second = (i + 1) / fps;
      const auto size = std::filesystem::file_size(path);
      // Past the encoder's own delay, pictures reach the file within about
      // a second, so every two seconds it has grown.
      if (second >= 6) {
        EXPECT_GT(size, size_before) << "at " << second << " s";
      }
      size_before = size;
    }
  }
  ASSERT_EQ(zcd_finish(handle), 0);
  zcd_close(handle);

  const auto video = test::probe(path);
  ASSERT_TRUE(video.ok);
  EXPECT_EQ(video.packets.size(), std::size_t(fps) * seconds);
  EXPECT_NEAR(video.duration, seconds, 0.05);
  const auto sound = probe_sound(path);
  ASSERT_TRUE(sound.ok);
  EXPECT_NEAR(sound.duration, lead_in_seconds + sound_seconds, aac_frame_seconds);
}

}  // namespace
}  // namespace zm::codec
