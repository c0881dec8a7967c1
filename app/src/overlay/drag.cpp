/*
 * Shows a frozen screen picture dimmed around a selection, follows a drag as a small state
 * machine, and turns the chosen rectangle into a cropped image with its screen position.
 * DragState's press, move and release feed selection_between and refresh_area. The repaint
 * rectangle they return is what the caller passes to render_selection as `area`. Once the status
 * leaves Pending, every event only reports it. drag_outcome reads result(), crops the frozen
 * picture and offsets the crop by the picture's screen origin.
 */
#include "overlay/drag.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <utility>

namespace zm {

namespace {

// Built at compile time, so rendering pays no start-up cost; 256 entries cover every byte value an
// index can take.
constexpr std::array<std::uint8_t, 256> make_dim_table() {
  std::array<std::uint8_t, 256> table{};
  for (std::size_t o = 0; o < table.size(); ++o) table[o] = dim_byte(static_cast<std::uint8_t>(o));
  return table;
}

constexpr std::array<std::uint8_t, 256> kDimTable = make_dim_table();

// A run of `count` pixels, three colour bytes each; the fourth byte of the
// destination is skipped, never rewritten. Blue and green go as one 16-bit
// store and red as one byte: the same bytes, a third fewer stores (stores,
// not arithmetic, are what a full-screen render waits for).
void dim_run(const std::uint8_t* from, std::uint8_t* to, std::size_t count) {
#pragma GCC unroll 4
  for (std::size_t i = 0; i < count; ++i, from += 4, to += 4) {
    // Blue lands in the low byte and green in the high one; memcpy writes host byte order, so blue
    // reaches to[0] on the little-endian machines Windows runs on.
    const auto blue_green =
        static_cast<std::uint16_t>(kDimTable[from[0]] | static_cast<unsigned>(kDimTable[from[1]]) << 8);
    std::memcpy(to, &blue_green, 2);
    to[2] = kDimTable[from[2]];
  }
}

void copy_run(const std::uint8_t* from, std::uint8_t* to, std::size_t count) {
#pragma GCC unroll 4
  for (std::size_t i = 0; i < count; ++i, from += 4, to += 4) {
    // The same two-plus-one store split as dim_run, leaving the fourth byte untouched.
    std::memcpy(to, from, 2);
    to[2] = from[2];
  }
}

}  // namespace

const std::array<std::uint8_t, 256>& dim_table() { return kDimTable; }

void render_selection(const Image& frozen, std::span<std::uint8_t> shown, const Rect& area, const Rect& selection) {
  // Both sides are capped at INT32_MAX so the picture Rect below cannot wrap.
  if (frozen.empty() || frozen.width > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()) ||
      frozen.height > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) {
    return;
  }
  const std::size_t bytes = frozen.stride() * frozen.height;
  // Any size mismatch draws nothing at all rather than a partial picture.
  if (frozen.pixels.size() != bytes || shown.size() != bytes) return;
  const Rect picture{0, 0, static_cast<std::int32_t>(frozen.width), static_cast<std::int32_t>(frozen.height)};
  const std::optional<Rect> clipped = intersect(area, picture);
  if (!clipped) return;

  // Each row splits into at most three runs: dimmed left of the selection,
  // copied inside it, dimmed right of it. Rows above or below it are one
  // dimmed run.
  const std::int32_t inside_left = std::clamp(selection.left, clipped->left, clipped->right);
  // Using inside_left as the low bound keeps every count below non-negative, even for an empty
  // selection or one outside the area; clipped 0..100 with selection 30..60 gives runs of 30, 30
  // and 40.
  const std::int32_t inside_right = std::clamp(selection.right, inside_left, clipped->right);
  const std::size_t left_count = static_cast<std::size_t>(inside_left - clipped->left);
  const std::size_t inside_count = static_cast<std::size_t>(inside_right - inside_left);
  const std::size_t right_count = static_cast<std::size_t>(clipped->right - inside_right);
  const std::size_t row_count = static_cast<std::size_t>(clipped->right - clipped->left);

  for (std::int32_t y = clipped->top; y < clipped->bottom; ++y) {
    const std::size_t offset =
        static_cast<std::size_t>(y) * frozen.stride() + static_cast<std::size_t>(clipped->left) * 4;
    const std::uint8_t* from = frozen.pixels.data() + offset;
    std::uint8_t* to = shown.data() + offset;
    // A zero inside_count also covers a selection lying wholly left or right of the area.
    if (y < selection.top || y >= selection.bottom || inside_count == 0) {
      dim_run(from, to, row_count);
      continue;
    }
    dim_run(from, to, left_count);
    copy_run(from + left_count * 4, to + left_count * 4, inside_count);
    dim_run(from + (left_count + inside_count) * 4, to + (left_count + inside_count) * 4, right_count);
  }
}

Rect selection_between(Point anchor, Point pointer, PictureSize size) {
  // Negative sizes become 0 so the clamp bounds below stay ordered.
  const std::int32_t width = std::max(size.width, 0);
  const std::int32_t height = std::max(size.height, 0);
  const std::int32_t x1 = std::clamp(anchor.x, 0, width);
  const std::int32_t x2 = std::clamp(pointer.x, 0, width);
  const std::int32_t y1 = std::clamp(anchor.y, 0, height);
  const std::int32_t y2 = std::clamp(pointer.y, 0, height);
  // Anchor (50,40), pointer (-10,200) and size 100x100 give Rect{0,40,50,100}.
  return Rect{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

std::optional<Rect> refresh_area(const Rect& before, const Rect& after) {
  const bool had = has_area(before);
  const bool has = has_area(after);
  // The union covers both the old selection, which must be dimmed again, and the new one, which
  // must be brightened.
  if (had && has) {
    return Rect{std::min(before.left, after.left), std::min(before.top, after.top), std::max(before.right, after.right),
                std::max(before.bottom, after.bottom)};
  }
  if (had) return before;
  if (has) return after;
  return std::nullopt;
}

Image crop(const Image& frozen, const Rect& part) {
  Image out;
  // An inconsistent picture, like a part outside it, yields an empty Image.
  if (frozen.pixels.size() != frozen.stride() * frozen.height) return out;
  const Rect picture = rect_with_size(0, 0, frozen.width, frozen.height);
  const std::optional<Rect> clipped = intersect(part, picture);
  if (!clipped) return out;
  out.width = static_cast<std::uint32_t>(clipped->width());
  out.height = static_cast<std::uint32_t>(clipped->height());
  out.pixels.resize(out.stride() * out.height);
  for (std::uint32_t row = 0; row < out.height; ++row) {
    const std::size_t from = (static_cast<std::size_t>(clipped->top) + row) * frozen.stride() +
                             static_cast<std::size_t>(clipped->left) * 4;
    std::memcpy(out.pixels.data() + row * out.stride(), frozen.pixels.data() + from, out.stride());
  }
  return out;
}

bool fits_one_dib(std::int64_t width, std::int64_t height) {
  constexpr std::int64_t kLimit = std::numeric_limits<std::int32_t>::max();
  // Width 1000 allows at most 2147483647 / 4000 = 536870 rows.
  if (width <= 0 || height <= 0 || width > kLimit / 4) return false;
  return height <= kLimit / (width * 4);
}

// ---------------------------------------------------------------- DragState

DragStep DragState::press(Point pointer) {
  if (status_ != DragStatus::Pending) return now();
  // A second press while pending only moves the anchor; the selection changes on the next move.
  dragging_ = true;
  anchor_ = pointer;
  return now();
}

DragStep DragState::move(Point pointer) {
  if (status_ != DragStatus::Pending || !dragging_) return now();
  return follow(pointer);
}

DragStep DragState::release(Point pointer) {
  if (status_ != DragStatus::Pending || !dragging_) return now();
  const DragStep step = follow(pointer);
  dragging_ = false;
  // A zero-area release keeps the drag Pending with an empty selection_, but still returns
  // follow's repaint.
  if (has_area(selection_)) status_ = DragStatus::Selected;
  return now(step.repaint);
}

DragStep DragState::cancel() {
  if (status_ == DragStatus::Pending) status_ = DragStatus::Cancelled;
  return now();
}

DragStep DragState::foreground_checked(bool foreground_is_ours) {
  if (status_ == DragStatus::Pending && !foreground_is_ours) status_ = DragStatus::Cancelled;
  return now();
}

std::optional<Rect> DragState::result() const {
  if (status_ != DragStatus::Selected) return std::nullopt;
  return selection_;
}

DragStep DragState::follow(Point pointer) {
  // The repaint rectangle must be computed from the old selection_ before it is replaced.
  const Rect next = selection_between(anchor_, pointer, size_);
  const std::optional<Rect> repaint = refresh_area(selection_, next);
  selection_ = next;
  return now(repaint);
}

// ---------------------------------------------------------------- outcome and loop

DragOutcome drag_outcome(const DragState& state, const Image& frozen, Point origin) {
  DragOutcome outcome;
  const std::optional<Rect> chosen = state.result();
  if (!chosen) return outcome;
  // Crop clips to the picture; if nothing remains, the outcome stays Cancelled.
  Image image = crop(frozen, *chosen);
  if (image.empty()) return outcome;
  outcome.kind = DragOutcome::Kind::Selected;
  // The origin offset is summed in 64 bits and then narrowed.
  outcome.rect = rect_with_size(static_cast<std::int32_t>(std::int64_t{origin.x} + chosen->left),
                                static_cast<std::int32_t>(std::int64_t{origin.y} + chosen->top), image.width,
                                image.height);
  outcome.image = std::move(image);
  return outcome;
}

}  // namespace zm
