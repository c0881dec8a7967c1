#include "grab/capture.hpp"

#include <cstddef>
#include <optional>
#include <utility>

#include "grab/dxgi_win.hpp"
#include "grab/gdi_win.hpp"
#include "grab/screen_win.hpp"

namespace zm {
namespace {

std::optional<Image> read_by_duplication(const Rect& rect, bool draw_pointer) {
  // A set lives only for this one capture.
  std::optional<DuplicationSet> set = open_duplication();
  if (!set) return std::nullopt;
  Image image;
  image.width = static_cast<std::uint32_t>(rect.width());
  image.height = static_cast<std::uint32_t>(rect.height());
  image.pixels.assign(image.stride() * image.height, 0);
  if (!copy_from_duplication(*set, rect, image.pixels)) return std::nullopt;
  // Duplicated images never contain the pointer.
  if (draw_pointer) overlay_pointer(image.pixels, rect);
  return image;
}

}  // namespace

std::expected<Capture, std::string> capture_once(const CaptureTarget& target, bool draw_pointer) {
  const Rect rect = clamp_capture_rect(resolve_target(target), virtual_screen_rect());
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (auto image = read_by_duplication(rect, draw_pointer)) return Capture{std::move(*image), rect};
    if (auto image = grab_gdi(rect, draw_pointer)) return Capture{std::move(*image), rect};
  }
  return std::unexpected(std::string(kCannotReadScreen));
}

}  // namespace zm
