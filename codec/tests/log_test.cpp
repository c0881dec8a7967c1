// The log: FFmpeg's lines and the component's own reach the receiver the
// program installed, formatted as FFmpeg formats them; nothing is printed
// without a receiver; and a removed receiver is never called again, even
// while encoders log from their own threads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "video_check.hpp"
#include "zelmora_codec.h"

namespace zm::codec {
namespace {

using test::TempFolder;

std::mutex received_mutex;
std::string received;

void collect(void* unused, const char* text) {
  EXPECT_EQ(unused, nullptr);
  std::lock_guard lock(received_mutex);
  received += text;
}

std::string take_received() {
  std::lock_guard lock(received_mutex);
  return std::exchange(received, {});
}

class Log : public ::testing::Test {
 protected:
  void SetUp() override { take_received(); }
  void TearDown() override { zcd_set_log(nullptr); }
};

// A short recording: open, two pictures, finish, close.
void record(const std::string& path) {
  zcd_handle* handle = zcd_open(path.c_str(), 320, 240, 30, 0, 0, 0, -1, nullptr, 0, nullptr, 0);
  ASSERT_NE(handle, nullptr);
  const auto picture = test::solid_picture(320, 240, {1, 2, 3});
  ASSERT_EQ(zcd_video(handle, picture.data(), 320 * 4, 0), 0);
  ASSERT_EQ(zcd_video(handle, picture.data(), 320 * 4, 1), 0);
  ASSERT_EQ(zcd_finish(handle), 0);
  zcd_close(handle);
}

TEST_F(Log, TellsTheEncoderSizeAndRateAtTheStartAndTheFramesAtTheEnd) {
  TempFolder folder;
  zcd_set_log(collect);
  record(folder.file("a.mp4"));
  const std::string text = take_received();
  const auto start = text.find("ZelmoraCodec: encoder libx264, 320x240, 30 fps, crf 23\n");
  const auto end = text.find("ZelmoraCodec: 2 frames\n");
  ASSERT_NE(start, std::string::npos) << text;
  ASSERT_NE(end, std::string::npos) << text;
  EXPECT_LT(start, end);
  // x264's own lines, with FFmpeg's prefix naming where they come from.
  EXPECT_NE(text.find("[libx264 @ "), std::string::npos) << text;
}

struct SoundLineCase {
  int32_t rate, channels, format;
  const char* line;
};
void PrintTo(const SoundLineCase& c, std::ostream* os) { *os << c.line; }

class SoundLine : public Log, public ::testing::WithParamInterface<SoundLineCase> {};

// What the device gave and what was done to it, right after the encoder's
// line; a recording without sound has no such line.
TEST_P(SoundLine, NamesTheFormatOpenedAndTheConversion) {
  const SoundLineCase& c = GetParam();
  TempFolder folder;
  zcd_set_log(collect);
  zcd_handle* handle = zcd_open(folder.file("a.mp4").c_str(), 320, 240, 30, c.rate, c.channels, c.format, -1,
                                nullptr, 0, nullptr, 0);
  ASSERT_NE(handle, nullptr);
  zcd_close(handle);
  const std::string text = take_received();
  const auto encoder = text.find("ZelmoraCodec: encoder libx264");
  ASSERT_NE(encoder, std::string::npos) << text;
  if (*c.line) {
    EXPECT_GT(text.find(std::string("ZelmoraCodec: ") + c.line + "\n"), encoder) << text;
  } else {
    EXPECT_EQ(text.find("ZelmoraCodec: sound"), std::string::npos) << text;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, SoundLine,
    ::testing::Values(
        SoundLineCase{48000, 2, ZCD_SAMPLE_F32, "sound 48000 Hz stereo flt -> aac 48000 Hz stereo, 160 kb/s"},
        SoundLineCase{44100, 2, ZCD_SAMPLE_S16,
                      "sound 44100 Hz stereo s16 -> aac 48000 Hz stereo, 160 kb/s, resampled"},
        SoundLineCase{48000, 1, ZCD_SAMPLE_S32,
                      "sound 48000 Hz mono s32 -> aac 48000 Hz stereo, 160 kb/s, mono on both sides"},
        SoundLineCase{96000, 6, ZCD_SAMPLE_F32,
                      "sound 96000 Hz 5.1 flt -> aac 48000 Hz stereo, 160 kb/s, resampled, mixed down"},
        SoundLineCase{0, 0, 0, ""}));

struct LevelCase {
  const char* label;
  int level;
  bool passed_on;
};
// Cases are named by their label in test names and messages.
void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.label; }

class LogLevel : public Log, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(LogLevel, InformationAndAboveArePassedOn) {
  zcd_set_log(collect);
  av_log(nullptr, GetParam().level, "level line %d\n", 7);
  EXPECT_EQ(take_received() == "level line 7\n", GetParam().passed_on);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, LogLevel,
    ::testing::Values(LevelCase{"panic", AV_LOG_PANIC, true}, LevelCase{"error", AV_LOG_ERROR, true},
                      LevelCase{"warning", AV_LOG_WARNING, true}, LevelCase{"info", AV_LOG_INFO, true},
                      LevelCase{"verbose", AV_LOG_VERBOSE, false}, LevelCase{"debug", AV_LOG_DEBUG, false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(Log, WithoutAReceiverNothingIsPrintedOrPassedOn) {
  TempFolder folder;
  zcd_set_log(collect);
  zcd_set_log(nullptr);
  ::testing::internal::CaptureStderr();
  ::testing::internal::CaptureStdout();
  record(folder.file("quiet.mp4"));
  av_log(nullptr, AV_LOG_ERROR, "an error nobody hears\n");
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "");
  EXPECT_EQ(take_received(), "");
}

TEST_F(Log, AReceiverSeesOnlyWhatCameWhileItWasInstalled) {
  zcd_set_log(collect);
  av_log(nullptr, AV_LOG_INFO, "one\n");
  zcd_set_log(nullptr);
  av_log(nullptr, AV_LOG_INFO, "two\n");
  zcd_set_log(collect);
  av_log(nullptr, AV_LOG_INFO, "three\n");
  EXPECT_EQ(take_received(), "one\nthree\n");
}

// The race: a receiver is installed and removed again and again while an
// encoder thread records and two threads log. A call that began before the
// removal must have ended when zcd_set_log(nullptr) returns.
std::atomic<bool> removed{false};
std::atomic<int> calls{0};
std::atomic<int> late_calls{0};

void slow_receiver(void*, const char*) {
  if (removed.load()) late_calls.fetch_add(1);
  calls.fetch_add(1);
  // Long enough that a call still running at the removal is likely.
  const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(50);
  while (std::chrono::steady_clock::now() < until) {
  }
  if (removed.load()) late_calls.fetch_add(1);
}

TEST_F(Log, NoCallFollowsTheRemovalOfTheReceiver) {
  TempFolder folder;
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  threads.emplace_back([&] {
    for (int i = 0; !stop.load(); ++i) record(folder.file("race" + std::to_string(i % 2) + ".mp4"));
  });
  for (int t = 0; t < 2; ++t) {
    threads.emplace_back([&, t] {
      while (!stop.load()) av_log(nullptr, AV_LOG_INFO, "logger %d\n", t);
    });
  }
  for (int round = 0; round < 300; ++round) {
    removed.store(false);
    zcd_set_log(slow_receiver);
    std::this_thread::sleep_for(std::chrono::microseconds(200 + round % 7 * 50));
    zcd_set_log(nullptr);
    removed.store(true);
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  stop.store(true);
  for (auto& thread : threads) thread.join();
  EXPECT_GT(calls.load(), 300);
  EXPECT_EQ(late_calls.load(), 0);
}

}  // namespace
}  // namespace zm::codec
