/*
 * Tests the GIF writer from the outside. Frames go through create_gif_writer with the POSIX opener
 * in the writer's call order: create, add_frame with each frame's time, then finish with the end
 * time. The resulting file is then checked in three ways: byte for byte in the smallest cases,
 * through the support header's own parser, and, when installed, through gifsicle and PIL. Further
 * tests drive the stages directly (changed_rect, gif_delay, colour_table_size_code) and the
 * failure paths: a full disk, frames of the wrong size, oversized canvases, a name taken by
 * another file, a dropped writer and a vanished folder.
 */
#include "record/anim/gif_writer.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <system_error>
#include <tuple>
#include <vector>

#include "record/anim/gif_frame.hpp"
#include "record/anim/tests/gif_test_support.hpp"

namespace zm {
namespace {

using gif_test::Bgra;
using gif_test::read_bytes;
using gif_test::ScratchFolder;

// A frame of the recording and the time it is shown from.
struct Shown {
  Bgra picture;
  std::uint64_t time_ms;
};

// Uses EXPECT rather than ASSERT because gtest's ASSERT only works in functions returning void; a
// failed creation yields nullptr, which callers then check with ASSERT_TRUE.
std::unique_ptr<AnimationWriter> new_writer(const std::string& path, std::uint32_t width, std::uint32_t height,
                                            OutputFileMode mode = OutputFileMode::CreateNew) {
  // The default CreateNew mode means the path must not exist yet, so each caller passes a fresh
  // name inside its scratch folder.
  auto writer = create_gif_writer(open_posix_output_file, path, width, height, mode);
  // The ternary reads error() only when creation failed, since a successful expected holds no
  // error.
  EXPECT_TRUE(writer) << (writer ? "" : writer.error().raw());
  return writer ? std::move(*writer) : nullptr;
}

// Records `frames` as the encoder thread would and returns the file.
std::vector<std::uint8_t> record(const std::string& path, std::uint32_t width, std::uint32_t height,
                                 const std::vector<Shown>& frames, std::uint64_t end_ms) {
  auto writer = new_writer(path, width, height);
  // The failed creation is already recorded by new_writer; an empty vector lets the caller's byte
  // comparisons fail instead of crashing.
  if (!writer) return {};
  for (const Shown& f : frames) {
    // gtest evaluates the text after << only when the expectation fails, so error is dereferenced
    // only when it holds a value.
    const auto error = writer->add_frame(f.picture.bytes, f.time_ms);
    EXPECT_FALSE(error) << error->raw();
  }
  // The end time gives the last waiting frame its delay; without finish the file has no trailer.
  const auto error = writer->finish(end_ms);
  EXPECT_FALSE(error) << error->raw();
  return read_bytes(path);
}

// The fixed start of every file. The 13-byte header holds "GIF89a", then width and height as
// little-endian 16-bit values whose high bytes are zero here, so only sides below 256 fit. Packed
// byte 0x80 declares a global table with size code 0, meaning 2 entries, written as 6 zero bytes.
// The NETSCAPE2.0 loop extension follows.
std::vector<std::uint8_t> file_start(std::uint8_t width, std::uint8_t height) {
  std::vector<std::uint8_t> b = {'G', 'I', 'F', '8', '9', 'a', width, 0, height, 0, 0x80, 0, 0, 0, 0, 0, 0, 0, 0};
  // Application extension 0x21 0xFF, an 11-byte identifier, then a 3-byte sub-block starting with
  // 1; the loop count and the block terminator follow.
  const std::string loop = "\x21\xFF\x0BNETSCAPE2.0\x03\x01";
  b.insert(b.end(), loop.begin(), loop.end());
  // Loop count 0, which readers take as repeating forever, then the terminator. Together with the
  // 16 bytes above, the start is 19 + 19 = 38 bytes.
  b.insert(b.end(), {0x00, 0x00, 0x00});
  return b;
}

TEST(GifWriterBytes, RecordingWithoutFramesIsHeaderTableLoopAndTrailer) {
  ScratchFolder scratch;
  const auto file = record(scratch / "empty.gif", 2, 2, {}, 0);
  auto expected = file_start(2, 2);
  expected.push_back(0x3B);
  // 38 bytes of start plus the 0x3B trailer make 39, the size every frameless recording has in the
  // tests below.
  EXPECT_EQ(file.size(), 39u);
  EXPECT_EQ(file, expected);
}

// The whole encoding of one frame. Pixels are a b / b a, so with the table sorted by red (10
// before 40) the indices read 0 1 1 0.
TEST(GifWriterBytes, OneTwoByTwoFrame) {
  ScratchFolder scratch;
  const Rgb a{10, 20, 30};
  const Rgb b{40, 50, 60};
  Bgra frame(2, 2, a);
  frame.set(1, 0, b);
  frame.set(0, 1, b);
  // The frame is shown from 0 ms until the end at 100 ms, which gives a delay of 10 hundredths.
  const auto file = record(scratch / "one.gif", 2, 2, {{frame, 0}}, 100);

  auto expected = file_start(2, 2);
  const std::vector<std::uint8_t> image = {
      0x21, 0xF9, 0x04, 0x04, 10, 0, 0, 0,   // drawn over what was there, 10 hundredths
      0x2C, 0, 0, 0, 0, 2, 0, 2, 0, 0x80,    // at 0,0, 2x2, a local table of 2
      10, 20, 30, 40, 50, 60,                // the two colours, by red
      0x02, 0x03, 0x44, 0x02, 0x05, 0x00,    // LZW: indices 0 1 1 0
      0x3B};
  expected.insert(expected.end(), image.begin(), image.end());
  EXPECT_EQ(file, expected);
}

// ---- Reading the files back ----

struct ExpectedImage {
  // The image's position and size on the canvas.
  PixelRect rect;
  // Entries in the local table, fillers included (2, 4 or 256 in these cases).
  std::size_t table_entries;
  // In hundredths of a second, as stored in the graphic control extension.
  std::uint16_t delay;
};

std::string describe(const PixelRect& r) {
  std::ostringstream s;
  s << r.width << "x" << r.height << " at " << r.left << "," << r.top;
  return s.str();
}

// gifsicle --info: each image's size, position, local table size and delay.
std::vector<ExpectedImage> gifsicle_images(const std::string& path) {
  // stderr is merged in, so a warning from gifsicle arrives as a line starting "gifsicle:" and
  // fails the check below.
  const std::string info = gif_test::run_output(std::string(gif_test::kGifsicle) + " --info '" + path + "' 2>&1");
  std::vector<ExpectedImage> images;
  std::istringstream lines(info);
  std::string line;
  while (std::getline(lines, line)) {
    EXPECT_EQ(line.rfind("gifsicle:", 0), std::string::npos) << "gifsicle complains: " << line;
    unsigned w = 0, h = 0, x = 0, y = 0, n = 0, seconds = 0, hundredths = 0;
    // The second pattern matches an image line that gives no position; x and y then stay 0.
    if (std::sscanf(line.c_str(), "  + image #%*u %ux%u at %u,%u", &w, &h, &x, &y) == 4 ||
        std::sscanf(line.c_str(), "  + image #%*u %ux%u", &w, &h) == 2) {
      images.push_back({PixelRect{x, y, w, h}, 0, 0});
    } else if (!images.empty() && std::sscanf(line.c_str(), "    local color table [%u]", &n) == 1) {
      images.back().table_entries = n;
    } else if (const auto at = line.find("delay ");
               !images.empty() && at != std::string::npos &&
               std::sscanf(line.c_str() + at, "delay %u.%2us", &seconds, &hundredths) == 2) {
      images.back().delay = static_cast<std::uint16_t>(seconds * 100 + hundredths);
      // Drawn over what was there and left in place (disposal method 1).
      EXPECT_NE(line.find("disposal asis"), std::string::npos) << line;
    }
  }
  return images;
}

void expect_images(const std::string& name, const std::string& path, const std::vector<ExpectedImage>& expected,
                   const ScratchFolder& scratch) {
  const auto bytes = read_bytes(path);
  const auto parsed = gif_test::parse_gif(bytes);
  // A parse failure stops this case; the frame checks below index into parsed frames.
  ASSERT_TRUE(parsed) << name << ": the file does not parse";
  ASSERT_EQ(parsed->frames.size(), expected.size()) << name;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const auto& f = parsed->frames[i];
    EXPECT_EQ(f.rect, expected[i].rect) << name << " image " << i << ": " << describe(f.rect);
    EXPECT_EQ(f.table.size(), expected[i].table_entries) << name << " image " << i;
    EXPECT_EQ(f.delay, expected[i].delay) << name << " image " << i;
    // 0x04 is disposal method 1 with no transparent index, the same packed byte the byte-exact
    // test expects.
    EXPECT_EQ(f.control_packed, 0x04) << name << " image " << i;
  }

  if (gif_test::have_program(gif_test::kGifsicle)) {
    const auto seen = gifsicle_images(path);
    ASSERT_EQ(seen.size(), expected.size()) << name << " (gifsicle)";
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(seen[i].rect, expected[i].rect) << name << " image " << i << " (gifsicle)";
      EXPECT_EQ(seen[i].table_entries, expected[i].table_entries) << name << " image " << i << " (gifsicle)";
      EXPECT_EQ(seen[i].delay, expected[i].delay) << name << " image " << i << " (gifsicle)";
    }
  } else {
    // A missing tool counts as a failure, not a skip, so an unequipped machine cannot pass these
    // cases silently.
    ADD_FAILURE() << "Debian's gifsicle is not installed: apt-get install gifsicle";
  }
  if (gif_test::have_pil()) {
    const auto frames = gif_test::read_with_pil(path, scratch);
    ASSERT_EQ(frames.size(), expected.size()) << name << " (PIL)";
    for (std::size_t i = 0; i < expected.size(); ++i) {
      // PIL reports durations in milliseconds: a delay of 7 hundredths must read as 70.
      EXPECT_EQ(frames[i].duration_ms, expected[i].delay * 10) << name << " image " << i << " (PIL)";
    }
  } else {
    ADD_FAILURE() << "Debian's python3-pil is not installed (/usr/bin/python3)";
  }
}

// A picture that differs from its neighbours in the sequence: a block that
// moves one step per frame.
Bgra scene(int step) {
  // Three colours in all, so a whole-frame image needs a 4-entry table. Between step s and s + 1
  // the red block leaves column 4 + s and reaches column 7 + s, so the change is PixelRect{4 + s,
  // 12, 4, 3}.
  Bgra picture(32, 24, Rgb{240, 240, 240});
  picture.fill(2, 2, 10, 6, Rgb{0, 90, 200});
  picture.fill(static_cast<std::uint32_t>(4 + step), 12, 3, 3, Rgb{200, 30, 30});
  return picture;
}

TEST(GifWriterTimeline, ImagesAndDelaysAsToolsReadThem) {
  struct Case {
    std::string name;
    std::vector<Shown> frames;
    std::uint64_t end_ms;
    std::vector<ExpectedImage> expected;
  };
  const PixelRect whole{0, 0, 32, 24};
  const PixelRect moved{4, 12, 4, 3};  // the block one step on: old and new place
  // Truncated milliseconds: at 15 fps, frames 1, 2 and 3 fall at 66, 133 and 200 ms.
  auto at_fps = [](int index, int fps) { return static_cast<std::uint64_t>(index) * 1000 / fps; };
  std::vector<Case> cases;
  {
    // Thirty identical frames collapse into one image that lasts 3000 ms, a delay of 300.
    Case c{"3 s unchanged at 10 fps", {}, at_fps(30, 10), {{whole, 4, 300}}};
    for (int i = 0; i < 30; ++i) c.frames.push_back({scene(0), at_fps(i, 10)});
    cases.push_back(c);
  }
  // Each time is rounded to hundredths before subtracting: 66 gives 7, 133 gives 13 and 200 gives
  // 20. The delays are therefore 7, 6 and 7, adding up to exactly 200 ms. The moved rectangles
  // hold grey and red only, so they get 2-entry tables.
  cases.push_back({"15 fps, changes at 0, 66 and 133 ms",
                   {{scene(0), at_fps(0, 15)}, {scene(1), at_fps(1, 15)}, {scene(2), at_fps(2, 15)}},
                   at_fps(3, 15),
                   {{whole, 4, 7}, {moved, 2, 6}, {PixelRect{5, 12, 4, 3}, 2, 7}}});
  {
    Bgra changed = scene(0);
    changed.set(5, 3, Rgb{1, 2, 3});
    cases.push_back(
        {"one changed pixel", {{scene(0), 0}, {changed, 100}}, 200, {{whole, 4, 10}, {PixelRect{5, 3, 1, 1}, 2, 10}}});
  }
  {
    Case c{"a dropped frame's gap lengthens the delay", {}, at_fps(6, 10), {}};
    // Frame 4 is missing, so the frame at 300 ms lasts until 500 ms (delay 20). Frame 5 then
    // covers the red block's move from column 7 to column 9, columns 7 to 11.
    for (int i : {0, 1, 2, 3, 5}) c.frames.push_back({scene(i), at_fps(i, 10)});
    c.expected = {{whole, 4, 10},
                  {moved, 2, 10},
                  {PixelRect{5, 12, 4, 3}, 2, 10},
                  {PixelRect{6, 12, 4, 3}, 2, 20},
                  {PixelRect{7, 12, 5, 3}, 2, 10}};
    cases.push_back(c);
  }
  // Times that fall or repeat, and an end before them, still give each image the minimum delay of
  // 1.
  cases.push_back({"time stamps that do not rise",
                   {{scene(0), 500}, {scene(1), 400}, {scene(2), 400}},
                   300,
                   {{whole, 4, 1}, {moved, 2, 1}, {PixelRect{5, 12, 4, 3}, 2, 1}}});
  {
    Bgra fourth = scene(0);
    fourth.set(3, 3, Rgb{0, 90, 200}, 0x55);
    // A change only in fourth bytes makes no image, so the first image lasts the whole 250 ms.
    cases.push_back({"only the fourth byte changed", {{scene(0), 0}, {fourth, 100}}, 250, {{whole, 4, 25}}});
  }
  {
    // The ignored change is not remembered either: the next real change is
    // measured against the frame before it, fourth bytes included.
    Bgra fourth = scene(0);
    fourth.set(3, 3, Rgb{0, 90, 200}, 0x55);
    Bgra then = fourth;
    then.set(20, 20, Rgb{1, 1, 1});
    // Against scene(0), the fourth byte in row 3 stretches the rows from 3 to 20, while only the
    // colour at column 20 sets the columns. The first image lasts from 0 to 200 ms, since the
    // frame at 100 added nothing.
    cases.push_back({"a fourth-byte change, then a colour change",
                     {{scene(0), 0}, {fourth, 100}, {then, 200}},
                     300,
                     {{whole, 4, 20}, {PixelRect{20, 3, 1, 18}, 2, 10}}});
  }
  // 700000 ms is 70000 hundredths, capped at 65535, the largest value the 16-bit field holds.
  cases.push_back({"the longest delay", {{scene(0), 0}}, 700000, {{whole, 4, 65535}}});

  for (const Case& c : cases) {
    ScratchFolder scratch;
    const std::string path = scratch / "timeline.gif";
    record(path, 32, 24, c.frames, c.end_ms);
    expect_images(c.name, path, c.expected, scratch);
  }
}

// 200 colours keep exactly those colours, sorted; 300 are learnt by
// NeuQuant into 256. Both tables have 256 entries.
TEST(GifWriterColours, ExactUpTo256ColoursAndNeuQuantAbove) {
  // The frame has 300 pixels taking palette[i % colours]: with 256 colours, the first 44 appear
  // twice. With 300, each appears once and no exact table fits.
  for (const std::size_t colours : {std::size_t{200}, std::size_t{256}, std::size_t{300}}) {
    ScratchFolder scratch;
    const auto palette = gif_test::distinct_colours(colours, 3);
    Bgra frame(20, 15);
    for (std::uint32_t i = 0; i < 300; ++i) frame.set(i % 20, i / 20, palette[i % colours]);
    const std::string path = scratch / "colours.gif";
    record(path, 20, 15, {{frame, 0}}, 100);
    const std::string name = std::to_string(colours) + " colours";
    expect_images(name, path, {{PixelRect{0, 0, 20, 15}, 256, 10}}, scratch);

    const auto parsed = gif_test::parse_gif(read_bytes(path));
    ASSERT_TRUE(parsed);
    const auto& table = parsed->frames[0].table;
    if (colours <= 256) {
      auto sorted = palette;
      std::sort(sorted.begin(), sorted.end(),
                [](const Rgb& x, const Rgb& y) { return std::tie(x.r, x.g, x.b) < std::tie(y.r, y.g, y.b); });
      EXPECT_TRUE(std::equal(sorted.begin(), sorted.end(), table.begin())) << name;
      // With 200 colours the 56 entries after them are black fillers that fill the table to 256.
      for (std::size_t i = colours; i < 256; ++i) EXPECT_EQ(table[i], Rgb{}) << name << ": filler " << i;
      if (gif_test::have_pil()) {
        const auto frames = gif_test::read_with_pil(path, scratch);
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_TRUE(frames[0].rgb == frame.rgb()) << name << ": PIL's pixels differ from the source";
      }
    } else {
      // Every pixel drawn close to its own colour.
      double error = 0;
      const auto& indices = parsed->frames[0].indices;
      for (std::uint32_t i = 0; i < 300; ++i) {
        const Rgb got = table[indices[i]];
        const Rgb want = frame.at(i % 20, i / 20);
        error += std::abs(got.r - want.r) + std::abs(got.g - want.g) + std::abs(got.b - want.b);
      }
      // The mean absolute error over 900 channel values (300 pixels times 3 channels) must stay
      // under 30.
      EXPECT_LT(error / 900.0, 30.0) << name;
      // And the table is the one NeuQuant learns from the frame.
      const auto rgba = copy_rect_rgba(frame.bytes, 20, PixelRect{0, 0, 20, 15});
      // This relies on NeuQuant returning the same table for the same pixels and sample factor as
      // the writer used.
      const NeuQuant learnt(rgba, kGifSampleFactor);
      EXPECT_TRUE(std::equal(learnt.palette().begin(), learnt.palette().end(), table.begin())) << name;
    }
  }
}

// A screencast: a window with text being typed, a caret that blinks, a
// pointer that moves, pauses. Never more than 256 colours in a frame, so
// every frame PIL composes is the recorded frame exactly.
TEST(GifWriterExactness, ScreencastFramesComposeBackExactly) {
  ScratchFolder scratch;
  const std::uint32_t w = 160, h = 120;
  std::vector<Shown> shown;
  std::vector<Bgra> distinct;  // the frames that changed, in order
  Bgra screen(w, h, Rgb{0, 120, 215});
  // y / 2 over 120 rows gives 60 greens. Together with the window's white, the title bar, 64
  // letter greys and black, a frame has at most 127 colours, so every frame's table is exact.
  for (std::uint32_t y = 0; y < h; ++y)  // a wallpaper of 60 blues
    for (std::uint32_t x = 0; x < w; ++x) screen.set(x, y, Rgb{0, static_cast<std::uint8_t>(100 + y / 2), 215});
  screen.fill(20, 15, 120, 90, Rgb{255, 255, 255});
  screen.fill(20, 15, 120, 10, Rgb{32, 32, 48});
  std::mt19937 random(5);
  for (int i = 0; i < 40; ++i) {
    Bgra next = screen;
    if (i % 4 != 3) {  // a letter typed, in one of a few greys
      const std::uint32_t x = 24 + static_cast<std::uint32_t>(i % 20) * 5;
      const std::uint32_t y = 30 + static_cast<std::uint32_t>(i / 20) * 12;
      for (int p = 0; p < 12; ++p) {
        next.set(x + random() % 4, y + random() % 8,
                 Rgb{static_cast<std::uint8_t>(random() % 8 * 16), static_cast<std::uint8_t>(random() % 8 * 16), 64});
      }
    }
    screen = next;
    Bgra with_pointer = screen;
    if (i % 5 != 4)
      with_pointer.fill(static_cast<std::uint32_t>(100 + i), static_cast<std::uint32_t>(90 - i), 2, 4, Rgb{0, 0, 0});
    // The caret appears on even frames only, so consecutive frames always differ.
    if (i % 2 == 0) with_pointer.fill(23, 90, 1, 8, Rgb{0, 0, 0});  // the caret
    // Only frames that differ from the last kept one become images, matching how the writer
    // collapses unchanged frames.
    if (distinct.empty() || with_pointer.bytes != distinct.back().bytes) distinct.push_back(with_pointer);
    shown.push_back({with_pointer, static_cast<std::uint64_t>(i) * 1000 / 15});
  }
  const std::string path = scratch / "screencast.gif";
  const auto file = record(path, w, h, shown, 40 * 1000 / 15);
  // More than the 39 bytes of a frameless file, so at least one image was written.
  ASSERT_GT(file.size(), 39u);
  if (!gif_test::have_pil()) GTEST_SKIP() << "Debian's python3-pil is not installed (/usr/bin/python3)";
  const auto frames = gif_test::read_with_pil(path, scratch);
  ASSERT_EQ(frames.size(), distinct.size());
  for (std::size_t i = 0; i < frames.size(); ++i) {
    ASSERT_TRUE(frames[i].rgb == distinct[i].rgb()) << "frame " << i;
  }
}

// ---- The stages ----

TEST(GifStages, ChangedRectCoversRowsByAllBytesAndColumnsByColour) {
  struct Change {
    std::uint32_t x, y;
    Rgb colour;
    std::uint8_t fourth;
  };
  struct Case {
    const char* name;
    std::vector<Change> changes;
    std::optional<PixelRect> expected;
  };
  const Rgb base{9, 9, 9};
  // The canvas is 10 x 8 in colour {9, 9, 9}. Any changed byte, fourth bytes included, widens the
  // rows, but only colour changes widen the columns; a change with no colour change at all yields
  // no rectangle.
  const Case cases[] = {
      {"nothing", {}, std::nullopt},
      {"only fourth bytes", {{3, 2, base, 1}, {7, 6, base, 200}}, std::nullopt},
      {"one pixel", {{3, 2, Rgb{1, 9, 9}, 0}}, PixelRect{3, 2, 1, 1}},
      {"each channel counts", {{0, 0, Rgb{9, 9, 8}, 0}, {9, 7, Rgb{9, 8, 9}, 0}}, PixelRect{0, 0, 10, 8}},
      {"corners", {{9, 0, Rgb{0, 0, 0}, 0}, {0, 7, Rgb{0, 0, 0}, 0}}, PixelRect{0, 0, 10, 8}},
      // A row whose only change is a fourth byte still stretches the rows.
      {"fourth byte in one row, colour in another", {{8, 1, base, 7}, {4, 5, Rgb{1, 1, 1}, 0}}, PixelRect{4, 1, 1, 5}},
      {"the last column", {{9, 4, Rgb{0, 0, 0}, 0}}, PixelRect{9, 4, 1, 1}},
  };
  Bgra previous(10, 8, base);
  for (const Case& c : cases) {
    Bgra frame = previous;
    for (const Change& change : c.changes) frame.set(change.x, change.y, change.colour, change.fourth);
    EXPECT_EQ(changed_rect(previous.bytes, frame.bytes, 10, 8), c.expected) << c.name;
  }
  // With no previous frame, the whole canvas counts as changed.
  EXPECT_EQ(changed_rect({}, previous.bytes, 10, 8), (PixelRect{0, 0, 10, 8})) << "no previous frame";
}

TEST(GifStages, DelayRoundsEachTimeToHundredthsAndStaysInRange) {
  struct Case {
    std::uint64_t from, to;
    std::uint16_t expected;
  };
  // Rounding is half up on each time before subtracting. For example, 15 gives 2 and 24 gives 2, a
  // difference of 0 raised to the minimum of 1; 14 gives 1 and 25 gives 3, a delay of 2. The last
  // two rows show that times near the top of uint64 neither overflow nor go below 1.
  const Case cases[] = {
      {0, 66, 7},
      {66, 133, 6},
      {133, 200, 7},
      {0, 100, 10},
      {0, 3000, 300},
      {4, 5, 1},
      {0, 4, 1},
      {0, 0, 1},
      {500, 400, 1},
      {14, 15, 1},
      {15, 24, 1},
      {15, 25, 1},
      {14, 25, 2},
      {0, 655350, 65535},
      {0, 655355, 65535},
      {0, 10000000, 65535},
      {UINT64_MAX - 20, UINT64_MAX, 2},
      {UINT64_MAX, 0, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(gif_delay(c.from, c.to), c.expected) << c.from << " -> " << c.to;
}

TEST(GifStages, ColourTableSizeCode) {
  // The code n is the smallest with 2 << n at least the colour count: 3 and 4 need 4 entries (code
  // 1), and 129 up to 256 need 256 entries (code 7).
  const std::pair<std::size_t, int> cases[] = {{1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 2}, {128, 6}, {129, 7}, {256, 7}};
  for (const auto& [colours, code] : cases) EXPECT_EQ(colour_table_size_code(colours), code) << colours;
}

// ---- Failures ----

std::string system_text(int error) { return std::system_category().message(error); }

TEST(GifWriterFailures, FullDiskIsReportedWhenTheBytesGoOut) {
  struct stat info {};
  if (::stat("/dev/full", &info) != 0) GTEST_SKIP() << "no /dev/full here";
  struct Case {
    const char* name;
    std::uint32_t side;
    bool second_frame_fails;  // its predecessor's bytes fill the buffer
  };
  // Small frames stay in the writer's buffer until finish. Each 96 x 96 noise frame produces
  // enough bytes that writing the first one, once the second gives it a delay, already reaches
  // /dev/full.
  const Case cases[] = {{"small frames: only finish writes", 8, false}, {"noise frames", 96, true}};
  for (const Case& c : cases) {
    // open_raw ignores the mode and skips the empty-file check, because /dev/full is not an empty
    // regular file.
    auto writer = create_gif_writer(gif_test::open_raw, "/dev/full", c.side, c.side, OutputFileMode::FillReserved);
    ASSERT_TRUE(writer) << c.name;
    std::mt19937 random(3);
    auto frame = [&] {
      Bgra picture(c.side, c.side);
      for (auto& byte : picture.bytes) byte = static_cast<std::uint8_t>(random());
      return picture;
    };
    // The first frame's delay is known only once a second frame arrives, so nothing is written
    // yet.
    EXPECT_FALSE((*writer)->add_frame(frame().bytes, 0)) << c.name << ": the first frame only waits";
    const auto second = (*writer)->add_frame(frame().bytes, 100);
    if (c.second_frame_fails) {
      ASSERT_TRUE(second) << c.name;
      EXPECT_EQ(second->raw(), system_text(ENOSPC)) << c.name;
      EXPECT_EQ(second->raw(), "No space left on device");
    } else {
      EXPECT_FALSE(second) << c.name;
    }
    const auto finish = (*writer)->finish(200);
    ASSERT_TRUE(finish) << c.name;
    // finish writes the rest and the trailer, so it reports the full disk in both cases.
    EXPECT_EQ(finish->raw(), "No space left on device") << c.name;
  }
}

TEST(GifWriterFailures, FrameOfTheWrongSizeIsRefusedAndChangesNothing) {
  // A 4 x 4 frame needs exactly 64 bytes; the cases are empty, one short, one pixel too many, and
  // three bytes per pixel.
  for (const std::size_t bytes :
       {std::size_t{0}, std::size_t{4 * 4 * 4 - 1}, std::size_t{4 * 4 * 4 + 4}, std::size_t{4 * 4 * 3}}) {
    ScratchFolder scratch;
    const std::string path = scratch / "wrong.gif";
    auto writer = new_writer(path, 4, 4);
    ASSERT_TRUE(writer);
    const std::vector<std::uint8_t> pixels(bytes, 0x80);
    const auto error = writer->add_frame(pixels, 0);
    ASSERT_TRUE(error) << bytes << " bytes";
    EXPECT_FALSE(error->is_key());
    // The message names the byte count that was given.
    EXPECT_NE(error->raw().find(std::to_string(bytes)), std::string::npos) << error->raw();
    EXPECT_FALSE(writer->finish(100)) << bytes << " bytes";
    // Still just the 39-byte start and trailer, written by finish.
    EXPECT_EQ(read_bytes(path).size(), 39u) << bytes << " bytes: nothing of the frame may be written";
  }
  // Nor does the refused frame become the one the next is compared with.
  ScratchFolder scratch;
  const std::string path = scratch / "after.gif";
  auto writer = new_writer(path, 4, 4);
  ASSERT_TRUE(writer);
  // A 12-byte frame is refused, so the next valid frame is compared with nothing and becomes a
  // whole-canvas image.
  EXPECT_TRUE(writer->add_frame(std::vector<std::uint8_t>(12, 0), 0));
  EXPECT_FALSE(writer->add_frame(Bgra(4, 4, Rgb{5, 5, 5}).bytes, 100));
  EXPECT_FALSE(writer->finish(200));
  const auto parsed = gif_test::parse_gif(read_bytes(path));
  ASSERT_TRUE(parsed);
  ASSERT_EQ(parsed->frames.size(), 1u);
  EXPECT_EQ(parsed->frames[0].rect, (PixelRect{0, 0, 4, 4}));
}

TEST(GifWriterFailures, SizeAbove65535IsRefusedBeforeAnyFileExists) {
  // GIF stores each side in 16 bits; the refusal comes before the opener is called, so no file is
  // left behind.
  const std::pair<std::uint32_t, std::uint32_t> sizes[] = {{65536, 2}, {2, 65536}, {70000, 70000}, {0xFFFFFFFF, 1}};
  for (const auto& [width, height] : sizes) {
    ScratchFolder scratch;
    const std::string path = scratch / "big.gif";
    int opened = 0;
    const OutputFileOpener opener = [&](const std::string& p, OutputFileMode mode) {
      ++opened;
      return open_posix_output_file(p, mode);
    };
    const auto writer = create_gif_writer(opener, path, width, height, OutputFileMode::CreateNew);
    ASSERT_FALSE(writer) << width << "x" << height;
    EXPECT_NE(writer.error().raw().find("65535"), std::string::npos) << writer.error().raw();
    EXPECT_EQ(opened, 0);
    EXPECT_FALSE(std::filesystem::exists(path));
  }
  // The largest size is fine.
  ScratchFolder scratch;
  EXPECT_TRUE(create_gif_writer(open_posix_output_file, scratch / "edge.gif", 65535, 1, OutputFileMode::CreateNew));
}

// CreateNew fails because the name exists, and FillReserved fails because the file is not empty.
// Both report EEXIST, and the other file's nine bytes stay untouched.
TEST(GifWriterFailures, AnotherFileAtThePathKeepsItsBytes) {
  ScratchFolder scratch;
  const std::string path = scratch / "taken.gif";
  const std::vector<std::uint8_t> theirs = {'n', 'o', 't', ' ', 'y', 'o', 'u', 'r', 's'};
  gif_test::write_bytes(path, theirs);
  for (const OutputFileMode mode : {OutputFileMode::CreateNew, OutputFileMode::FillReserved}) {
    const auto writer = create_gif_writer(open_posix_output_file, path, 4, 4, mode);
    ASSERT_FALSE(writer);
    EXPECT_EQ(writer.error().raw(), system_text(EEXIST));
    EXPECT_EQ(read_bytes(path), theirs);
  }
}

TEST(GifWriterFailures, ReservedEmptyFileIsFilled) {
  ScratchFolder scratch;
  const std::string path = scratch / "reserved.gif";
  gif_test::write_bytes(path, {});
  auto writer = new_writer(path, 2, 2, OutputFileMode::FillReserved);
  ASSERT_TRUE(writer);
  EXPECT_FALSE(writer->finish(0));
  // The reserved empty file now holds the 39-byte frameless recording.
  EXPECT_EQ(read_bytes(path).size(), 39u);
}

// The program ends while recording (the writer is dropped, never finished):
// every frame whose delay was known is in the file, not stuck in the write
// buffer; only the waiting one and the trailer are missing.
TEST(GifWriterFailures, ADroppedWriterLeavesEveryFrameWrittenSoFar) {
  ScratchFolder scratch;
  const std::string path = scratch / "dropped.gif";
  {
    auto writer = new_writer(path, 4, 4);
    ASSERT_TRUE(writer);
    for (std::uint8_t i = 0; i < 3; ++i) {
      // Frames at 0, 100 and 200 ms: the first two have known delays and reach the file, while the
      // third still waits when the writer is destroyed.
      EXPECT_FALSE(writer->add_frame(Bgra(4, 4, Rgb{i, 0, 0}).bytes, i * 100u));
    }
  }
  auto bytes = read_bytes(path);
  ASSERT_GT(bytes.size(), 39u);
  EXPECT_NE(bytes.back(), 0x3B);
  // With the trailer appended, the strict parser can read the two complete images.
  bytes.push_back(0x3B);  // what a reader that tolerates the cut would assume
  const auto parsed = gif_test::parse_gif(bytes);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->frames.size(), 2u);
}

// The save folder disappears while recording: the next write that reaches
// the file reports it.
TEST(GifWriterFailures, VanishedFolderIsReportedByTheNextWrite) {
  ScratchFolder scratch;
  const std::string folder = scratch / "save";
  std::filesystem::create_directory(folder);
  const std::string path = folder + "/gone.gif";
  auto writer = new_writer(path, 96, 96);
  ASSERT_TRUE(writer);
  std::mt19937 random(9);
  Bgra noise(96, 96);
  for (auto& byte : noise.bytes) byte = static_cast<std::uint8_t>(random());
  // The noise frame only waits; its bytes go out with the next frame.
  EXPECT_FALSE(writer->add_frame(noise.bytes, 0));
  std::filesystem::remove_all(folder);
  const auto error = writer->add_frame(Bgra(96, 96).bytes, 100);
  ASSERT_TRUE(error);
  // The next write finds that the path no longer names the open file and reports ENOENT.
  EXPECT_EQ(error->raw(), system_text(ENOENT));
  // finish also fails, since the file still cannot be reached.
  EXPECT_TRUE(writer->finish(200));
}

}  // namespace
}  // namespace zm
