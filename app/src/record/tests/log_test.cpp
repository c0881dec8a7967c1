/*
 * Tests the codec log path in its parts. LogLineAssembler turns pieces of text into whole lines
 * under a byte bound, log_opening_line formats the header line, set_log_sink installs a callback
 * through the fake codec's table and passes decoded lines to a LogTarget, and
 * posix_append_log_line writes lines to disk. The sink tests drive text through FakeCodec::emit,
 * as the component's own threads would.
 */
#include "record/log.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "record/posix_log.hpp"
#include "record/tests/fake_codec.hpp"
#include "record/tests/temp_dir.hpp"

namespace zm {
namespace {

using Lines = std::vector<std::string>;

// Lines from every piece, in order. A line that spans pieces comes back only with the piece that
// holds its line feed.
Lines feed_all(LogLineAssembler& lines, const std::vector<std::string>& pieces) {
  Lines out;
  for (const std::string& piece : pieces) {
    for (std::string& line : lines.feed(piece)) out.push_back(std::move(line));
  }
  return out;
}

// Checks only each lead byte's length class and that enough continuation bytes follow, which is
// enough to catch a character split at the bound. A lead 0xC3 has (c >> 5) == 6, so two bytes.
bool valid_utf8(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > text.size()) return false;
    for (std::size_t k = 1; k < n; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += n;
  }
  return true;
}

TEST(LogLineAssembler, PiecesBecomeWholeLines) {
  // Far longer than the bound, with no line feed until a later piece.
  const std::string long_line(64 * 1024, 'x');
  const std::string cut_line(kMaxLogLineBytes, 'x');
  // Two-byte characters with the bound falling inside one of them.
  std::string accents = "a";
  while (accents.size() < kMaxLogLineBytes + 10) accents += "\xC3\xA9";
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
    Lines lines;
  };
  // "\r\r\n" loses both CRs, leaves nothing and so writes no line. In the last case the dropping
  // ends at the line feed, and "next" then starts clean.
  const Case cases[] = {
      {"a line is written only once its line feed arrives", {"a\r\nb", "c\n"}, {"a", "bc"}},
      {"empty lines and lines of CR LF only are not written", {"\n", "\r\n", "\r\r\n", "", "\n\n"}, {}},
      {"several lines in one piece", {"one\ntwo\r\nthr", "ee\n"}, {"one", "two", "three"}},
      {"every trailing CR goes, an inner one stays", {"a\rb\r\r\n"}, {"a\rb"}},
      {"text without a line feed waits", {"no end yet"}, {}},
      {"64 KiB without a line feed make one bounded line", {long_line, "\n"}, {cut_line}},
      {"the rest of an over-long line is dropped up to its line feed",
       {long_line, "still the same line", "\nnext\n"},
       {cut_line, "next"}},
  };
  for (const Case& c : cases) {
    LogLineAssembler lines;
    EXPECT_EQ(feed_all(lines, c.pieces), c.lines) << c.name;
  }

  LogLineAssembler lines;
  const Lines cut = feed_all(lines, {accents + "\n"});
  ASSERT_EQ(cut.size(), 1u);
  // The bound may land inside a two-byte character. The whole character is then left out, so the
  // line may be one byte short of the bound.
  EXPECT_LE(cut[0].size(), kMaxLogLineBytes);
  EXPECT_GE(cut[0].size(), kMaxLogLineBytes - 1);
  EXPECT_TRUE(valid_utf8(cut[0])) << "a line is never cut inside a character";
}

TEST(LogLineAssembler, ClearingForgetsTheUnfinishedLine) {
  LogLineAssembler lines;
  EXPECT_TRUE(lines.feed("left over from the last recording").empty());
  // Without this, "first" would be appended to the left-over text.
  lines.clear();
  EXPECT_EQ(lines.feed("first\n"), Lines{"first"});
}

TEST(LogOpeningLine, DateTimePathSizeAndRate) {
  struct Case {
    LocalStamp now;
    const char* path;
    std::int64_t width, height;
    std::uint32_t fps;
    const char* line;
  };
  // The second field never shows in the line (15, 999 and 0 give the same shape). A year of 987 is
  // padded to four digits, and paths go through as they are.
  const Case cases[] = {
      {{2024, 15, 6, 11, 9, 30, 15}, "C:\\Users\\me\\Desktop\\Z-001.mp4", 1920, 1080, 30,
       "==== 2024-06-11 09:30:15 C:\\Users\\me\\Desktop\\Z-001.mp4 1920x1080 30fps"},
      {{987, 999, 12, 31, 23, 59, 59}, "D:\\녹화\\Z-20241231-235959999.mp4", 480, 360, 30,
       "==== 0987-12-31 23:59:59 D:\\녹화\\Z-20241231-235959999.mp4 480x360 30fps"},
      {{2025, 0, 1, 2, 0, 0, 0}, "/tmp/a b.mp4", 2, 2, 1000, "==== 2025-01-02 00:00:00 /tmp/a b.mp4 2x2 1000fps"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(log_opening_line(c.now, c.path, c.width, c.height, c.fps), c.line);
  }
}

// The sink as the component drives it: text arrives through the callback
// the sink installed, is decoded, assembled and appended.
class LogSinkTest : public ::testing::Test {
 protected:
  // The sink is process-wide. Removing it keeps the callback from reaching this fixture's recorder
  // after the test.
  void TearDown() override { set_log_sink(codec_.api(), std::nullopt); }

  LogTarget recorder() {
    // Each appended line is prefixed with its target path, so a test checks both the file name and
    // the text.
    return LogTarget{"ffmpeg.log", [this](const std::string& path, std::string_view line) {
                       appended_.push_back(path + ": " + std::string(line));
                     }};
  }

  test::FakeCodec codec_;
  Lines appended_;
};

TEST_F(LogSinkTest, TheComponentsTextReachesTheFileAsWholeLines) {
  set_log_sink(codec_.api(), recorder());
  // The second line is split across two emits, and the first line's trailing CR LF is stripped.
  codec_.emit("[libx264] using cpu capabilities\r\n[libx264] pro");
  codec_.emit("file High\n");
  EXPECT_EQ(appended_, (Lines{"ffmpeg.log: [libx264] using cpu capabilities", "ffmpeg.log: [libx264] profile High"}));
  EXPECT_EQ(codec_.calls(), Lines{"set_log on"});
}

TEST_F(LogSinkTest, InvalidUtf8IsReplacedNotPassedOn) {
  set_log_sink(codec_.api(), recorder());
  // 0xFF is never valid, and 0xC3 is followed by a space rather than a continuation byte.
  codec_.emit("bad \xFF\xC3 byte\n");
  ASSERT_EQ(appended_.size(), 1u);
  EXPECT_TRUE(valid_utf8(appended_[0]));
  EXPECT_NE(appended_[0].find("bad \xEF\xBF\xBD"), std::string::npos) << appended_[0];
  EXPECT_NE(appended_[0].find(" byte"), std::string::npos) << appended_[0];
}

TEST_F(LogSinkTest, ReplacingTheSinkDropsTheUnfinishedLineAndNothingFollowsItsRemoval) {
  set_log_sink(codec_.api(), recorder());
  codec_.emit("half a line");
  set_log_sink(codec_.api(), recorder());
  // The half line was dropped with the old sink, so this text starts a fresh line, keeping its
  // leading space.
  codec_.emit(" of the old recording?\nnew\n");
  EXPECT_EQ(appended_, (Lines{"ffmpeg.log:  of the old recording?", "ffmpeg.log: new"}));

  set_log_sink(codec_.api(), std::nullopt);
  codec_.emit("after the end\n");
  EXPECT_EQ(appended_.size(), 2u);
  // Each set_log_sink call makes exactly one set_log call, and removing the sink turns the
  // callback off.
  EXPECT_EQ(codec_.calls(), (Lines{"set_log on", "set_log on", "set_log off"}));
}

TEST(PosixAppendLogLine, CreatesTheFolderAndEndsEveryLineWithCrLf) {
  test::TempDir dir;
  const std::string log = dir.file("new/folder/ffmpeg.log");
  posix_append_log_line(log, "first");
  posix_append_log_line(log, "second");
  // Both folder levels are created by the first append, and each line ends in CR LF.
  EXPECT_EQ(test::read_file(log), "first\r\nsecond\r\n");
}

TEST(PosixAppendLogLine, AFolderThatCannotBeMadeIsIgnored) {
  test::TempDir dir;
  test::write_file(dir.file("plain"), "a file, not a folder");
  // A plain file blocks the folder: the call returns without a report, and the file is left
  // unchanged.
  posix_append_log_line(dir.file("plain/sub/ffmpeg.log"), "lost");
  EXPECT_EQ(test::read_file(dir.file("plain")), "a file, not a folder");
}

}  // namespace
}  // namespace zm
