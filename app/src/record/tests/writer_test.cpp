/*
 * Drives open_video and VideoWriter against a fake codec component and checks three things: the
 * calls the component receives, in order; the error text each failure returns; and the log file's
 * contents. A test codec_text case checks how component buffers become text. The fixture's
 * services hand back the fixture's fake codec, a fixed local time and the real log appender. Each
 * table-driven test builds its own fake codec per case, so the recorded calls of one case never
 * mix with another's.
 */
#include "record/writer.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "record/posix_log.hpp"
#include "record/tests/fake_codec.hpp"
#include "record/tests/temp_dir.hpp"

namespace zm {
namespace {

using Lines = std::vector<std::string>;

class VideoWriterTest : public ::testing::Test {
 protected:
  // With codec_there false, check_codec reports the component missing, which open_video turns into
  // the quoted file name. The fixed stamp is what the log test expects in its first line,
  // 2024-06-11 09:30:15.
  VideoServices services(bool codec_there = true) {
    VideoServices s;
    s.check_codec = [this, codec_there]() -> CodecCheck {
      if (!codec_there) return std::unexpected(CodecMissing{});
      return codec_.api();
    };
    s.local_time = [] { return LocalStamp{2024, 0, 6, 11, 9, 30, 15}; };
    s.append_log_line = posix_append_log_line;
    return s;
  }
  // Always 640x480 at 30 fps, sharing the fixture's stop flag, so tests vary only the path, the
  // log and the component's presence.
  std::expected<OpenedVideo, ErrorText> open(const std::string& path, std::optional<std::string> log = {},
                                             bool codec_there = true) {
    return open_video(path, 640, 480, 30, log, stop_, services(codec_there));
  }

  test::FakeCodec codec_;
  std::shared_ptr<std::atomic<bool>> stop_ = std::make_shared<std::atomic<bool>>(false);
};

TEST_F(VideoWriterTest, OpensWithoutSoundAndTheBareEncoderName) {
  auto opened = open("/videos/Z-001.mp4");
  ASSERT_TRUE(opened) << opened.error().raw();
  EXPECT_EQ(opened->label, "fake264");
  EXPECT_EQ(opened->writer.encoder_name(), "fake264");
  const std::vector<test::OpenCall> opens = codec_.opens();
  ASSERT_EQ(opens.size(), 1u);
  const test::OpenCall& o = opens[0];
  EXPECT_EQ(o.path, "/videos/Z-001.mp4");
  EXPECT_EQ(std::vector<int>({o.width, o.height, o.fps}), std::vector<int>({640, 480, 30}));
  // No sound request was made, so the component is opened with no audio stream: all three are
  // zero.
  EXPECT_EQ(std::vector<int>({o.sample_rate, o.channels, o.sample_format}), std::vector<int>({0, 0, 0}));
  EXPECT_EQ(o.bit_rate, ZCD_BIT_RATE_AUTO);
  EXPECT_EQ(o.error_size, 512);
  EXPECT_EQ(o.name_size, 64);
  // Logging off: the component is still told so, once, before it opens.
  EXPECT_EQ(codec_.calls(), (Lines{"set_log off", "open"}));
  EXPECT_FALSE(stop_->load());
}

TEST_F(VideoWriterTest, FailedStartsGiveTheirTextAndRaiseTheStopFlag) {
  struct Case {
    const char* name;
    std::string path;
    bool codec_there;
    std::optional<std::string> open_error;
    std::string text;
    Lines calls;
  };
  // The NUL case builds the string with an explicit length of 13 so the embedded NUL survives; it
  // sits at index 6. Its two "set_log off" calls come from the start (no log path) and from the
  // abort before any open.
  const Case cases[] = {
      {"the component is missing", "/v/Z-001.mp4", false, {}, "\"ZelmoraCodec.dll\"", {}},
      {"a NUL in the path", std::string("/v/Z-0\0" "01.mp4", 13), true, {},
       "nul byte found in provided data at position: 6", {"set_log off", "set_log off"}},
      {"no H.264 encoder", "/v/Z-001.mp4", true, "H.264: no encoder (h264_mf: not found)",
       "H.264: no encoder (h264_mf: not found)", {"set_log off", "open", "set_log off"}},
      {"the encoder refuses", "/v/Z-001.mp4", true, "libx264: width not divisible by 2",
       "libx264: width not divisible by 2", {"set_log off", "open", "set_log off"}},
  };
  for (const Case& c : cases) {
    test::FakeCodec codec;
    codec.open_error = c.open_error;
    auto stop = std::make_shared<std::atomic<bool>>(false);
    VideoServices s = services(c.codec_there);
    // Replaces the fixture's check_codec so each case records its calls on its own fake codec.
    s.check_codec = [&]() -> CodecCheck {
      if (!c.codec_there) return std::unexpected(CodecMissing{});
      return codec.api();
    };
    auto opened = open_video(c.path, 640, 480, 30, std::nullopt, stop, s);
    ASSERT_FALSE(opened) << c.name;
    EXPECT_EQ(opened.error(), ErrorText::finished(c.text)) << c.name;
    EXPECT_EQ(codec.calls(), c.calls) << c.name;
    // A missing component returns before abort_sound runs, so the stop flag is only checked when
    // the component was there.
    if (c.codec_there) {
      EXPECT_TRUE(stop->load()) << c.name;
    }
  }
}

TEST_F(VideoWriterTest, TheLogOpensWithItsLineAndTakesTheComponentsLines) {
  test::TempDir dir;
  const std::string log = dir.file("logs/ffmpeg.log");
  // As the expected file shows, each component line ends in CRLF, a line without a newline still
  // gets one, and the bare CRLF adds no line.
  codec_.log_on_open = {"[fake264] opening\n", "[fake264] rate 6 Mb/s", "\r\n"};
  auto opened = open("/v/Z-001.mp4", log);
  ASSERT_TRUE(opened);
  EXPECT_EQ(codec_.calls(), (Lines{"set_log on", "open"}));
  EXPECT_EQ(opened->writer.end(), std::nullopt);
  EXPECT_EQ(test::read_file(log),
            "==== 2024-06-11 09:30:15 /v/Z-001.mp4 640x480 30fps\r\n"
            "[fake264] opening\r\n"
            "[fake264] rate 6 Mb/s\r\n");
}

TEST_F(VideoWriterTest, AFailingCallGivesTheComponentsTextForItsCode) {
  // The fake's second video call fails with -28; the writer maps that code to the text the fake's
  // error_texts hold for it.
  codec_.video_fails_at = 2;
  codec_.video_error = -28;
  codec_.error_texts[-28] = "No space left on device";
  auto opened = open("/v/Z-001.mp4");
  ASSERT_TRUE(opened);
  const std::vector<std::uint8_t> pixels(640 * 480 * 4);
  EXPECT_EQ(opened->writer.frame(pixels, 0), std::nullopt);
  EXPECT_EQ(opened->writer.frame(pixels, 1), ErrorText::finished("No space left on device"));
}

// Finished or not, the handle is closed once and the log is switched off.
TEST_F(VideoWriterTest, EndClosesInEveryCaseAndADroppedWriterStillCloses) {
  struct Case {
    const char* name;
    std::optional<std::int32_t> finish_result;
    bool end;
    std::optional<ErrorText> error;
    Lines calls;
  };
  // After a successful or failed end the handle is gone, so a second end answers with the text for
  // ZCD_E_NULL_HANDLE; a writer dropped without end closes without finishing.
  const Case cases[] = {
      {"finished", {}, true, std::nullopt, {"set_log off", "open", "finish", "close", "set_log off"}},
      {"finishing fails", ZCD_E_NO_FRAMES, true, ErrorText::finished("no frames were recorded"),
       {"set_log off", "open", "finish", "close", "set_log off"}},
      {"dropped early", {}, false, std::nullopt, {"set_log off", "open", "close", "set_log off"}},
  };
  for (const Case& c : cases) {
    test::FakeCodec codec;
    codec.finish_result = c.finish_result;
    codec.error_texts[ZCD_E_NO_FRAMES] = "no frames were recorded";
    codec.error_texts[ZCD_E_NULL_HANDLE] = "no handle";
    VideoServices s = services();
    s.check_codec = [&]() -> CodecCheck { return codec.api(); };
    {
      auto opened = open_video("/v/Z-001.mp4", 64, 48, 30, std::nullopt, stop_, s);
      ASSERT_TRUE(opened) << c.name;
      if (c.end) {
        EXPECT_EQ(opened->writer.end(), c.error) << c.name;
        EXPECT_EQ(opened->writer.end(), ErrorText::finished("no handle")) << "nothing after the end";
      }
    }
    EXPECT_EQ(codec.calls(), c.calls) << c.name;
  }
}

TEST(CodecText, UpToTheFirstNulWithInvalidUtf8Replaced) {
  const char with_nul[8] = {'a', 'b', '\0', 'c', 'd', 'e', 'f', 'g'};
  EXPECT_EQ(codec_text(with_nul), "ab");
  const char full[4] = {'w', 'x', 'y', 'z'};
  EXPECT_EQ(codec_text(full), "wxyz") << "a text filling the buffer";
  const char bad[4] = {'\xFF', 'o', 'k', '\0'};
  // An invalid byte such as 0xFF comes back as U+FFFD (EF BF BD in UTF-8), and the rest is kept.
  EXPECT_EQ(codec_text(bad), "\xEF\xBF\xBDok");
}

}  // namespace
}  // namespace zm
