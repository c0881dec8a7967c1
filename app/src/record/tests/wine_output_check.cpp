// What the recordings made under Wine hold, decoded natively with Debian's
// ffmpeg (a Windows test cannot wait for a Unix program). CTest runs this
// after the Windows tests that leave the files; without them it is skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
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

}  // namespace
}  // namespace zm
