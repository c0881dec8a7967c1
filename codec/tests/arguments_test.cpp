// What the functions do with what they should not get: bad sizes, rates and
// sound, paths that cannot be written, short or missing text buffers, null
// handles; and that every error code has a text.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <ostream>
#include <set>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/error.h>
}

#include "candidates.hpp"
#include "video_check.hpp"
#include "zelmora_codec.h"

namespace zm::codec {
namespace {

using test::TempFolder;

struct OpenCase {
  const char* label;
  const char* file;  // inside the test's folder; null: a null path
  int32_t width, height, fps;
  int32_t sample_rate, channels, sample_format;
  int32_t bit_rate;
  const char* text_has;
};
// Cases are named by their label in test names and messages.
void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.label; }

class BadOpen : public ::testing::TestWithParam<OpenCase> {};

TEST_P(BadOpen, FailsWithAReasonAndLeavesNoFile) {
  const OpenCase& c = GetParam();
  TempFolder folder;
  // Both a null file and an empty one leave the path empty; the call below then passes nullptr for
  // the null_path case and "" for empty_path, and zcd_open's first check turns either into "No
  // output path was given".
  const bool given = c.file && *c.file;
  const std::string path = given ? folder.file(c.file) : std::string();
  char error[ZCD_ERROR_TEXT_SIZE];
  char name[ZCD_NAME_SIZE];
  // Both buffers start full of 'x' so that the empty name checked below proves zcd_open wrote the
  // terminator itself: it clears the name before any check, and on a failure it never fills it.
  std::memset(error, 'x', sizeof error);
  std::memset(name, 'x', sizeof name);
  zcd_handle* handle = zcd_open(c.file ? path.c_str() : nullptr, c.width, c.height, c.fps, c.sample_rate, c.channels,
                                c.sample_format, c.bit_rate, error, sizeof error, name, sizeof name);
  EXPECT_EQ(handle, nullptr);
  // Closing the null handle must be harmless, since zcd_close returns at once on null.
  zcd_close(handle);
  // Only a part of the text is compared, so the case needs just the numbers or the words that
  // locate the fault.
  EXPECT_NE(std::string(error).find(c.text_has), std::string::npos) << error;
  EXPECT_STREQ(name, "");
  // A folder given as the file stays what it was.
  if (given && std::string(c.file) != ".") {
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::u8path(path)));
  }
}

// zcd_open checks the path, then the picture, the sound and the bit rate, and stops at the first
// problem, so each case trips only its own check. For example, 641 fails because 641 % 2 != 0, and
// 16386 fails because it is above 16384. sound_without_rate (0, 2, S16) is not the all-zero "no
// sound" triple and has a known format, so it fails at "Sound of 0 Hz". A bit rate of 0 is neither
// the automatic value nor above 0. The last two cases pass every check and fail only when the
// worker opens the recording, whose text is the path, a line break and the reason.
INSTANTIATE_TEST_SUITE_P(
    Arguments, BadOpen,
    ::testing::Values(OpenCase{"odd_width", "a.mp4", 641, 480, 30, 0, 0, 0, -1, "641x480"},
                      OpenCase{"odd_height", "a.mp4", 640, 481, 30, 0, 0, 0, -1, "640x481"},
                      OpenCase{"zero_width", "a.mp4", 0, 480, 30, 0, 0, 0, -1, "0x480"},
                      OpenCase{"negative_height", "a.mp4", 640, -2, 30, 0, 0, 0, -1, "640x-2"},
                      OpenCase{"too_wide", "a.mp4", 16386, 2, 30, 0, 0, 0, -1, "16386x2"},
                      OpenCase{"fps_zero", "a.mp4", 640, 480, 0, 0, 0, 0, -1, "0 frames per second"},
                      OpenCase{"fps_negative", "a.mp4", 640, 480, -30, 0, 0, 0, -1, "-30 frames per second"},
                      OpenCase{"fps_over_1000", "a.mp4", 640, 480, 1001, 0, 0, 0, -1, "1001 frames per second"},
                      OpenCase{"unknown_sample_format", "a.mp4", 640, 480, 30, 48000, 2, 3, -1, "sample format 3"},
                      OpenCase{"negative_sample_format", "a.mp4", 640, 480, 30, 48000, 2, -1, -1, "sample format -1"},
                      OpenCase{"sound_without_rate", "a.mp4", 640, 480, 30, 0, 2, ZCD_SAMPLE_S16, -1, "0 Hz"},
                      OpenCase{"sound_without_channels", "a.mp4", 640, 480, 30, 48000, 0, ZCD_SAMPLE_F32, -1,
                               "0 channels"},
                      OpenCase{"format_without_sound", "a.mp4", 640, 480, 30, 0, 0, ZCD_SAMPLE_S32, -1, "0 Hz"},
                      OpenCase{"nine_channels", "a.mp4", 640, 480, 30, 48000, 9, ZCD_SAMPLE_F32, -1, "9 channels"},
                      OpenCase{"rate_500k", "a.mp4", 640, 480, 30, 500000, 2, ZCD_SAMPLE_F32, -1, "500000 Hz"},
                      OpenCase{"rate_below_8k", "a.mp4", 640, 480, 30, 7999, 2, ZCD_SAMPLE_S16, -1, "7999 Hz"},
                      OpenCase{"bit_rate_zero", "a.mp4", 640, 480, 30, 0, 0, 0, 0, "bit rate 0"},
                      OpenCase{"bit_rate_negative", "a.mp4", 640, 480, 30, 0, 0, 0, -2, "bit rate -2"},
                      OpenCase{"null_path", nullptr, 640, 480, 30, 0, 0, 0, -1, "path"},
                      OpenCase{"empty_path", "", 640, 480, 30, 0, 0, 0, -1, "path"},
                      OpenCase{"missing_folder", "missing/a.mp4", 640, 480, 30, 0, 0, 0, -1,
                               "/missing/a.mp4\nNo such file"},
                      OpenCase{"folder_as_target", ".", 640, 480, 30, 0, 0, 0, -1, "\nIs a directory"}),
    [](const auto& info) { return std::string(info.param.label); });

// A file that may only be read must make zcd_open fail with "path\nPermission denied", and the
// file must keep its bytes.
TEST(Open, AReadOnlyFileIsNeitherWrittenNorRemoved) {
  TempFolder folder;
  const std::string path = folder.file("locked.mp4");
  std::ofstream(path) << "someone else's";
  std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                         std::filesystem::perms::others_read);
  // The folder itself stays writable, so the refusal can only come from the file's own
  // permissions.
  std::filesystem::permissions(folder.path(), std::filesystem::perms::all);
  // Root may write anything, so the attempt runs in a child process that
  // has given up root first.
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  // The body runs in a child process, so dropping root there leaves the test runner as it was.
  // Exit code 3 means root could not be given up, 1 means a wrong result, and only 0 passes.
  EXPECT_EXIT(
      {
        if (::geteuid() == 0 && ::setresuid(65534, 65534, 65534) != 0) std::_Exit(3);
        char error[ZCD_ERROR_TEXT_SIZE] = {};
        zcd_handle* handle = zcd_open(path.c_str(), 64, 48, 30, 0, 0, 0, -1, error, sizeof error, nullptr, 0);
        const bool right = handle == nullptr && std::string(error) == path + "\nPermission denied";
        std::_Exit(right ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  // This is read back in the parent after the child has exited; the check covers both a write and
  // a removal.
  std::ifstream in(path);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "someone else's");
}

TEST(Open, AnEncoderRefusalLeavesAnExistingFileAsItWas) {
  // The encoder opens before the file: a refusal never touches the file.
  TempFolder folder;
  const std::string path = folder.file("kept.mp4");
  std::ofstream(path) << "keep me";
  // With mpeg2video as the only candidate, the open below, at 1000 frames per second, is expected
  // to be refused with a text starting "Encoder mpeg2video".
  replace_encoder_candidates(std::vector<std::string>{"mpeg2video"});
  char error[ZCD_ERROR_TEXT_SIZE] = {};
  EXPECT_EQ(zcd_open(path.c_str(), 64, 48, 1000, 0, 0, 0, -1, error, sizeof error, nullptr, 0), nullptr);
  // The usual candidate list is restored right after the call and before any check, so the checks
  // below and the later tests run with it.
  replace_encoder_candidates(std::nullopt);
  // rfind from position 0 returning 0 is a test that the text starts with this prefix.
  EXPECT_EQ(std::string(error).rfind("Encoder mpeg2video", 0), 0u) << error;
  std::ifstream in(path);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "keep me");
}

TEST(Open, ARecordingTruncatesTheFileItIsGiven) {
  // The program reserves the name by creating the file; the component
  // writes into it.
  TempFolder folder;
  const std::string path = folder.file("reserved.mp4");
  // An empty file stands in for the name the program has reserved.
  std::ofstream(path) << "";
  zcd_handle* handle = zcd_open(path.c_str(), 64, 48, 30, 0, 0, 0, -1, nullptr, 0, nullptr, 0);
  ASSERT_NE(handle, nullptr);
  const auto picture = test::solid_picture(64, 48, {9, 9, 9});
  // A stride of 64 * 4 = 256 is the smallest one video_problem lets through.
  ASSERT_EQ(zcd_video(handle, picture.data(), 64 * 4, 0), 0);
  ASSERT_EQ(zcd_finish(handle), 0);
  zcd_close(handle);
  // A single frame is expected to give exactly one packet.
  EXPECT_EQ(test::probe(path).packets.size(), 1u);
}

// ---------------------------------------------------------------- buffers

struct BufferCase {
  const char* label;
  int32_t size;
  const char* expected;  // what the buffer holds afterwards
};
// Cases are named by their label in test names and messages.
void PrintTo(const BufferCase& c, std::ostream* os) { *os << c.label; }

class ErrorBuffer : public ::testing::TestWithParam<BufferCase> {};

// The error buffer sits 8 bytes into a 32-byte block of '#', so any write before it or past its
// given size shows up as a changed guard byte.
TEST_P(ErrorBuffer, IsCutAtACharacterBoundaryAndNeverOverrun) {
  const BufferCase& c = GetParam();
  // A relative path whose first character takes three bytes ("없"): the
  // error text begins with it.
  const std::string path = "없는 폴더/a.mp4";
  std::vector<char> buffer(32, '#');
  zcd_handle* handle = zcd_open(path.c_str(), 64, 48, 30, 0, 0, 0, -1, buffer.data() + 8, c.size, nullptr, 0);
  EXPECT_EQ(handle, nullptr);
  EXPECT_STREQ(buffer.data() + 8, c.expected);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(buffer[i], '#') << "before the buffer";
  for (std::size_t i = 8 + std::size_t(c.size); i < buffer.size(); ++i) EXPECT_EQ(buffer[i], '#') << "past it";
}

// The error text starts with the path, whose first character takes 3 bytes, then 3 more bytes,
// then a space. A buffer of size n holds at most n - 1 bytes plus the terminator: sizes 1 and 3
// hold 0 and 2 bytes, which is too few for the first character, so the text is empty. Size 4 holds
// 3 bytes, the first character. Size 6 holds 5 bytes, so the second character is dropped rather
// than split. Size 7 holds 6 bytes and size 8 holds 7, which adds the space.
INSTANTIATE_TEST_SUITE_P(Sizes, ErrorBuffer,
                         ::testing::Values(BufferCase{"one", 1, ""}, BufferCase{"three", 3, ""},
                                           BufferCase{"four", 4, "없"}, BufferCase{"six", 6, "없"},
                                           BufferCase{"seven", 7, "없는"}, BufferCase{"eight", 8, "없는 "}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(Buffers, NullOrEmptyBuffersAreLeftAloneAndTheOpenStillWorks) {
  TempFolder folder;
  char guard[4] = {'#', '#', '#', '#'};
  // No error buffer on a failure: the failure is still a null handle.
  EXPECT_EQ(zcd_open(folder.file("a.mp4").c_str(), 3, 3, 30, 0, 0, 0, -1, nullptr, 512, guard, 0), nullptr);
  EXPECT_EQ(zcd_open(folder.file("a.mp4").c_str(), 3, 3, 30, 0, 0, 0, -1, guard, 0, nullptr, 64), nullptr);
  // A negative size is treated like 0: the guard stays "####".
  EXPECT_EQ(zcd_open(folder.file("a.mp4").c_str(), 3, 3, 30, 0, 0, 0, -1, guard, -5, nullptr, 64), nullptr);
  EXPECT_EQ(std::string(guard, 4), "####");
  // No name buffer on success.
  zcd_handle* handle = zcd_open(folder.file("b.mp4").c_str(), 64, 48, 30, 0, 0, 0, -1, nullptr, 0, nullptr, 0);
  EXPECT_NE(handle, nullptr);
  zcd_close(handle);
}

TEST(Buffers, ASmallNameBufferGetsTheStartOfTheName) {
  TempFolder folder;
  char name[8];
  std::memset(name, '#', sizeof name);
  // Only 4 of the 8 bytes are offered: the name's first 3 characters plus the terminator, while
  // bytes 4 to 7 keep their '#'.
  zcd_handle* handle = zcd_open(folder.file("a.mp4").c_str(), 64, 48, 30, 0, 0, 0, -1, nullptr, 0, name, 4);
  ASSERT_NE(handle, nullptr);
  zcd_close(handle);
  EXPECT_STREQ(name, "lib");
  EXPECT_EQ(std::string(name + 4, 4), "####");
}

// ---------------------------------------------------------------- pictures

struct VideoCase {
  const char* label;
  bool null_handle;
  bool null_pixels;
  int32_t stride_change;  // added to width x 4
  uint64_t index;
  int32_t result;
};
// Cases are named by their label in test names and messages.
void PrintTo(const VideoCase& c, std::ostream* os) { *os << c.label; }

class BadVideo : public ::testing::TestWithParam<VideoCase> {};

TEST_P(BadVideo, IsRefusedWithItsCodeAndTheRecordingGoesOn) {
  const VideoCase& c = GetParam();
  TempFolder folder;
  const std::string path = folder.file("v.mp4");
  zcd_handle* handle = zcd_open(path.c_str(), 64, 48, 30, 0, 0, 0, -1, nullptr, 0, nullptr, 0);
  ASSERT_NE(handle, nullptr);
  const auto picture = test::solid_picture(64, 48, {5, 6, 7}, 64 * 4 + 64);
  // stride_below_width gives 255 < 256, and stride_negative gives 256 - 260 = -4; video_problem
  // refuses both. An index of 2^63 passes video_problem, so its ZCD_E_ARGUMENT comes from the
  // recording on the worker thread.
  EXPECT_EQ(zcd_video(c.null_handle ? nullptr : handle, c.null_pixels ? nullptr : picture.data(),
                      64 * 4 + c.stride_change, c.index),
            c.result);
  // A refused picture harms nothing: the next one is taken.
  EXPECT_EQ(zcd_video(handle, picture.data(), 64 * 4, 7), 0);
  EXPECT_EQ(zcd_finish(handle), 0);
  zcd_close(handle);
  EXPECT_EQ(test::probe(path).packets.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Calls, BadVideo,
                         ::testing::Values(VideoCase{"null_handle", true, false, 0, 0, ZCD_E_NULL_HANDLE},
                                           VideoCase{"null_pixels", false, true, 0, 0, ZCD_E_ARGUMENT},
                                           VideoCase{"stride_below_width", false, false, -1, 0, ZCD_E_ARGUMENT},
                                           VideoCase{"stride_negative", false, false, -64 * 4 - 4, 0, ZCD_E_ARGUMENT},
                                           VideoCase{"index_beyond_signed", false, false, 0, uint64_t{1} << 63,
                                                     ZCD_E_ARGUMENT}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(NullHandle, EveryFunctionSaysSo) {
  const uint8_t byte = 0;
  // The pixel pointer and the stride are valid, so the null handle is the only fault; each
  // function checks the handle before anything else.
  EXPECT_EQ(zcd_video(nullptr, &byte, 4, 0), ZCD_E_NULL_HANDLE);
  EXPECT_EQ(zcd_audio(nullptr, &byte, 1), ZCD_E_NULL_HANDLE);
  EXPECT_EQ(zcd_finish(nullptr), ZCD_E_NULL_HANDLE);
  zcd_close(nullptr);
}

// zcd_check returns 1 unless installing the log callback throws.
TEST(Check, SaysUsable) { EXPECT_NE(zcd_check(), 0); }

// ---------------------------------------------------------------- error texts

TEST(Strerror, EveryOwnCodeHasATextOfItsOwn) {
  const int32_t codes[] = {ZCD_E_NULL_HANDLE, ZCD_E_ARGUMENT, ZCD_E_FRAME_ORDER, ZCD_E_FINISHED,
                           ZCD_E_NO_FRAMES,   ZCD_E_INTERNAL, ZCD_E_FAILED};
  std::set<std::string> texts;
  for (int32_t code : codes) {
    char text[ZCD_STRERROR_SIZE] = {};
    EXPECT_EQ(zcd_strerror(code, text, sizeof text), 0);
    // Every own code must have a real sentence; the shortest text, "no frames were recorded", is
    // well over 10 characters.
    EXPECT_GT(std::strlen(text), 10u) << code;
    texts.insert(text);
  }
  // The set drops duplicates, so equal sizes mean no two codes share a text.
  EXPECT_EQ(texts.size(), std::size(codes));
}

struct StrerrorCase {
  const char* label;
  int32_t code;
  const char* expected;  // null: any non-empty text
};
// Cases are named by their label in test names and messages.
void PrintTo(const StrerrorCase& c, std::ostream* os) { *os << c.label; }

class Strerror : public ::testing::TestWithParam<StrerrorCase> {};

TEST_P(Strerror, AnswersEveryCode) {
  char text[ZCD_STRERROR_SIZE];
  // The buffer is filled with '#' first, so finding a '\0' inside it proves the text was
  // terminated within the given size.
  std::memset(text, '#', sizeof text);
  EXPECT_EQ(zcd_strerror(GetParam().code, text, sizeof text), 0);
  ASSERT_NE(std::memchr(text, '\0', sizeof text), nullptr);
  if (GetParam().expected) {
    EXPECT_STREQ(text, GetParam().expected);
  } else {
    EXPECT_GT(std::strlen(text), 0u);
  }
}

// Codes other than the component's own go to FFmpeg's av_strerror. 0, a positive value, an unknown
// negative and INT32_MIN are not tied to a given text, but each must still get a non-empty one.
INSTANTIATE_TEST_SUITE_P(Codes, Strerror,
                         ::testing::Values(StrerrorCase{"disk_full", AVERROR(ENOSPC), "No space left on device"},
                                           StrerrorCase{"no_encoder", AVERROR_ENCODER_NOT_FOUND, "Encoder not found"},
                                           StrerrorCase{"success", 0, nullptr},
                                           StrerrorCase{"unknown_negative", -123456789, nullptr},
                                           StrerrorCase{"positive", 77, nullptr},
                                           StrerrorCase{"lowest", std::numeric_limits<int32_t>::min(), nullptr}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(Strerror, RefusesAMissingBufferAndCutsAShortOne) {
  char text[4];
  // A missing buffer or a size below 1 is refused before any text is looked up.
  EXPECT_EQ(zcd_strerror(ZCD_E_NO_FRAMES, nullptr, 128), ZCD_E_ARGUMENT);
  EXPECT_EQ(zcd_strerror(ZCD_E_NO_FRAMES, text, 0), ZCD_E_ARGUMENT);
  // A size of 4 leaves room for 3 characters: "no frames were recorded" is cut to "no ".
  EXPECT_EQ(zcd_strerror(ZCD_E_NO_FRAMES, text, 4), 0);
  EXPECT_STREQ(text, "no ");
}

}  // namespace
}  // namespace zm::codec
