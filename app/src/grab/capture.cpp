#include "grab/capture.hpp"

#include <utility>

namespace zm {

std::expected<Capture, ErrorText> capture_rect(const Rect& rect, bool draw_pointer, CaptureReader& reader,
                                                 DuplicationSupport& support) {
  // A second round catches what passes quickly: a desktop switch, a mode
  // change, a monitor still waking up.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (support.worth_trying()) {
      auto image = reader.read_by_duplication(rect, draw_pointer);
      if (image) return Capture{std::move(*image), rect};
      support.note_failure(image.error());
    }
    if (auto image = reader.read_by_gdi(rect, draw_pointer)) return Capture{std::move(*image), rect};
  }
  return std::unexpected(ErrorText::key(kCannotReadScreen));
}

}  // namespace zm
