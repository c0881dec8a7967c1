/*
 * Checks the drag selection's logic without windows against hand-built expectations: byte dimming
 * and its table, rendering a selection into a shown buffer, selection and repaint geometry,
 * cropping, the single-DIB size limit, DragState's reaction to event sequences, and the final
 * outcome. Render tests start from a frozen_picture and a shown buffer full of kUntouched, call
 * render_selection, and compare with expected_shown, which recomputes every pixel from dim_byte
 * alone; same_picture reports the first differing byte. Course tests feed Input lists through
 * apply, one DragState call per event, and one test feeds each step's repaint rectangle back into
 * render_selection to show that partial renders add up to a full one.
 */
#include "overlay/drag.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace zm {
namespace {

// A byte still holding this after render_selection counts as unwritten; expected_shown starts from
// the same value, so bytes outside the area and every fourth byte must keep it.
constexpr std::uint8_t kUntouched = 0xEE;  // what the shown picture holds before a render

// A frozen picture whose every colour byte differs from its neighbours' and
// from the untouched value's dimmed and undimmed forms, so a shifted, missed
// or swapped byte shows; the fourth byte carries its own marker.
Image frozen_picture(std::uint32_t width, std::uint32_t height) {
  Image image;
  image.width = width;
  image.height = height;
  // Pixels are indexed below as (y*width+x)*4, four bytes each with rows back to back, the same
  // layout expected_shown and the crop checks use.
  image.pixels.resize(image.stride() * height);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint8_t* p = image.pixels.data() + (static_cast<std::size_t>(y) * width + x) * 4;
      // Each channel is a different linear mix of x and y, wrapped to a byte by the cast; pixel
      // (2,1) gets 18, 23 and 46.
      p[0] = static_cast<std::uint8_t>(x * 7 + y * 3 + 1);
      p[1] = static_cast<std::uint8_t>(x * 5 + y * 11 + 2);
      p[2] = static_cast<std::uint8_t>(x * 13 + y * 17 + 3);
      // The crop test compares all four bytes, so this fixed value shows whether crop copies the
      // fourth byte too.
      p[3] = 0x42;
    }
  }
  return image;
}

// Half-open: right and bottom are excluded, so {6,6,7,7} holds only pixel (6,6) and a rect of zero
// width or height holds none.
bool inside(const Rect& r, std::int32_t x, std::int32_t y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// The shown picture as the rule defines it for every pixel of `area`, and
// untouched everywhere else; written pixel by pixel from dim_byte, not from
// the table or the row runs the renderer uses.
std::vector<std::uint8_t> expected_shown(const Image& frozen, const Rect& area, const Rect& selection) {
  std::vector<std::uint8_t> out(frozen.pixels.size(), kUntouched);
  // Only pixels of the picture are visited, so any part of `area` beyond it adds nothing.
  for (std::int32_t y = 0; y < static_cast<std::int32_t>(frozen.height); ++y) {
    for (std::int32_t x = 0; x < static_cast<std::int32_t>(frozen.width); ++x) {
      if (!inside(area, x, y)) continue;
      const std::size_t at = (static_cast<std::size_t>(y) * frozen.width + static_cast<std::size_t>(x)) * 4;
      // Only the three colour bytes are set; the fourth stays kUntouched, which is how the render
      // tests catch a write to it.
      for (std::size_t c = 0; c < 3; ++c) {
        const std::uint8_t o = frozen.pixels[at + c];
        out[at + c] = inside(selection, x, y) ? o : dim_byte(o);
      }
    }
  }
  return out;
}

// The first pixel where two shown pictures differ, for a readable failure.
::testing::AssertionResult same_picture(const std::vector<std::uint8_t>& got, const std::vector<std::uint8_t>& want,
                                        std::uint32_t width) {
  if (got.size() != want.size()) return ::testing::AssertionFailure() << "sizes differ";
  for (std::size_t i = 0; i < got.size(); ++i) {
    if (got[i] != want[i]) {
      // Byte index to pixel: with width 37, byte 157 is pixel 39, reported as (2,1) byte 1.
      const std::size_t pixel = i / 4;
      return ::testing::AssertionFailure() << "pixel (" << pixel % width << "," << pixel / width << ") byte " << i % 4
                                           << ": got " << int{got[i]} << " want " << int{want[i]};
    }
  }
  return ::testing::AssertionSuccess();
}

// ---------------------------------------------------------------- dimming

TEST(Dim, KnownValues) {
  struct Case {
    std::uint8_t in, out;
  };
  // By the formula checked below, 128 gives (2516480+16384)>>15 = 77 and 255 gives 153; 2 rounds
  // to 1 and 5 to 3, and only 0 maps to 0.
  for (const Case c : {Case{0, 0}, Case{1, 1}, Case{2, 1}, Case{5, 3}, Case{128, 77}, Case{200, 120}, Case{255, 153}}) {
    SCOPED_TRACE(int{c.in});
    EXPECT_EQ(dim_byte(c.in), c.out);
    // dim_byte and the table must agree on each listed value.
    EXPECT_EQ(dim_table()[c.in], c.out);
  }
}

TEST(Dim, TableMatchesTheFormulaForEveryByte) {
  for (unsigned o = 0; o < 256; ++o) {
    // The factor 19660/32768 is just under 0.6, and adding 16384, half of 32768, rounds to
    // nearest; o is unsigned and at most 255, so the product stays far from overflow.
    EXPECT_EQ(dim_table()[o], (o * 19660 + 16384) >> 15) << o;
  }
}

// ---------------------------------------------------------------- rendering

struct RenderCase {
  std::string name;
  Rect area;
  Rect selection;
};

// Lets gtest print a parameter by its name instead of its bytes.
void PrintTo(const RenderCase& c, std::ostream* os) { *os << c.name; }

class Render : public ::testing::TestWithParam<RenderCase> {};

// Rects are {left, top, right, bottom} over a 37x23 picture; an empty or zero-width selection dims
// the whole area, and the last cases check areas partly and wholly off the picture. The name
// lambda needs every name unique and a valid identifier.
INSTANTIATE_TEST_SUITE_P(
    Areas, Render,
    ::testing::Values(RenderCase{"WholePictureNoSelection", {0, 0, 37, 23}, {}},
                      RenderCase{"WholePictureWithSelection", {0, 0, 37, 23}, {5, 4, 20, 15}},
                      RenderCase{"AreaInsideTheSelection", {8, 6, 12, 9}, {5, 4, 20, 15}},
                      RenderCase{"AreaCrossingTheSelection", {2, 2, 10, 18}, {5, 4, 20, 15}},
                      RenderCase{"SelectionAtTheEdges", {0, 0, 37, 23}, {0, 0, 37, 23}},
                      RenderCase{"OnePixelSelection", {3, 3, 9, 9}, {6, 6, 7, 7}},
                      RenderCase{"ZeroWidthSelectionDimsAll", {0, 0, 37, 23}, {6, 2, 6, 20}},
                      RenderCase{"AreaClippedToThePicture", {-10, -5, 20, 300}, {5, 4, 20, 15}},
                      RenderCase{"AreaOffThePicture", {40, 30, 60, 50}, {5, 4, 20, 15}},
                      RenderCase{"SelectionPartlyOutsideTheArea", {10, 0, 30, 10}, {0, 5, 15, 23}}),
    [](const auto& info) { return info.param.name; });

// Bytes outside the area keep what they had, the fourth byte is never
// written, and inside the area every colour byte follows the rule.
TEST_P(Render, TouchesOnlyTheAreaAndNeverTheFourthByte) {
  const RenderCase& c = GetParam();
  const Image frozen = frozen_picture(37, 23);
  std::vector<std::uint8_t> shown(frozen.pixels.size(), kUntouched);

  // The expectation below clips the area to the picture, so render_selection must clip it the same
  // way, e.g. {-10,-5,20,300} to {0,0,20,23}.
  render_selection(frozen, shown, c.area, c.selection);

  const Rect picture{0, 0, 37, 23};
  // No overlap, as for {40,30,60,50}, gives nullopt and so an empty Rect, under which
  // expected_shown leaves every byte untouched.
  const Rect area = intersect(c.area, picture).value_or(Rect{});
  EXPECT_TRUE(same_picture(shown, expected_shown(frozen, area, c.selection), frozen.width));
}

TEST(Render, ShownOfTheWrongSizeIsLeftAlone) {
  const Image frozen = frozen_picture(8, 8);
  // One pixel short of the picture: render_selection must write nothing at all rather than part of
  // it.
  std::vector<std::uint8_t> shown(frozen.pixels.size() - 4, kUntouched);
  render_selection(frozen, shown, {0, 0, 8, 8}, {});
  EXPECT_EQ(shown, std::vector<std::uint8_t>(frozen.pixels.size() - 4, kUntouched));
}

// ---------------------------------------------------------------- selection geometry

TEST(SelectionBetween, DirectionsAndClamping) {
  // The cases show the rule: the rectangle spans anchor and pointer in whichever order, then each
  // edge is clamped to 0..width or 0..height, so right and bottom may equal 1280 and 800; even
  // int32 minimum and maximum must clamp without overflow.
  const PictureSize size{1280, 800};
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  struct Case {
    const char* what;
    Point anchor, pointer;
    Rect want;
  };
  const Case cases[] = {
      {"down and right", {100, 100}, {300, 250}, {100, 100, 300, 250}},
      {"up and left", {300, 250}, {100, 100}, {100, 100, 300, 250}},
      {"down and left", {300, 100}, {100, 250}, {100, 100, 300, 250}},
      {"up and right", {100, 250}, {300, 100}, {100, 100, 300, 250}},
      {"no move", {40, 50}, {40, 50}, {40, 50, 40, 50}},
      {"only across", {40, 50}, {90, 50}, {40, 50, 90, 50}},
      {"beyond the right edge", {1000, 300}, {5000, 400}, {1000, 300, 1280, 400}},
      {"beyond the bottom edge", {100, 700}, {200, 4000}, {100, 700, 200, 800}},
      {"beyond the left edge (negative)", {100, 300}, {-50, 400}, {0, 300, 100, 400}},
      {"beyond the top edge (negative)", {100, 300}, {200, -7}, {100, 0, 200, 300}},
      {"beyond two edges at once", {640, 400}, {-3000, 9000}, {0, 400, 640, 800}},
      {"the last pixel column and row", {1279, 799}, {1280, 800}, {1279, 799, 1280, 800}},
      {"anchor outside too", {-20, 900}, {10, 10}, {0, 10, 10, 800}},
      {"extreme coordinates", {kMin, kMin}, {kMax, kMax}, {0, 0, 1280, 800}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(selection_between(c.anchor, c.pointer, size), c.want);
  }
}

TEST(RefreshArea, UnionOfWhatHasArea) {
  struct Case {
    const char* what;
    Rect before, after;
    std::optional<Rect> want;
  };
  // A rectangle counts only with positive width and height; the result is the bounding box of
  // those that count, any gap between them included, and nullopt when neither counts.
  const Case cases[] = {
      {"both: their bounding box", {10, 10, 50, 40}, {30, 20, 80, 35}, Rect{10, 10, 80, 40}},
      {"growing by one pixel", {100, 100, 900, 700}, {100, 100, 901, 700}, Rect{100, 100, 901, 700}},
      {"apart: the box holds the gap", {0, 0, 5, 5}, {20, 20, 30, 30}, Rect{0, 0, 30, 30}},
      {"only the old one", {10, 10, 50, 40}, {}, Rect{10, 10, 50, 40}},
      {"old one, new of zero width", {10, 10, 50, 40}, {30, 10, 30, 40}, Rect{10, 10, 50, 40}},
      {"only the new one", {}, {5, 6, 7, 8}, Rect{5, 6, 7, 8}},
      {"new one, old of zero height", {3, 9, 60, 9}, {5, 6, 7, 8}, Rect{5, 6, 7, 8}},
      {"neither", {}, {}, std::nullopt},
      {"neither, both lines", {3, 3, 3, 90}, {1, 5, 70, 5}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(refresh_area(c.before, c.after), c.want);
  }
}

TEST(Crop, CutsTheRectangleRowByRow) {
  const Image frozen = frozen_picture(37, 23);
  // 15 wide and 11 high, starting at column 5, row 4 of the picture.
  const Rect part{5, 4, 20, 15};
  const Image out = crop(frozen, part);
  ASSERT_EQ(out.width, 15u);
  ASSERT_EQ(out.height, 11u);
  ASSERT_EQ(out.pixels.size(), 15u * 11u * 4u);
  for (std::uint32_t y = 0; y < out.height; ++y) {
    for (std::uint32_t x = 0; x < out.width; ++x) {
      for (std::size_t c = 0; c < 4; ++c) {
        // Output pixel (x,y) must equal picture pixel (x+5,y+4) in all four bytes, so rows must
        // neither shift nor drop the fourth byte.
        ASSERT_EQ(out.pixels[(y * out.width + x) * 4 + c],
                  frozen.pixels[((y + 4) * frozen.width + (x + 5)) * 4 + c])
            << x << "," << y << " byte " << c;
      }
    }
  }
}

TEST(Crop, ClipsToThePicture) {
  const Image frozen = frozen_picture(10, 10);
  // {-5,8,3,20} clipped to the 10x10 picture is {0,8,3,10}: 3 wide, 2 high.
  EXPECT_EQ(crop(frozen, {-5, 8, 3, 20}).width, 3u);
  EXPECT_EQ(crop(frozen, {-5, 8, 3, 20}).height, 2u);
  // Starting at column 10 of a 10-wide picture leaves nothing, giving an empty image.
  EXPECT_TRUE(crop(frozen, {10, 0, 20, 10}).empty());
}

TEST(FitsOneDib, SizeLimits) {
  struct Case {
    std::int64_t width, height;
    bool fits;
  };
  // The cases bracket width × height × 4 at 2^31 − 1: 23170² × 4 = 2147395600 fits while 23171² ×
  // 4 = 2147580964 does not, and 536870911 × 4 = 2147483644 fits while 536870912 × 4 = 2^31 does
  // not; a zero or negative side never fits.
  const Case cases[] = {
      {1280, 800, true},          {7680 * 4, 4320 * 2, true},  // eight 8K monitors
      {1, 1, true},               {0, 800, false},
      {1280, 0, false},           {-1280, -800, false},
      {23170, 23170, true},       {23171, 23171, false},  // 2 GiB of pixels
      {536870911, 1, true},       {536870912, 1, false},
      {1, 536870911, true},       {1, 536870912, false},
      {std::int64_t{1} << 40, 1, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fits_one_dib(c.width, c.height), c.fits) << c.width << " x " << c.height;
  }
}

// ---------------------------------------------------------------- the drag's course

enum class Event { Press, Move, Release, Cancel, OursInFront, OtherInFront };

struct Input {
  Event event;
  // Left at its default for Cancel and the two foreground events, which take no point.
  Point at{};
};

struct CourseCase {
  std::string name;
  std::vector<Input> inputs;
  DragStatus status;
  std::optional<Rect> result;
};

void PrintTo(const CourseCase& c, std::ostream* os) { *os << c.name; }

// Maps each event to one DragState call and returns that call's step, so a case can be written as
// a plain list.
DragStep apply(DragState& state, const Input& in) {
  switch (in.event) {
    case Event::Press:
      return state.press(in.at);
    case Event::Move:
      return state.move(in.at);
    case Event::Release:
      return state.release(in.at);
    case Event::Cancel:
      return state.cancel();
    case Event::OursInFront:
      return state.foreground_checked(true);
    case Event::OtherInFront:
      return state.foreground_checked(false);
  }
  // Reached only for a value outside the enum; gives a default step.
  return {};
}

class Course : public ::testing::TestWithParam<CourseCase> {};

using E = Event;

// Rules the cases show: a release ends the drag, selecting from anchor to release point clamped to
// 1280x800 if that has area and staying Pending otherwise, after which a new press starts over;
// Esc or another program in front cancels, our own window in front changes nothing, and once
// Selected or Cancelled every later event is ignored.
INSTANTIATE_TEST_SUITE_P(
    Events, Course,
    ::testing::Values(
        CourseCase{"DragSelects",
                   {{E::Press, {100, 100}}, {E::Move, {200, 200}}, {E::Release, {300, 250}}},
                   DragStatus::Selected,
                   Rect{100, 100, 300, 250}},
        CourseCase{"ReleaseAloneSelects", {{E::Press, {300, 250}}, {E::Release, {100, 100}}}, DragStatus::Selected,
                   Rect{100, 100, 300, 250}},
        CourseCase{"ClickStaysPending", {{E::Press, {50, 60}}, {E::Release, {50, 60}}}, DragStatus::Pending, {}},
        CourseCase{"ClickThenDragSelects",
                   {{E::Press, {50, 60}}, {E::Release, {50, 60}}, {E::Move, {70, 80}}, {E::Press, {10, 20}},
                    {E::Move, {30, 30}}, {E::Release, {40, 45}}},
                   DragStatus::Selected,
                   Rect{10, 20, 40, 45}},
        CourseCase{"ZeroWidthReleaseStaysPending",
                   {{E::Press, {50, 60}}, {E::Move, {90, 90}}, {E::Release, {50, 200}}},
                   DragStatus::Pending,
                   {}},
        CourseCase{"ZeroHeightReleaseStaysPending", {{E::Press, {50, 60}}, {E::Release, {300, 60}}},
                   DragStatus::Pending, {}},
        CourseCase{"ReleaseWithoutPressStaysPending", {{E::Move, {10, 10}}, {E::Release, {300, 200}}},
                   DragStatus::Pending, {}},
        CourseCase{"EscCancels", {{E::Cancel}}, DragStatus::Cancelled, {}},
        CourseCase{"EscDuringADragCancels", {{E::Press, {5, 5}}, {E::Move, {50, 50}}, {E::Cancel}},
                   DragStatus::Cancelled, {}},
        CourseCase{"ClickThenEscCancels", {{E::Press, {5, 5}}, {E::Release, {5, 5}}, {E::Cancel}},
                   DragStatus::Cancelled, {}},
        CourseCase{"OtherProgramInFrontCancels", {{E::Press, {5, 5}}, {E::Move, {50, 50}}, {E::OtherInFront}},
                   DragStatus::Cancelled, {}},
        CourseCase{"OursInFrontStaysPending", {{E::OursInFront}, {E::Press, {5, 5}}, {E::OursInFront}},
                   DragStatus::Pending, {}},
        CourseCase{"OursInFrontThenDragSelects",
                   {{E::OursInFront}, {E::Press, {5, 5}}, {E::OursInFront}, {E::Release, {50, 40}}},
                   DragStatus::Selected,
                   Rect{5, 5, 50, 40}},
        CourseCase{"DragBeyondTheEdgesStopsThere", {{E::Press, {1200, 700}}, {E::Release, {9000, -300}}},
                   DragStatus::Selected, Rect{1200, 0, 1280, 700}},
        CourseCase{"NothingChangesOnceSelected",
                   {{E::Press, {1, 1}}, {E::Release, {9, 9}}, {E::Cancel}, {E::OtherInFront}, {E::Press, {20, 20}},
                    {E::Release, {40, 40}}},
                   DragStatus::Selected,
                   Rect{1, 1, 9, 9}},
        CourseCase{"NothingChangesOnceCancelled", {{E::Cancel}, {E::Press, {1, 1}}, {E::Release, {9, 9}}},
                   DragStatus::Cancelled, {}}),
    [](const auto& info) { return info.param.name; });

TEST_P(Course, EndsAsExpected) {
  const CourseCase& c = GetParam();
  DragState state(PictureSize{1280, 800});
  // Every case has at least one input, so this default is always overwritten.
  DragStep last;
  for (const Input& in : c.inputs) last = apply(state, in);
  // The last step's status and the state's own status must agree; result holds a rectangle only
  // when Selected.
  EXPECT_EQ(last.status, c.status);
  EXPECT_EQ(state.status(), c.status);
  EXPECT_EQ(state.result(), c.result);
}

TEST(Course, RepaintsWhatTheSelectionLeavesAndReaches) {
  DragState state(PictureSize{1280, 800});
  struct Step {
    Input in;
    std::optional<Rect> repaint;
  };
  // Each repaint is refresh_area of the selection before and after the event; e.g. moving to 50,50
  // turns {100,100,201,300} into {50,50,100,100}, whose bounding box is {50,50,201,300}.
  const Step steps[] = {
      {{E::Press, {100, 100}}, std::nullopt},                       // nothing selected yet
      {{E::Move, {100, 300}}, std::nullopt},                        // still no area
      {{E::Move, {200, 300}}, Rect{100, 100, 200, 300}},            // the new selection
      {{E::Move, {201, 300}}, Rect{100, 100, 201, 300}},            // old and new together
      {{E::Move, {50, 50}}, Rect{50, 50, 201, 300}},                // the other way round
      {{E::Move, {100, 80}}, Rect{50, 50, 100, 100}},               // back to a line: the old one goes
      {{E::OursInFront}, std::nullopt},
      {{E::Release, {100, 80}}, std::nullopt},                      // released without area
      {{E::Move, {400, 400}}, std::nullopt},                        // not dragging: nothing
  };
  for (const Step& s : steps) {
    const DragStep got = apply(state, s.in);
    EXPECT_EQ(got.repaint, s.repaint) << "event " << static_cast<int>(s.in.event) << " at " << s.in.at.x << ","
                                      << s.in.at.y;
    // Every step here leaves the drag Pending, the zero-width release included.
    EXPECT_EQ(got.status, DragStatus::Pending);
  }
}

// Rendering only what each step asks for keeps the shown picture exactly
// what a full render with the current selection gives.
TEST(Course, RepaintsKeepTheShownPictureWhole) {
  const Image frozen = frozen_picture(64, 48);
  std::vector<std::uint8_t> shown(frozen.pixels.size(), kUntouched);
  const Rect whole{0, 0, 64, 48};
  // Starts from a full render with no selection, so every pixel is dimmed before the drag.
  render_selection(frozen, shown, whole, {});
  DragState state(PictureSize{64, 48});
  // The moves leave the picture at (90,-9) and shrink back to a line at the anchor (30,20); the
  // release selects {30,2,60,20}.
  const Input inputs[] = {{E::Press, {30, 20}}, {E::Move, {40, 30}}, {E::Move, {41, 30}}, {E::Move, {10, 5}},
                          {E::Move, {90, -9}},  {E::Move, {30, 40}}, {E::Move, {30, 20}}, {E::Move, {2, 47}},
                          {E::Release, {60, 2}}};
  for (const Input& in : inputs) {
    const DragStep step = apply(state, in);
    // Renders only the repaint rectangle, with the selection as it is after the step.
    if (step.repaint) render_selection(frozen, shown, *step.repaint, state.selection());
    SCOPED_TRACE(testing::Message() << "after " << in.at.x << "," << in.at.y);
    // ASSERT stops at the first step whose picture diverges, so the trace names that step.
    ASSERT_TRUE(same_picture(shown, expected_shown(frozen, whole, state.selection()), frozen.width));
  }
}

// ---------------------------------------------------------------- the outcome

TEST(Outcome, CutsTheChoiceAndPlacesItOnTheScreen) {
  const Image frozen = frozen_picture(40, 30);
  DragState state(PictureSize{40, 30});
  // Pressing at 30,25 and releasing at 10,5 selects {10,5,30,25}, 20 by 20, in picture
  // coordinates.
  state.press({30, 25});
  state.release({10, 5});

  // The virtual screen starts left of and above the primary monitor.
  const DragOutcome outcome = drag_outcome(state, frozen, Point{-1920, -300});

  ASSERT_EQ(outcome.kind, DragOutcome::Kind::Selected);
  // The rectangle is shifted by the origin: -1920+10 = -1910, -300+5 = -295, -1920+30 = -1890,
  // -300+25 = -275.
  EXPECT_EQ(outcome.rect, (Rect{-1910, -295, -1890, -275}));
  // The image stays in picture coordinates: the crop of the frozen picture, not shifted.
  EXPECT_EQ(outcome.image.pixels, crop(frozen, {10, 5, 30, 25}).pixels);
  EXPECT_EQ(outcome.image.width, 20u);
  EXPECT_EQ(outcome.image.height, 20u);
  EXPECT_FALSE(outcome.error);
}

TEST(Outcome, NothingUnlessSelected) {
  const Image frozen = frozen_picture(40, 30);
  DragState pending(PictureSize{40, 30});
  // Pressed and moved but never released, so still Pending.
  pending.press({3, 3});
  pending.move({20, 20});
  DragState cancelled(PictureSize{40, 30});
  cancelled.cancel();
  for (const DragState* state : {&pending, &cancelled}) {
    const DragOutcome outcome = drag_outcome(*state, frozen, Point{0, 0});
    // Both a pending and a cancelled state give Kind::Cancelled with no image.
    EXPECT_EQ(outcome.kind, DragOutcome::Kind::Cancelled);
    EXPECT_TRUE(outcome.image.empty());
  }
}

}  // namespace
}  // namespace zm
