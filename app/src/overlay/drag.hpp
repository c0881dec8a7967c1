#pragma once
// Choosing a rectangle on a frozen picture of the screen: how the picture is
// shown (the selection at full brightness, the rest dimmed), which rectangle a
// press and the pointer span, what has to be drawn again after each change,
// and when the choice is made or abandoned. The window, its painting and its
// message loop are in drag_win.*; everything they decide is here.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "image/image.hpp"
#include "model/geometry.hpp"
#include "text/error_text.hpp"

namespace zm {

// ---------------------------------------------------------------- showing the picture

// Dimming: a colour byte o becomes o * 0.6, rounded, in integer arithmetic
// (19660 / 32768 is 0.6 to five places).
constexpr std::uint8_t dim_byte(std::uint8_t o) {
  return static_cast<std::uint8_t>((std::uint32_t{o} * 19660u + 16384u) >> 15);
}

// dim_byte of every byte value: rendering looks the answer up instead of
// multiplying three times per pixel.
const std::array<std::uint8_t, 256>& dim_table();

// Draws `area` (in picture coordinates; clipped to the picture) of the shown
// picture: pixels inside `selection` get the frozen pixel's blue, green and
// red, all others those three bytes dimmed. The fourth byte of `shown` is
// never written. `shown` has the frozen picture's layout and size; when it
// does not, nothing is drawn.
void render_selection(const Image& frozen, std::span<std::uint8_t> shown, const Rect& area, const Rect& selection);

// ---------------------------------------------------------------- the selection

struct PictureSize {
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// Whether a rectangle covers any pixel at all.
constexpr bool has_area(const Rect& r) { return r.right > r.left && r.bottom > r.top; }

// The rectangle spanned by where the button went down and where the pointer
// is now, both held inside 0..width and 0..height (under mouse capture the
// pointer can be far beyond the picture's edge, or negative), left <= right
// and top <= bottom whichever way the user dragged.
Rect selection_between(Point anchor, Point pointer, PictureSize size);

// What has to be drawn again when the selection changes from `before` to
// `after`: the smallest rectangle holding both; only the one that covers
// pixels when the other does not; nothing when neither does.
std::optional<Rect> refresh_area(const Rect& before, const Rect& after);

// The pixels of `part` (clipped to the picture) as a picture of their own.
Image crop(const Image& frozen, const Rect& part);

// Whether a picture of this size can be shown through one 32-bit DIB: GDI
// does its size arithmetic (rows, the image size) in 32 bits.
bool fits_one_dib(std::int64_t width, std::int64_t height);

// ---------------------------------------------------------------- the drag's course

// The numbers are the ones the state has always been known by.
enum class DragStatus : std::uint8_t { Cancelled = 0, Selected = 1, Pending = 2 };

// What one event did: where the drag stands now, and the part of the picture
// to render again (with the new selection()) and repaint, if any.
struct DragStep {
  DragStatus status = DragStatus::Pending;
  std::optional<Rect> repaint;
  bool operator==(const DragStep&) const = default;
};

// One drag over a picture of `size`, in picture coordinates (the overlay's
// client area is the picture). Pending until a release leaves a rectangle
// with an area, or until the user gives up; once decided, later events change
// nothing.
class DragState {
 public:
  explicit DragState(PictureSize size) : size_(size) {}

  DragStep press(Point pointer);
  DragStep move(Point pointer);
  // A release that spans no area (a click) leaves the drag pending so the
  // user may drag again; so does a release without a press.
  DragStep release(Point pointer);
  // Esc or a request to close the overlay.
  DragStep cancel();
  // The periodic look at the foreground window: another program in front
  // means the user went elsewhere, and the drag is abandoned.
  DragStep foreground_checked(bool foreground_is_ours);

  DragStatus status() const { return status_; }
  bool dragging() const { return dragging_; }
  const Rect& selection() const { return selection_; }
  // The chosen rectangle, once the status is Selected.
  std::optional<Rect> result() const;

 private:
  DragStep follow(Point pointer);
  DragStep now(std::optional<Rect> repaint = std::nullopt) const { return DragStep{status_, repaint}; }

  PictureSize size_;
  DragStatus status_ = DragStatus::Pending;
  bool dragging_ = false;
  Point anchor_;
  Rect selection_;
};

// ---------------------------------------------------------------- the result

struct DragOutcome {
  enum class Kind : std::uint8_t {
    Cancelled,         // given up, or the overlay could not be shown; nothing to report
    Selected,          // `image` and `rect` hold the choice
    ScreenUnreadable,  // the screen could not be read at all; `error` says so to the user
  };
  Kind kind = Kind::Cancelled;
  Image image;  // the chosen part of the frozen picture, undimmed
  Rect rect;    // where it lies on the screen
  std::optional<ErrorText> error;
};

// The outcome of a finished drag over `frozen`, whose top-left pixel is the
// screen point `origin`: the chosen part cut out of the frozen picture with
// its screen rectangle, or Cancelled when nothing was chosen.
DragOutcome drag_outcome(const DragState& state, const Image& frozen, Point origin);

}  // namespace zm
