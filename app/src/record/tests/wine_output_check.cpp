// What the recordings made under Wine hold, decoded natively with Debian's
// ffmpeg, and the animations with Debian's PIL (a Windows test cannot wait
// for a Unix program). CTest runs this after the Windows tests that leave the
// files. Without the MP4 files it is skipped; a missing animation is a
// failure, unless the Windows test that records them was not built at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "record/tests/probe.hpp"

namespace zm {
namespace {

const std::filesystem::path kArtifacts = ZM_WINE_ARTIFACTS;

struct Colour {
  int r = 0, g = 0, b = 0;
};

std::optional<Colour> parse_hex(const std::string& text) {
  if (text.size() != 6) return std::nullopt;
  const unsigned long v = std::strtoul(text.c_str(), nullptr, 16);
  return Colour{static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v & 0xFF)};
}

int distance(const Colour& a, const Colour& b) {
  return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

// Every decoded picture's centre pixel, in presentation order.
std::vector<Colour> centre_pixels(const std::filesystem::path& video, int width, int height) {
  const auto raw = test::command_output("ffmpeg -v error -i " + test::quoted(video.string()) +
                                        " -f rawvideo -pix_fmt bgra - 2>/dev/null");
  std::vector<Colour> centres;
  if (!raw) return centres;
  const std::size_t frame_bytes = static_cast<std::size_t>(width) * height * 4;
  const std::size_t centre = (static_cast<std::size_t>(height / 2) * width + width / 2) * 4;
  for (std::size_t at = 0; at + frame_bytes <= raw->size(); at += frame_bytes) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(raw->data() + at + centre);
    centres.push_back(Colour{p[2], p[1], p[0]});
  }
  return centres;
}

// The window was painted in three colours while it was recorded: the video
// shows them, in that order, and nothing else but the odd frame taken while
// the window was being painted over.
TEST(WineRecordings, TheGdiSessionShowsTheWindowsColoursInOrder) {
  const auto video = kArtifacts / "gdi_session.mp4";
  std::ifstream listed(kArtifacts / "gdi_session.colours");
  if (!std::filesystem::exists(video) || !listed) GTEST_SKIP() << "no recording from the Windows tests in " << kArtifacts;

  std::vector<Colour> expected;
  for (std::string line; std::getline(listed, line);) {
    if (auto c = parse_hex(line)) expected.push_back(*c);
  }
  ASSERT_EQ(expected.size(), 3u);

  const std::vector<Colour> centres = centre_pixels(video, 160, 120);
  ASSERT_GE(centres.size(), 10u) << "too few pictures decode";
  std::vector<std::size_t> order;  // index of the colour of each run of frames
  std::size_t strays = 0;
  for (const Colour& c : centres) {
    std::optional<std::size_t> match;
    for (std::size_t k = 0; k < expected.size(); ++k) {
      if (distance(c, expected[k]) <= 24) match = k;
    }
    if (!match) {
      ++strays;
    } else if (order.empty() || order.back() != *match) {
      order.push_back(*match);
    }
  }
  EXPECT_EQ(order, (std::vector<std::size_t>{0, 1, 2}));
  EXPECT_LE(strays, 3u) << "of " << centres.size() << " pictures";
}

// The recording Zelmora.exe made when asked twice by another program.
TEST(WineRecordings, TheProgramsRecordingDecodes) {
  const auto video = kArtifacts / "process_recording.mp4";
  if (!std::filesystem::exists(video)) GTEST_SKIP() << "no recording from the program's test in " << kArtifacts;
  EXPECT_GE(test::decoded_frames(video.string()).value_or(0), 1);
}

// Recorded with sound asked for on a machine without a sound device: a
// picture and no sound stream at all.
TEST(WineRecordings, TheSilentProcessRecordingHasNoSoundStream) {
  const auto video = kArtifacts / "process_recording_no_sound.mp4";
  if (!std::filesystem::exists(video)) GTEST_SKIP() << "no recording from the program's test in " << kArtifacts;
  EXPECT_GE(test::decoded_frames(video.string()).value_or(0), 1);
  const auto streams = test::command_output("ffprobe -v error -show_entries stream=codec_type -of csv=p=0 " +
                                            test::quoted(video.string()));
  ASSERT_TRUE(streams);
  EXPECT_EQ(streams->find("audio"), std::string::npos) << *streams;
  EXPECT_NE(streams->find("video"), std::string::npos) << *streams;
}

// ---------------------------------------------------------------- animated GIF and WebP

// What the Windows test wrote next to an animation: the rectangle's size, the
// frame rate, the time from the start to the stop and from the start to the
// moment the screen showed blue.
struct RecordingFacts {
  int width = 0, height = 0;
  unsigned fps = 0;
  long long length_ms = 0;
  long long switched_ms = 0;
};

std::optional<RecordingFacts> read_facts(const std::filesystem::path& path) {
  std::ifstream in(path);
  RecordingFacts f;
  if (!(in >> f.width >> f.height >> f.fps >> f.length_ms >> f.switched_ms)) return std::nullopt;
  return f;
}

struct ShownFrame {
  int duration_ms = 0;
  std::array<Colour, 5> points;  // the centre and the four corners
};
struct Animation {
  int width = 0, height = 0;
  int loop = -1;  // -1: no loop count in the file
  std::vector<ShownFrame> frames;
};

// The animation as a viewer shows it, frame by frame; nullopt when PIL cannot
// read it.
std::optional<Animation> read_animation(const std::filesystem::path& path) {
  const auto out = test::command_output("/usr/bin/python3 " + test::quoted(ZM_ANIMATION_READER) + " " +
                                        test::quoted(path.string()) + " 2>&1");
  if (!out) return std::nullopt;
  std::istringstream lines(*out);
  Animation a;
  std::string word;
  if (!(lines >> word) || word != "canvas" || !(lines >> a.width >> a.height >> a.loop)) return std::nullopt;
  while (lines >> word && word == "frame") {
    ShownFrame f;
    lines >> f.duration_ms;
    for (Colour& c : f.points) lines >> c.r >> c.g >> c.b;
    if (!lines) return std::nullopt;
    a.frames.push_back(f);
  }
  return a;
}

bool tool_missing(const std::string& probe) { return std::system((probe + " >/dev/null 2>&1").c_str()) != 0; }

// 'R' red, 'B' blue, '?' anything else. The whole rectangle is the test's
// window (all five points agree); lossy WebP moves flat colours by a few
// steps.
char shown(const ShownFrame& f) {
  constexpr Colour kRed{0xDC, 0x1E, 0x1E};
  constexpr Colour kBlue{0x1E, 0x3C, 0xDC};
  const auto all = [&](const Colour& want) {
    return std::all_of(f.points.begin(), f.points.end(), [&](const Colour& c) { return distance(c, want) <= 24; });
  };
  return all(kRed) ? 'R' : all(kBlue) ? 'B' : '?';
}

struct AnimationCheck {
  const char* file;
  // The program's first recording spends a moment before its first frame
  // learning how the screen can be read (under Wine desktop duplication is
  // refused, which took 0.26-0.45 s here, over a second on a loaded
  // machine); the animation starts with that frame. A later recording of the
  // same run reads its first frame at once.
  bool first_of_run;
  const char* tool_probe;  // runs the program that reads the file independently
  // That program's view of the file, and what it must say in it.
  std::string info_command;
  std::vector<std::string> (*info_says)(const RecordingFacts&);
};

// Zelmora.exe recorded the window of the Windows test while it turned from
// red to blue. Played back: the recorded size, red and then blue, each for
// as long as the screen showed it, and repeating for ever.
void check_animation(const AnimationCheck& c) {
  if (!std::filesystem::exists(std::filesystem::path(ZM_WINDOWS_BIN) / "anim_process_win_tests.exe")) {
    GTEST_SKIP() << "the Windows test that records the animations is not built";
  }
  if (tool_missing("/usr/bin/python3 -c 'import PIL'")) GTEST_SKIP() << "Debian's python3-pil is not installed";
  if (tool_missing(c.tool_probe)) GTEST_SKIP() << "missing: " << c.tool_probe;
  const auto file = kArtifacts / c.file;
  ASSERT_TRUE(std::filesystem::exists(file)) << file << " is missing: the Windows test did not record it";
  const std::optional<RecordingFacts> facts = read_facts(file.string() + ".facts");
  ASSERT_TRUE(facts) << "no facts beside " << file;

  const std::optional<Animation> a = read_animation(file);
  ASSERT_TRUE(a) << file << " does not read";
  EXPECT_EQ(a->width, facts->width);
  EXPECT_EQ(a->height, facts->height);
  EXPECT_EQ(a->loop, 0) << "repeats for ever";
  ASSERT_FALSE(a->frames.empty());

  std::string order;  // one letter per run of frames showing the same colour
  std::string all;    // one letter per frame
  int red_ms = 0, blue_ms = 0, other_ms = 0, total_ms = 0, others = 0;
  for (const ShownFrame& f : a->frames) {
    const char s = shown(f);
    all += s;
    (s == 'R' ? red_ms : s == 'B' ? blue_ms : other_ms) += f.duration_ms;
    total_ms += f.duration_ms;
    if (s == '?') {
      ++others;
    } else if (order.empty() || order.back() != s) {
      order += s;
    }
  }
  const std::string durations = "frames " + all + ", red " + std::to_string(red_ms) + " ms, blue " +
                                std::to_string(blue_ms) + " ms, other " + std::to_string(other_ms) + " ms";
  EXPECT_EQ(order, "RB") << durations;
  // A frame read while the window was being painted over shows both.
  EXPECT_LE(others, 2) << durations;
  EXPECT_LE(other_ms, 200) << durations;

  // The recording's length, as the time stamps give it, is measured between
  // the file's appearance and the stop command's answer: the recording may
  // run on to its next frame, and the stop waits its turn in the program's
  // loop. Blue was on screen from `switched` to the stop.
  const long long blue_on_screen = facts->length_ms - facts->switched_ms;
  EXPECT_NEAR(blue_ms + other_ms, blue_on_screen, 200) << durations;
  if (c.first_of_run) {
    // Red starts with the first frame; whatever came before is not shown.
    // How long that takes depends on the machine and its load (a figure, not
    // a check); it never makes the animation longer than the recording.
    const long long before_first = facts->switched_ms - red_ms;
    std::printf("the animation starts %lld ms into the recording\n", before_first);
    EXPECT_GE(before_first, -200) << durations;
    EXPECT_LE(total_ms, facts->length_ms + 200) << durations;
  } else {
    EXPECT_NEAR(red_ms, facts->switched_ms, 200) << durations;
    EXPECT_NEAR(total_ms, facts->length_ms, 200) << durations;
  }

  const auto info = test::command_output(c.info_command + " " + test::quoted(file.string()) + " 2>&1");
  ASSERT_TRUE(info);
  for (const std::string& says : c.info_says(*facts)) {
    EXPECT_TRUE(info->find(says) != std::string::npos) << "\"" << says << "\" not in\n" << *info;
  }
}

std::vector<std::string> gifsicle_says(const RecordingFacts& f) {
  return {"logical screen " + std::to_string(f.width) + "x" + std::to_string(f.height), "loop forever"};
}
std::vector<std::string> webpmux_says(const RecordingFacts& f) {
  return {"Canvas size: " + std::to_string(f.width) + " x " + std::to_string(f.height), "Loop Count : 0"};
}

TEST(WineRecordings, TheProgramsFirstGifRecordingShowsRedThenBlue) {
  check_animation({"process_recording.gif", true, "gifsicle --version", "gifsicle --info", gifsicle_says});
}
TEST(WineRecordings, TheProgramsSecondGifRecordingLastsAsLongAsItRan) {
  check_animation({"process_recording_again.gif", false, "gifsicle --version", "gifsicle --info", gifsicle_says});
}
TEST(WineRecordings, TheProgramsFirstWebPRecordingShowsRedThenBlue) {
  check_animation({"process_recording.webp", true, "webpmux -version", "webpmux -info", webpmux_says});
}
TEST(WineRecordings, TheProgramsSecondWebPRecordingLastsAsLongAsItRan) {
  check_animation({"process_recording_again.webp", false, "webpmux -version", "webpmux -info", webpmux_says});
}

}  // namespace
}  // namespace zm
