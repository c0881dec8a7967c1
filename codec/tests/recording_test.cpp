// Whole recordings through the eight functions, read back with ffprobe and
// ffmpeg: timing, colours, tags, the order of frames, finishing and closing,
// which encoder is chosen and what the user reads when none can be.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "candidates.hpp"
#include "video_check.hpp"
#include "zelmora_codec.h"

namespace zm::codec {
namespace {

using test::Bgr;
using test::TempFolder;

// Each test gets its own TempFolder; open() records every handle's error text and encoder name so
// the assertions can print them when zcd_open returns null.
class Recording : public ::testing::Test {
 protected:
  // Runs after every test, including each EncoderChoice case, so a list set there with
  // replace_encoder_candidates is replaced by std::nullopt before the next test opens a handle.
  void TearDown() override { replace_encoder_candidates(std::nullopt); }

  zcd_handle* open(const std::string& path, int width = 320, int height = 240, int fps = 30) {
    // Both buffers are refilled with zeros on every open, at exactly the sizes passed to zcd_open,
    // so anything the component leaves unwritten reads back as an empty string.
    error_.assign(ZCD_ERROR_TEXT_SIZE, '\0');
    name_.assign(ZCD_NAME_SIZE, '\0');
    // Sample rate, channels and format of 0 open the handle without sound.
    return zcd_open(path.c_str(), width, height, fps, 0, 0, 0, ZCD_BIT_RATE_AUTO, error_.data(), ZCD_ERROR_TEXT_SIZE,
                    name_.data(), ZCD_NAME_SIZE);
  }
  // c_str() stops at the first NUL, so the text ends where the component's text ended, not at the
  // buffer's size.
  std::string error() const { return error_.c_str(); }
  std::string name() const { return name_.c_str(); }

  TempFolder folder_;
  std::string error_;
  std::string name_;
};

TEST_F(Recording, IndicesWithAGapKeepTheirTimesAndTheLastFrameItsDuration) {
  const std::string path = folder_.file("gap.mp4");
  zcd_handle* handle = open(path);
  ASSERT_NE(handle, nullptr) << error();
  EXPECT_EQ(name(), "libx264");
  const auto picture = test::solid_picture(320, 240, {0xE0, 0x80, 0x20});
  std::vector<uint64_t> indices;
  // Indices 0 to 29, then 60 to 89: 60 pictures with a two-second hole between index 29 and index
  // 60.
  for (uint64_t i = 0; i < 30; ++i) indices.push_back(i);
  for (uint64_t i = 60; i < 90; ++i) indices.push_back(i);
  for (uint64_t index : indices) ASSERT_EQ(zcd_video(handle, picture.data(), 320 * 4, index), 0) << index;
  ASSERT_EQ(zcd_finish(handle), 0);
  zcd_close(handle);

  const auto video = test::probe(path);
  ASSERT_TRUE(video.ok);
  EXPECT_EQ(video.codec, "h264");
  ASSERT_EQ(video.packets.size(), 60u);
  const auto durations = test::stored_sample_durations(path, 1);
  ASSERT_EQ(durations.size(), 60u);
  for (std::size_t i = 0; i < indices.size(); ++i) {
    SCOPED_TRACE(indices[i]);
    // The presentation time comes from the index alone: index 60 lands at 60 / 30 = 2.0 s although
    // it is only the 31st picture.
    EXPECT_NEAR(video.packets[i].pts, indices[i] / 30.0, 1e-4);
    // No reordering: decoding happens in presentation order.
    EXPECT_NEAR(video.packets[i].dts, video.packets[i].pts, 1e-4);
    // A picture is kept until the next one, also where a fragment ends at
    // the gap; the last lasts one frame.
    const uint64_t next = i + 1 < indices.size() ? indices[i + 1] : indices[i] + 1;
    // Index 29 is followed by 60, so it must be stored as lasting 31 / 30 s, about 1.033 s; index
    // 89 is last and lasts 1 / 30 s.
    EXPECT_NEAR(durations[i], (next - indices[i]) / 30.0, 1e-4);
  }
  // The last index, 89, plus its one frame gives 90 / 30 = 3.0 s.
  EXPECT_NEAR(video.duration, 3.0, 1e-3);
  // Matches the dts == pts check above: no B-frames means no reordering delay.
  EXPECT_EQ(video.has_b_frames, 0);
}

TEST_F(Recording, ColoursComeBackThroughBt709InTheirOrder) {
  // Blue, green, red bytes as the screen gives them.
  const std::vector<Bgr> colours = {
      {0xE0, 0x80, 0x20}, {0x00, 0x00, 0x00}, {0xFF, 0xFF, 0xFF}, {0x00, 0x00, 0xFF},
      {0x00, 0xFF, 0x00}, {0xFF, 0x00, 0x00}, {0x40, 0xC0, 0x90}, {0x80, 0x80, 0x80},
  };
  const std::string path = folder_.file("colours.mp4");
  zcd_handle* handle = open(path);
  ASSERT_NE(handle, nullptr) << error();
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const auto picture = test::solid_picture(320, 240, colours[i]);
    ASSERT_EQ(zcd_video(handle, picture.data(), 320 * 4, i), 0);
  }
  ASSERT_EQ(zcd_finish(handle), 0);
  zcd_close(handle);

  // One colour per decoded frame, in file order, so a dropped, doubled or reordered frame fails
  // the size check or shows the wrong colour at its position.
  const auto decoded = test::decoded_colours(path, 320, 240);
  ASSERT_EQ(decoded.size(), colours.size());
  for (std::size_t i = 0; i < colours.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    // A tolerance of 4 per channel leaves room for rounding in the BGR to YUV 4:2:0 conversion and
    // back.
    EXPECT_NEAR(decoded[i].b, colours[i].b, 4);
    EXPECT_NEAR(decoded[i].g, colours[i].g, 4);
    EXPECT_NEAR(decoded[i].r, colours[i].r, 4);
  }
}

TEST_F(Recording, FileIsTaggedBt709AtVideoLevels) {
  const std::string path = folder_.file("tags.mp4");
  zcd_handle* handle = open(path, 64, 48);
  ASSERT_NE(handle, nullptr) << error();
  const auto picture = test::solid_picture(64, 48, {10, 20, 30});
  ASSERT_EQ(zcd_video(handle, picture.data(), 64 * 4, 0), 0);
  ASSERT_EQ(zcd_finish(handle), 0);
  zcd_close(handle);

  const auto video = test::probe(path);
  ASSERT_TRUE(video.ok);
  EXPECT_EQ(video.pix_fmt, "yuv420p");
  EXPECT_EQ(video.color_space, "bt709");
  EXPECT_EQ(video.color_transfer, "bt709");
  EXPECT_EQ(video.color_primaries, "bt709");
  // ffprobe reports limited (video-level) range as "tv".
  EXPECT_EQ(video.color_range, "tv");
}

TEST_F(Recording, AnIndexThatDoesNotRiseFailsWritesNothingAndTheFileStillFinishes) {
  const std::string path = folder_.file("order.mp4");
  zcd_handle* handle = open(path);
  ASSERT_NE(handle, nullptr) << error();
  const auto picture = test::solid_picture(320, 240, {1, 2, 3});
  struct Step {
    uint64_t index;
    int32_t result;
  };
  // Each index must rise above the last accepted one: a repeat of 2 and a step back to 1 are both
  // refused, and 5 is still accepted after them.
  const Step steps[] = {{0, 0}, {1, 0}, {2, 0}, {2, ZCD_E_FRAME_ORDER}, {1, ZCD_E_FRAME_ORDER}, {5, 0}};
  for (const Step& step : steps) {
    EXPECT_EQ(zcd_video(handle, picture.data(), 320 * 4, step.index), step.result) << step.index;
  }
  EXPECT_EQ(zcd_finish(handle), 0);
  zcd_close(handle);

  const auto video = test::probe(path);
  ASSERT_TRUE(video.ok);
  // Only the four accepted pictures reach the file; the refused calls leave no packet.
  ASSERT_EQ(video.packets.size(), 4u);
  const double times[] = {0, 1 / 30.0, 2 / 30.0, 5 / 30.0};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(video.packets[i].pts, times[i], 1e-4);
  // The last accepted index, 5, plus one frame gives 6 / 30 = 0.2 s.
  EXPECT_NEAR(video.duration, 6 / 30.0, 1e-3);
}

TEST_F(Recording, PaddedRowsAreRead) {
  const std::string path = folder_.file("stride.mp4");
  zcd_handle* handle = open(path, 64, 48);
  ASSERT_NE(handle, nullptr) << error();
  // 16 bytes of other colour after each row must not show.
  const auto picture = test::solid_picture(64, 48, {0x20, 0xA0, 0xE0}, 64 * 4 + 16);
  ASSERT_EQ(zcd_video(handle, picture.data(), 64 * 4 + 16, 0), 0);
  ASSERT_EQ(zcd_finish(handle), 0);
  zcd_close(handle);
  const auto decoded = test::decoded_colours(path, 64, 48);
  ASSERT_EQ(decoded.size(), 1u);
  EXPECT_NEAR(decoded[0].b, 0x20, 4);
  EXPECT_NEAR(decoded[0].g, 0xA0, 4);
  EXPECT_NEAR(decoded[0].r, 0xE0, 4);
}

TEST_F(Recording, NoFramesIsAnErrorAndLeavesNoFile) {
  const std::string path = folder_.file("empty.mp4");
  zcd_handle* handle = open(path);
  ASSERT_NE(handle, nullptr) << error();
  // zcd_open already creates the file on disk.
  EXPECT_TRUE(std::filesystem::exists(path));
  // The failed finish removes the file it created; the handle still has to be closed afterwards.
  EXPECT_EQ(zcd_finish(handle), ZCD_E_NO_FRAMES);
  EXPECT_FALSE(std::filesystem::exists(path));
  zcd_close(handle);
  char text[ZCD_STRERROR_SIZE];
  ASSERT_EQ(zcd_strerror(ZCD_E_NO_FRAMES, text, sizeof text), 0);
  EXPECT_STREQ(text, "no frames were recorded");
}

TEST_F(Recording, EverythingButCloseFailsAfterFinish) {
  const std::string path = folder_.file("after.mp4");
  zcd_handle* handle = open(path, 64, 48);
  ASSERT_NE(handle, nullptr) << error();
  const auto picture = test::solid_picture(64, 48, {1, 2, 3});
  ASSERT_EQ(zcd_video(handle, picture.data(), 64 * 4, 0), 0);
  ASSERT_EQ(zcd_finish(handle), 0);
  EXPECT_EQ(zcd_video(handle, picture.data(), 64 * 4, 1), ZCD_E_FINISHED);
  // This handle was opened without sound, yet the answer is ZCD_E_FINISHED rather than the
  // ZCD_E_ARGUMENT that OddAudio gets on such a handle, so the finished state is checked first;
  // the bytes passed are never read as sound.
  EXPECT_EQ(zcd_audio(handle, picture.data(), 16), ZCD_E_FINISHED);
  EXPECT_EQ(zcd_finish(handle), ZCD_E_FINISHED);
  zcd_close(handle);
  // The refused calls after finish added nothing: the file still holds its single picture.
  EXPECT_EQ(test::probe(path).packets.size(), 1u);
}

TEST_F(Recording, CloseWithoutFinishReleasesTheHandleAndLeavesWhatWasWritten) {
  const std::string path = folder_.file("dropped.mp4");
  zcd_handle* handle = open(path, 64, 48);
  ASSERT_NE(handle, nullptr) << error();
  const auto picture = test::solid_picture(64, 48, {1, 2, 3});
  ASSERT_EQ(zcd_video(handle, picture.data(), 64 * 4, 0), 0);
  zcd_close(handle);
  EXPECT_TRUE(std::filesystem::exists(path));
  // A null handle is accepted by zcd_close, and the test expects it to return without failing.
  zcd_close(nullptr);
}

// The program may die mid-recording (a crash, the power): what reached the
// disk before then must play, not just sit there without an index.
TEST_F(Recording, ARecordingThatWasNeverFinishedPlaysUpToItsLastFragment) {
  const std::string path = folder_.file("cut.mp4");
  // 10 fps keeps the numbers simple: 50 pictures are 5 s, and picture i belongs at i / 10 s.
  zcd_handle* handle = open(path, 160, 120, 10);
  ASSERT_NE(handle, nullptr) << error();
  const auto black = test::solid_picture(160, 120, {0, 0, 0});
  const auto white = test::solid_picture(160, 120, {0xFF, 0xFF, 0xFF});
  for (uint64_t i = 0; i < 50; ++i) {
    ASSERT_EQ(zcd_video(handle, (i % 2 ? white : black).data(), 160 * 4, i), 0);
  }
  // What is on disk now, as a dead program would leave it.
  const std::string cut = folder_.file("cut-copy.mp4");
  // The copy is taken while the handle is still open and before any finish, so it holds only what
  // had already been written.
  std::filesystem::copy_file(path, cut);
  zcd_close(handle);

  const auto video = test::probe(cut);
  ASSERT_TRUE(video.ok);
  // Fragments of at most a second, the encoder holding some pictures back:
  // all but the last few seconds are there, in their order.
  ASSERT_GE(video.packets.size(), 20u);
  const auto colours = test::decoded_colours(cut, 160, 120);
  ASSERT_EQ(colours.size(), video.packets.size());
  for (std::size_t i = 0; i < colours.size(); ++i) {
    EXPECT_NEAR(video.packets[i].pts, double(i) / 10, 1e-3) << i;
    // Odd indices were white, so their green channel is above 128 and even ones are below.
    EXPECT_EQ(colours[i].g > 128, i % 2 == 1) << i;
  }
}

TEST_F(Recording, KoreanFolderAndFileNamesAreKeptIntact) {
  const std::string folder = folder_.file("녹화 폴더");
  // u8path makes std::filesystem treat these bytes as UTF-8, the encoding the component is given
  // through path.c_str().
  std::filesystem::create_directory(std::filesystem::u8path(folder));
  const std::string path = folder + "/화면 녹화.mp4";
  zcd_handle* handle = open(path, 64, 48);
  ASSERT_NE(handle, nullptr) << error();
  const auto picture = test::solid_picture(64, 48, {1, 2, 3});
  ASSERT_EQ(zcd_video(handle, picture.data(), 64 * 4, 0), 0);
  ASSERT_EQ(zcd_finish(handle), 0);
  zcd_close(handle);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::u8path(folder))) {
    names.push_back(entry.path().filename().string());
  }
  // Exactly one entry, with the name as given, so the component neither changed the name nor left
  // another file beside it.
  EXPECT_EQ(names, std::vector<std::string>{"화면 녹화.mp4"});
  EXPECT_EQ(test::probe(path).packets.size(), 1u);
}

// Which encoder a list of candidates gives, or what the user reads: a text
// beginning with "H.264" only when none of them can run at all.
struct ChoiceCase {
  const char* label;
  std::vector<std::string> candidates;
  int fps;
  // Null marks a case where zcd_open must fail.
  const char* encoder;      // the name on success, or null
  const char* text_begins;  // the error text's beginning on failure
  const char* text_has;     // and something it must say
};
// Cases are named by their label in test names and messages.
void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.label; }

// Deriving from Recording reuses its open() and its TearDown, which resets the candidate list
// after each case.
class EncoderChoice : public Recording, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(EncoderChoice, GivesTheFirstThatCanRunOrSaysWhyNot) {
  const ChoiceCase& c = GetParam();
  replace_encoder_candidates(c.candidates);
  const std::string path = folder_.file("choice.mp4");
  zcd_handle* handle = open(path, 320, 240, c.fps);
  if (c.encoder) {
    ASSERT_NE(handle, nullptr) << error();
    EXPECT_EQ(name(), c.encoder);
    EXPECT_EQ(error(), "");
    zcd_close(handle);
    return;
  }
  EXPECT_EQ(handle, nullptr);
  EXPECT_EQ(name(), "");
  // rfind(x, 0) == 0 is true only when the text begins with x.
  EXPECT_EQ(error().rfind(c.text_begins, 0), 0u) << error();
  EXPECT_NE(error().find(c.text_has), std::string::npos) << error();
  // Only a list where no candidate can run at all may produce a text beginning with "H.264"; a
  // refusal must name the encoder first.
  if (std::string(c.text_begins) != "H.264") {
    EXPECT_NE(error().rfind("H.264", 0), 0u) << error();
  }
  // A failed open leaves no file behind.
  EXPECT_FALSE(std::filesystem::exists(path));
}

// In first_that_runs, h264_mf is skipped because it is not built in and mpeg4 runs, so it wins
// even though libx264 comes later in the list; in refusal, mpeg2video exists but rejects 1000 fps,
// and its text gives the size, the rate and FFmpeg's own reason.
INSTANTIATE_TEST_SUITE_P(
    Candidates, EncoderChoice,
    ::testing::Values(ChoiceCase{"none_at_all", {}, 30, nullptr, "H.264", "no encoder"},
                      ChoiceCase{"not_built_in", {"h264_mf"}, 30, nullptr, "H.264", "h264_mf: not built in"},
                      ChoiceCase{
                          "unknown_names", {"no_such_encoder", "h264_mf"}, 30, nullptr, "H.264", "no_such_encoder"},
                      ChoiceCase{"x264", {"libx264"}, 30, "libx264", nullptr, nullptr},
                      ChoiceCase{"first_that_runs", {"h264_mf", "mpeg4", "libx264"}, 30, "mpeg4", nullptr, nullptr},
                      // An encoder that exists but refuses: its name and FFmpeg's reason.
                      ChoiceCase{"refusal",
                                 {"mpeg2video"},
                                 1000,
                                 nullptr,
                                 "Encoder mpeg2video refused 320x240 at 1000 fps",
                                 "does not support 1000/1 fps"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace zm::codec
