// The animated WebP writer over the real libwebp, read back with webpmux
// (the tool the webp package ships) and the files the real POSIX opener made.
#include "record/anim/webp_writer.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <ostream>
#include <sstream>
#include <system_error>
#include <utility>
#include <string>
#include <vector>

#include "output/messages.hpp"
#include "record/anim/tests/tool_output.hpp"
#include "record/tests/temp_dir.hpp"

namespace zm {
namespace {

using test::read_file;
using test::TempDir;
using test::write_file;

// What the tool printed, or nothing when it could not run.
std::optional<std::string> run_tool(const std::string& command) { return anim_test::tool_output(command + " 2>&1"); }

bool have_webpmux() { return std::filesystem::exists("/usr/bin/webpmux"); }

struct FrameInfo {
  int width = 0, height = 0;
  std::string alpha;
  int duration = 0;
  std::string compression;
};

struct AnimationInfo {
  std::string text;  // all of it, for failure messages
  bool animated = false;
  int loop_count = -1;
  std::vector<FrameInfo> frames;
};

// `webpmux -info`: the header lines, then one row per frame.
AnimationInfo webpmux_info(const std::string& path) {
  AnimationInfo info;
  info.text = run_tool("webpmux -info '" + path + "'").value_or("");
  std::istringstream lines(info.text);
  std::string line;
  bool rows = false;
  while (std::getline(lines, line)) {
    if (line.find("Features present:") != std::string::npos) info.animated = line.find("animation") != std::string::npos;
    if (const auto at = line.find("Loop Count :"); at != std::string::npos) info.loop_count = std::stoi(line.substr(at + 12));
    if (line.starts_with("No.:")) {
      rows = true;
      continue;
    }
    if (!rows || line.find(':') == std::string::npos) continue;
    std::istringstream row(line.substr(line.find(':') + 1));
    FrameInfo frame;
    int x = 0, y = 0, size = 0;
    std::string dispose, blend;
    row >> frame.width >> frame.height >> frame.alpha >> x >> y >> frame.duration >> dispose >> blend >> size >>
        frame.compression;
    info.frames.push_back(frame);
  }
  return info;
}

// Each frame its own picture: a gradient moved by `index`, noise that lossy
// coding has to spend bytes on, and a fourth byte that is anything but opaque.
std::vector<std::uint8_t> frame_pixels(std::uint32_t width, std::uint32_t height, std::uint32_t index) {
  std::vector<std::uint8_t> pixels(std::size_t{width} * height * 4);
  std::uint32_t noise = 12345u + index * 7919u;
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      noise = noise * 1103515245u + 12345u;
      std::uint8_t* p = &pixels[(std::size_t{y} * width + x) * 4];
      p[0] = static_cast<std::uint8_t>(x * 4 + index * 40);
      p[1] = static_cast<std::uint8_t>(y * 4 + (noise >> 28));
      p[2] = static_cast<std::uint8_t>((noise >> 16) & 0xFF);
      p[3] = static_cast<std::uint8_t>(x & 1 ? 0 : 0x7F);
    }
  }
  return pixels;
}

constexpr std::uint32_t kW = 48, kH = 32;

std::unique_ptr<AnimationWriter> make_writer(const std::string& path, std::uint32_t quality,
                                             OutputFileMode mode = OutputFileMode::CreateNew) {
  auto writer = create_webp_writer(open_posix_output_file, path, kW, kH, quality, mode);
  EXPECT_TRUE(writer.has_value()) << (writer ? "" : writer.error().raw());
  return writer ? std::move(*writer) : nullptr;
}

const ErrorText kEncodeFailed = ErrorText::key(kWebpEncodeFailedKey);

struct QualityCase {
  std::uint32_t quality;
  const char* compression;
};

void PrintTo(const QualityCase& c, std::ostream* os) { *os << c.quality << " % (" << c.compression << ")"; }

class WebpQuality : public ::testing::TestWithParam<QualityCase> {};

// Every frame is coded the way the quality asks for, lasts from its time
// stamp to the next (the last to the end time), the animation repeats for
// ever and no pixel is transparent whatever the fourth byte said.
TEST_P(WebpQuality, FramesAreCodedAsAskedWithTheirDurations) {
  if (!have_webpmux()) GTEST_SKIP() << "webpmux (package webp) is not installed";
  TempDir dir;
  const std::string path = dir.file("rec.webp");
  auto writer = make_writer(path, GetParam().quality);
  ASSERT_TRUE(writer);
  const std::vector<std::uint64_t> times{0, 100, 250, 300};
  for (std::uint32_t i = 0; i < times.size(); ++i) {
    ASSERT_EQ(writer->add_frame(frame_pixels(kW, kH, i), times[i]), std::nullopt);
  }
  ASSERT_EQ(writer->finish(700), std::nullopt);

  const AnimationInfo info = webpmux_info(path);
  ASSERT_TRUE(info.animated) << info.text;
  EXPECT_EQ(info.loop_count, 0) << info.text;
  ASSERT_EQ(info.frames.size(), 4u) << info.text;
  const std::vector<int> durations{100, 150, 50, 400};
  for (std::size_t i = 0; i < info.frames.size(); ++i) {
    EXPECT_EQ(info.frames[i].compression, GetParam().compression) << "frame " << i << "\n" << info.text;
    EXPECT_EQ(info.frames[i].duration, durations[i]) << "frame " << i << "\n" << info.text;
    EXPECT_EQ(info.frames[i].alpha, "no") << "frame " << i << "\n" << info.text;
  }
}

INSTANTIATE_TEST_SUITE_P(Qualities, WebpQuality,
                         ::testing::Values(QualityCase{100, "lossless"}, QualityCase{90, "lossy"},
                                           QualityCase{60, "lossy"}),
                         [](const auto& info) { return "Quality" + std::to_string(info.param.quality); });

// The percent reaches the lossy coder: the same noisy frames cost more
// bytes at 95 % than at 60 %.
TEST(WebpWriter, HigherLossyQualityKeepsMoreDetail) {
  TempDir dir;
  std::vector<std::size_t> sizes;
  for (const std::uint32_t quality : {60u, 95u}) {
    const std::string path = dir.file("q" + std::to_string(quality) + ".webp");
    auto writer = make_writer(path, quality);
    ASSERT_TRUE(writer);
    for (std::uint32_t i = 0; i < 3; ++i) ASSERT_EQ(writer->add_frame(frame_pixels(kW, kH, i), i * 100), std::nullopt);
    ASSERT_EQ(writer->finish(300), std::nullopt);
    sizes.push_back(read_file(path).value_or("").size());
  }
  EXPECT_LT(sizes[0], sizes[1]);
}

// Time stamps that do not rise never end the recording: such a frame
// follows the one before it after 1 ms, and the end still counts.
TEST(WebpWriter, TimeStampsThatDoNotRiseGiveOneMillisecond) {
  if (!have_webpmux()) GTEST_SKIP() << "webpmux (package webp) is not installed";
  TempDir dir;
  const std::string path = dir.file("rec.webp");
  auto writer = make_writer(path, 100);
  ASSERT_TRUE(writer);
  const std::vector<std::uint64_t> times{0, 100, 100, 50};
  for (std::uint32_t i = 0; i < times.size(); ++i) {
    ASSERT_EQ(writer->add_frame(frame_pixels(kW, kH, i), times[i]), std::nullopt) << "frame " << i;
  }
  ASSERT_EQ(writer->finish(300), std::nullopt);
  const AnimationInfo info = webpmux_info(path);
  ASSERT_EQ(info.frames.size(), 4u) << info.text;
  const std::vector<int> durations{100, 1, 1, 198};
  for (std::size_t i = 0; i < durations.size(); ++i) EXPECT_EQ(info.frames[i].duration, durations[i]) << info.text;
}

// The name is taken at the start: the file exists (empty) while the
// recording runs, so nobody else can take it.
TEST(WebpWriter, ReservesItsFileAtTheStart) {
  TempDir dir;
  const std::string path = dir.file("rec.webp");
  auto writer = make_writer(path, 90);
  ASSERT_TRUE(writer);
  EXPECT_EQ(read_file(path), std::string());
  ASSERT_EQ(writer->add_frame(frame_pixels(kW, kH, 0), 0), std::nullopt);
  ASSERT_EQ(writer->finish(100), std::nullopt);
  EXPECT_GT(read_file(path).value_or("").size(), 0u);
}

// A recording without frames, or one dropped before it finished, leaves no
// file of its own behind.
TEST(WebpWriter, NothingRecordedLeavesNoFile) {
  TempDir dir;
  const std::string stopped = dir.file("stopped.webp");
  auto writer = make_writer(stopped, 90);
  ASSERT_TRUE(writer);
  EXPECT_EQ(writer->finish(0), kEncodeFailed);
  EXPECT_FALSE(std::filesystem::exists(stopped));

  const std::string dropped = dir.file("dropped.webp");
  writer = make_writer(dropped, 100);
  ASSERT_TRUE(writer);
  ASSERT_EQ(writer->add_frame(frame_pixels(kW, kH, 0), 0), std::nullopt);
  writer.reset();
  EXPECT_FALSE(std::filesystem::exists(dropped));
}

// Refused before any file exists: qualities the capture flow never offers,
// and sizes no WebP picture can have.
TEST(WebpWriter, RefusesBadSettingsBeforeMakingAFile) {
  struct Case {
    std::uint32_t width, height, quality;
  };
  TempDir dir;
  for (const Case c : {Case{kW, kH, 59}, Case{kW, kH, 101}, Case{kW, kH, 0}, Case{0, kH, 90}, Case{kW, 0, 90},
                       Case{16384, 2, 90}, Case{2, 16384, 90},
                       Case{0x7FFFFFFF, 2, 90}}) {
    const std::string path = dir.file("bad.webp");
    auto writer = create_webp_writer(open_posix_output_file, path, c.width, c.height, c.quality,
                                     OutputFileMode::CreateNew);
    ASSERT_FALSE(writer.has_value()) << c.width << "x" << c.height << " at " << c.quality;
    EXPECT_EQ(writer.error(), kEncodeFailed);
    EXPECT_FALSE(std::filesystem::exists(path));
  }
}

// The widest and the tallest picture WebP allows still record.
TEST(WebpWriter, TheLargestSidesStillRecord) {
  TempDir dir;
  for (const auto& [w, h] : {std::pair<std::uint32_t, std::uint32_t>{16383, 2}, {2, 16383}}) {
    const std::string path = dir.file(std::to_string(w) + "x" + std::to_string(h) + ".webp");
    auto writer = create_webp_writer(open_posix_output_file, path, w, h, 100, OutputFileMode::CreateNew);
    ASSERT_TRUE(writer.has_value()) << w << "x" << h;
    for (std::uint32_t i = 0; i < 2; ++i) {
      ASSERT_EQ((*writer)->add_frame(frame_pixels(w, h, i), i * 100), std::nullopt) << w << "x" << h;
    }
    EXPECT_EQ((*writer)->finish(200), std::nullopt) << w << "x" << h;
  }
}

// Another program's file under the name is never written: a new file is
// refused with the system's text, a reserved one only taken while empty.
TEST(WebpWriter, NeverWritesIntoAnotherProgramsFile) {
  TempDir dir;
  const std::string path = dir.file("theirs.webp");
  write_file(path, "not ours");
  for (const OutputFileMode mode : {OutputFileMode::CreateNew, OutputFileMode::FillReserved}) {
    auto writer = create_webp_writer(open_posix_output_file, path, kW, kH, 90, mode);
    ASSERT_FALSE(writer.has_value());
    EXPECT_FALSE(writer.error().is_key()) << writer.error().raw();
    EXPECT_EQ(read_file(path), "not ours");
  }

  const std::string reserved = dir.file("reserved.webp");
  write_file(reserved, "");
  auto writer = make_writer(reserved, 90, OutputFileMode::FillReserved);
  ASSERT_TRUE(writer);
  ASSERT_EQ(writer->add_frame(frame_pixels(kW, kH, 0), 0), std::nullopt);
  ASSERT_EQ(writer->add_frame(frame_pixels(kW, kH, 1), 100), std::nullopt);
  ASSERT_EQ(writer->finish(200), std::nullopt);
  EXPECT_EQ(read_file(reserved).value_or("").substr(0, 4), "RIFF");
}

// A frame of the wrong size is refused without harm to the recording.
TEST(WebpWriter, FrameOfTheWrongSizeIsRefused) {
  if (!have_webpmux()) GTEST_SKIP() << "webpmux (package webp) is not installed";
  TempDir dir;
  const std::string path = dir.file("rec.webp");
  auto writer = make_writer(path, 100);
  ASSERT_TRUE(writer);
  ASSERT_EQ(writer->add_frame(frame_pixels(kW, kH, 0), 0), std::nullopt);
  std::vector<std::uint8_t> short_frame = frame_pixels(kW, kH, 1);
  short_frame.pop_back();
  EXPECT_EQ(writer->add_frame(short_frame, 100), kEncodeFailed);
  EXPECT_EQ(writer->add_frame({}, 100), kEncodeFailed);
  ASSERT_EQ(writer->add_frame(frame_pixels(kW, kH, 2), 200), std::nullopt);
  ASSERT_EQ(writer->finish(300), std::nullopt);
  const AnimationInfo info = webpmux_info(path);
  ASSERT_EQ(info.frames.size(), 2u) << info.text;
  EXPECT_EQ(info.frames[0].duration, 200) << info.text;
}

// The folder went away while the frames were collected: the end reports
// the system's text instead of claiming a file that is not there.
TEST(WebpWriter, FolderGoneAtTheEndGivesTheSystemsText) {
  TempDir dir;
  const std::string folder = dir.file("sub");
  std::filesystem::create_directories(folder);
  auto writer = make_writer(folder + "/rec.webp", 90);
  ASSERT_TRUE(writer);
  ASSERT_EQ(writer->add_frame(frame_pixels(kW, kH, 0), 0), std::nullopt);
  std::filesystem::remove_all(folder);
  const std::optional<ErrorText> failure = writer->finish(100);
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(*failure, ErrorText::finished(std::system_category().message(ENOENT)));
  EXPECT_FALSE(std::filesystem::exists(folder));
}

}  // namespace
}  // namespace zm
