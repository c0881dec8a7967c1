#include "grab/capture.hpp"

#include <cstdint>
#include <utility>

#include "grab/dxgi_win.hpp"
#include "grab/gdi_win.hpp"
#include "grab/screen_win.hpp"

namespace zm {
namespace {

class Win32CaptureReader final : public CaptureReader {
 public:
  std::expected<Image, DuplicationFailure> read_by_duplication(const Rect& rect, bool draw_pointer) override {
    // A set lives only for this one capture.
    auto set = open_duplication();
    if (!set) return std::unexpected(set.error());
    Image image;
    image.width = static_cast<std::uint32_t>(rect.width());
    image.height = static_cast<std::uint32_t>(rect.height());
    image.pixels.resize(image.stride() * image.height);
    // The set opened, so the platform can duplicate: nothing here is for good.
    if (!copy_from_duplication(*set, rect, image.pixels)) return std::unexpected(DuplicationFailure{});
    // Duplicated images never contain the pointer.
    if (draw_pointer) overlay_pointer(image.pixels, rect);
    return image;
  }

  std::optional<Image> read_by_gdi(const Rect& rect, bool draw_pointer) override {
    return grab_gdi(rect, draw_pointer);
  }
};

}  // namespace

std::expected<Capture, ErrorText> capture_once(const CaptureTarget& target, bool draw_pointer) {
  const Rect rect = clamp_capture_rect(resolve_target(target), virtual_screen_rect());
  Win32CaptureReader reader;
  return capture_rect(rect, draw_pointer, reader, process_duplication_support());
}

}  // namespace zm
