/*
 * Clamps a capture rectangle's width and height to between 1 and the virtual screen's, keeping its
 * corner: (700, 350, 700, 350) becomes (700, 350, 701, 351).
 */
#include "grab/target.hpp"

#include <algorithm>

namespace zm {

Rect clamp_capture_rect(const Rect& r, const Rect& virtual_screen) {
  const std::int64_t max_w = std::max<std::int64_t>(virtual_screen.width(), 1);
  const std::int64_t max_h = std::max<std::int64_t>(virtual_screen.height(), 1);
  return rect_with_size(r.left, r.top, std::clamp<std::int64_t>(r.width(), 1, max_w),
                        std::clamp<std::int64_t>(r.height(), 1, max_h));
}

}  // namespace zm
