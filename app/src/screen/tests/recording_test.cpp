#include "screen/recording.hpp"

#include <gtest/gtest.h>

#include <string>

#include "output/posix_file_system.hpp"

namespace zm {
namespace {

TEST(EvenRecordingSize, HalvesRoundToTheEvenNeighbourAndNeverBelowTwo) {
  struct Case {
    std::int64_t extent;
    std::int32_t even;
  };
  const Case cases[] = {
      {481, 480}, {483, 484}, {480, 480}, {482, 482}, {1, 2},       {0, 2},          {-7, 2},
      {2, 2},     {3, 4},     {5, 4},     {1919, 1920}, {1081, 1080}, {2147483647, 2147483646},
  };
  for (const Case& c : cases) EXPECT_EQ(even_extent(c.extent), c.even) << c.extent;

  // A Region of 481 x 361 records 480 x 360 and keeps its corner.
  const Rect even = even_recording_rect(Rect{-300, 20, -300 + 481, 20 + 361});
  EXPECT_EQ(even, (Rect{-300, 20, -300 + 480, 20 + 360}));
}

TEST(RecordTimeText, WholeSecondsAsHoursMinutesSeconds) {
  struct Case {
    std::uint64_t frames;
    std::uint32_t fps;
    const char* text;
  };
  const Case cases[] = {
      {0, 30, "00:00:00"},
      {7 * 30, 30, "00:00:07"},
      {7 * 30 + 29, 30, "00:00:07"},  // whole seconds only
      {3599 * 30, 30, "00:59:59"},
      {3600 * 30, 30, "01:00:00"},
      {100ull * 3600 * 30, 30, "100:00:00"},
      {75, 15, "00:00:05"},
  };
  for (const Case& c : cases) EXPECT_EQ(record_time_text(c.frames, c.fps), c.text) << c.frames << " at " << c.fps;
}

TEST(RecordingPlan, FromThePreferences) {
  Prefs prefs;
  prefs.path = "/home/me/Desktop";
  prefs.append = FileNaming::DateTime;
  prefs.mouse_rec = false;
  prefs.anim_fps = 15;
  prefs.webp_quality = 3;
  PosixFileSystem fs;
  const Rect rect{10, 20, 490, 380};
  const LocalStamp now{2024, 4, 6, 11, 9, 30, 15};

  struct Case {
    const char* name;
    SaveTo output;
    std::uint32_t record_limit;
    bool log;
    const char* extension;
    std::uint32_t fps;
    bool limit_enabled;
    std::uint32_t limit_seconds;
  };
  const Case cases[] = {
      {"video without a limit", SaveTo::Mp4, 0, false, "mp4", 30, false, 0},
      {"video for 30 minutes, logged", SaveTo::Mp4, 30, true, "mp4", 30, true, 1800},
      {"video for 4 hours", SaveTo::Mp4, 240, false, "mp4", 30, true, 14400},
      {"a limit nobody can choose", SaveTo::Mp4, 45, false, "mp4", 30, false, 0},
      {"GIF", SaveTo::GifVideo, 240, false, "gif", 15, true, 60},
      {"WebP", SaveTo::WebPVideo, 0, true, "webp", 15, true, 60},
  };
  for (const Case& c : cases) {
    prefs.record_limit = c.record_limit;
    prefs.ffmpeg_log = c.log;
    prefs.audio = true;
    const RecordingPlan plan = recording_plan(prefs, c.output, rect, now, nullptr, fs);
    EXPECT_EQ(plan.file.folder, "/home/me/Desktop") << c.name;
    EXPECT_EQ(plan.file.naming, FileNaming::DateTime) << c.name;
    EXPECT_EQ(plan.file.extension, c.extension) << c.name;
    EXPECT_EQ(plan.file.stamp.millisecond, 4) << c.name;
    const RecordingRequest& r = plan.request;
    EXPECT_EQ(r.rect, rect) << c.name;
    EXPECT_EQ(r.fps, c.fps) << c.name;
    EXPECT_EQ(r.limit_enabled, c.limit_enabled) << c.name;
    EXPECT_EQ(r.limit_seconds, c.limit_seconds) << c.name;
    EXPECT_FALSE(r.draw_pointer) << c.name;
    if (const auto* mp4 = std::get_if<recording_format::Mp4>(&r.format)) {
      EXPECT_EQ(c.output, SaveTo::Mp4) << c.name;
      EXPECT_EQ(mp4->log_path, c.log ? std::optional<std::string>("/home/me/Desktop/ffmpeg.log") : std::nullopt)
          << c.name;
      EXPECT_TRUE(r.audio) << c.name;
    } else if (const auto* webp = std::get_if<recording_format::WebP>(&r.format)) {
      EXPECT_EQ(c.output, SaveTo::WebPVideo) << c.name;
      EXPECT_EQ(webp->quality_percent, 70u) << c.name;
      EXPECT_FALSE(r.audio) << c.name;
    } else {
      EXPECT_EQ(c.output, SaveTo::GifVideo) << c.name;
      EXPECT_FALSE(r.audio) << c.name;
    }
  }
}

TEST(RecordingMessages, WhatTheUserReads) {
  struct Case {
    const char* name;
    std::string text;
    std::string want;
  };
  const Case cases[] = {
      {"no H.264 encoder", recording_start_failure_message("en", ErrorText::finished("H.264: no encoder")),
       "No H.264 encoder was found.\n\nPlease install the Media Feature Pack."},
      {"no H.264 encoder, Korean", recording_start_failure_message("ko", ErrorText::finished("H.264 missing")),
       "H.264 인코더를 찾을 수 없습니다.\n\n미디어 기능 팩을 설치해 주십시오."},
      {"\"H.264\" later in the text is an ordinary failure",
       recording_start_failure_message("en", ErrorText::finished("h264_mf: H.264 size refused")),
       "Cannot start recording.\n\nh264_mf: H.264 size refused"},
      {"a file that cannot be made",
       recording_start_failure_message("en", ErrorText::finished("C:\\v\\Z-001.mp4\nAccess is denied.")),
       "Cannot start recording.\n\nC:\\v\\Z-001.mp4\nAccess is denied."},
      {"a full disk while recording", recording_failure_message("en", ErrorText::finished("No space left on device")),
       "Cannot continue recording.\n\nNo space left on device"},
      {"the component is missing", codec_missing_message("en", "\"ZelmoraCodec.dll\""),
       "\"ZelmoraCodec.dll\" file not found."},
      {"the component is missing, bare name", codec_missing_message("en", "ZelmoraCodec.dll"),
       "\"ZelmoraCodec.dll\" file not found."},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, c.want) << c.name;
}

TEST(RecordingState, StartAndEnd) {
  AppState state;
  begin_recording(state, RecordingSession{});
  EXPECT_TRUE(state.recording);
  EXPECT_TRUE(state.capture_busy);
  EXPECT_EQ(state.record_time_text, "00:00:00");
  state.record_time_text = "00:12:34";
  end_recording(state);
  EXPECT_FALSE(state.recording);
  EXPECT_FALSE(state.capture_busy);
  EXPECT_EQ(state.record_time_text, "00:00:00");
}

}  // namespace
}  // namespace zm
