#pragma once
// The window guide's decisions: a 1-pixel frame around the window under the
// pointer, drawn as dashes (3 white, 5 black) that crawl clockwise. Where the
// frame goes, which pixel gets which colour and when to repaint are decided
// here; the window and the painting are in guide_win.
#include <cstdint>
#include <vector>

#include "model/geometry.hpp"

namespace zm {

// ---------------------------------------------------------------- phases

// A phase picks the colour of one frame pixel: 0 at first, afterwards one of
// 1, 2, 4, ..., 128. One step doubles it while one of its low seven bits is
// set; 128 and 0 both become 1, so the powers of two form a cycle of eight.
std::uint8_t rotate_phase(std::uint8_t phase);
// `times` steps at once, in constant time; the same as stepping one by one.
std::uint8_t rotate_phase(std::uint8_t phase, std::uint64_t times);

// White for 16, 32 and 64, black for 0, 1, 2, 4, 8 and 128: three white in
// every eight consecutive phases.
bool phase_is_white(std::uint8_t phase);

// ---------------------------------------------------------------- the ring

// The ring walk over a `width` x `height` client, clockwise from the top-left
// corner: the top row up to the last-but-one column, the right column up to
// the last-but-one row, the bottom row back to the second column, the left
// column back up to the second row, and (0, 0) once more at the end. Every
// entry gets the next phase, so the number of entries is how far the pattern
// moves between two repaints.
//
// A w x h client with both at least 1 has 2w + 2h - 3 entries. A client one
// pixel wide or high walks its line there and back (down the "right" edge and
// up the "left" one, which are the same column), so every entry stays inside
// the client. An empty client (either size 0 or less, a window that has
// vanished) has no entries.
std::int64_t guide_ring_length(std::int32_t width, std::int32_t height);
std::vector<Point> guide_ring(std::int32_t width, std::int32_t height);

// One rectangle of the painted frame, in client coordinates.
struct GuideRun {
  Rect rect;
  bool white = false;
  bool operator==(const GuideRun&) const = default;
};

// The frame as rectangles to fill, for a walk whose first entry has phase
// `start_phase`. Painting the walk pixel by pixel would paint some pixels
// twice ((0, 0) always; the whole line of a one-pixel-wide client); the later
// entry is what stays on screen, so each pixel is given here exactly once,
// with the colour of its last entry. Neighbouring pixels of one colour along
// the same row or column form one rectangle; a run never turns a corner.
std::vector<GuideRun> guide_runs(std::int32_t width, std::int32_t height, std::uint8_t start_phase);

// ---------------------------------------------------------------- animation

// The guide's tick counter and its two phases. The timer ticks every 10 ms;
// every 11th tick the phases advance by one whole walk and a repaint is due,
// so the dashes move every 110 ms.
struct GuideAnimation {
  int ticks = 0;             // 0 to 10
  std::uint8_t current = 0;  // the phase the next paint starts from
  std::uint8_t next = 0;

  // One timer tick for a client whose walk has `ring_length` entries; true
  // when the guide must be repainted.
  bool tick(std::int64_t ring_length);
};

// Where the guide goes: the window's visible frame grown by one pixel on
// every side, so the dashes sit just outside the window. Coordinates at the
// ends of the 32-bit range stay there rather than wrap.
Rect guide_target(const Rect& frame);

}  // namespace zm
