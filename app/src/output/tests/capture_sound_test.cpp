#include "output/capture_sound.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "temp_folder.hpp"

namespace zm {
namespace {

std::uint32_t le(std::span<const std::uint8_t> bytes, std::size_t at, int width) {
  std::uint32_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = (value << 8) | bytes[at + i];
  return value;
}

std::string tag(std::span<const std::uint8_t> bytes, std::size_t at) {
  return std::string(bytes.begin() + at, bytes.begin() + at + 4);
}

TEST(CaptureSound, IsAnEightBitMonoPcmWaveOfTheStatedLayout) {
  const auto wave = capture_sound_wave();
  ASSERT_EQ(wave.size(), 5524u);
  EXPECT_EQ(tag(wave, 0), "RIFF");
  EXPECT_EQ(le(wave, 4, 4), 5516u);
  EXPECT_EQ(tag(wave, 8), "WAVE");
  EXPECT_EQ(tag(wave, 12), "fmt ");
  EXPECT_EQ(le(wave, 16, 4), 16u);
  EXPECT_EQ(le(wave, 20, 2), 1u);       // PCM
  EXPECT_EQ(le(wave, 22, 2), 1u);       // one channel
  EXPECT_EQ(le(wave, 24, 4), 11025u);   // samples per second
  EXPECT_EQ(le(wave, 28, 4), 11025u);   // bytes per second
  EXPECT_EQ(le(wave, 32, 2), 1u);       // block alignment
  EXPECT_EQ(le(wave, 34, 2), 8u);       // bits per sample
  EXPECT_EQ(tag(wave, 36), "data");
  EXPECT_EQ(le(wave, 40, 4), 5480u);
}

TEST(CaptureSound, IsAShortClickThatEndsAtRest) {
  const auto samples = capture_sound_wave().subspan(44);
  auto loud = [](std::uint8_t s) { return std::abs(int(s) - 128) > 8; };
  // Audible at the start, quiet well before the end, and the last samples at
  // the centre line so the end of the sound does not pop.
  const auto first_loud = std::find_if(samples.begin(), samples.end(), loud);
  const auto last_loud = std::find_if(samples.rbegin(), samples.rend(), loud);
  ASSERT_NE(first_loud, samples.end());
  EXPECT_LT(first_loud - samples.begin(), 50);
  EXPECT_LT(samples.rend() - last_loud, 2756);  // nothing loud in the second quarter second
  EXPECT_TRUE(std::all_of(samples.end() - 1000, samples.end(), [](std::uint8_t s) { return s == 128; }));
  EXPECT_GT(*std::max_element(samples.begin(), samples.end()), 128 + 64);
}

// An independent WAVE reader must accept the file as it is.
TEST(CaptureSound, PythonsWaveModuleReadsIt) {
  test::TempFolder folder;
  const std::string path = folder / "click.wav";
  const auto wave = capture_sound_wave();
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(wave.data()), std::streamsize(wave.size()));
  const std::string result = folder / "result.txt";
  const std::string command =
      "python3 -c 'import sys, wave\n"
      "w = wave.open(sys.argv[1], \"rb\")\n"
      "frames = w.readframes(w.getnframes())\n"
      "print(w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes(), len(frames), w.getcomptype())' " +
      path + " > " + result + " 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << test::read_text(result);
  EXPECT_EQ(test::read_text(result), "1 1 11025 5480 5480 NONE\n");
}

}  // namespace
}  // namespace zm
