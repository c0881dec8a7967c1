#include "grab/stitch.hpp"

#include <algorithm>
#include <cstring>
#include <optional>

namespace zm {

namespace {

// Bytes of a rectangle's picture, or nullopt for a negative size.
std::optional<std::size_t> picture_bytes(const Rect& r) {
  if (r.width() < 0 || r.height() < 0) return std::nullopt;
  return static_cast<std::size_t>(r.width()) * static_cast<std::size_t>(r.height()) * 4;
}

// Copies the part of `out` that intersects `rect` into `dest`, which holds
// rect.width() * rect.height() * 4 bytes; nothing when they do not intersect.
void copy_intersection(const OutputView& out, const Rect& rect, std::span<std::uint8_t> dest) {
  if (out.data == nullptr) return;
  const auto common = intersect(out.desktop, rect);
  if (!common) return;
  const auto need = picture_bytes(rect);
  if (!need || dest.size() < *need) return;

  const auto dest_stride = static_cast<std::size_t>(rect.width()) * 4;
  const auto row_bytes = static_cast<std::size_t>(common->width()) * 4;
  const auto src_col = static_cast<std::size_t>(std::int64_t{common->left} - out.desktop.left) * 4;
  const auto dest_col = static_cast<std::size_t>(std::int64_t{common->left} - rect.left) * 4;
  for (std::int64_t row = common->top; row < common->bottom; ++row) {
    const std::uint8_t* src = out.data + static_cast<std::size_t>(row - out.desktop.top) * out.row_pitch + src_col;
    std::uint8_t* dst = dest.data() + static_cast<std::size_t>(row - rect.top) * dest_stride + dest_col;
    std::memcpy(dst, src, row_bytes);
  }
}

}  // namespace

bool stitch_outputs(std::span<const OutputView> outputs, const Rect& rect, std::span<std::uint8_t> dest) {
  const auto need = picture_bytes(rect);
  if (!need || dest.size() != *need) return false;

  bool one_contains = false;
  for (const OutputView& out : outputs) {
    if (!intersect(out.desktop, rect)) continue;
    if (out.data == nullptr) return false;
    one_contains = one_contains || contains(out.desktop, rect);
  }
  // Parts of the rectangle that lie on no monitor come out black; when one
  // monitor holds it all, its copy writes every byte anyway.
  if (!one_contains) std::fill(dest.begin(), dest.end(), std::uint8_t{0});
  for (const OutputView& out : outputs) copy_intersection(out, rect, dest);
  return true;
}

}  // namespace zm
