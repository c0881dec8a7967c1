#pragma once
// One still picture of a monitor, a window or a rectangle. Declared without
// system headers so callers stay portable: the order of attempts is decided
// here over the CaptureReader interface, and capture_once (Win32) runs it with
// the real screen.
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "grab/duplication.hpp"
#include "grab/target.hpp"
#include "image/image.hpp"
#include "text/error_text.hpp"

namespace zm {

// Message-table key of the detail shown when the screen cannot be read.
inline constexpr std::string_view kCannotReadScreen = "화면을 읽을 수 없습니다.";

struct Capture {
  Image image;
  Rect rect;  // the screen area the image shows; same size as the image
};

// The two ways of reading a still picture of `rect`, pointer drawn in when
// `draw_pointer` is set.
class CaptureReader {
 public:
  virtual ~CaptureReader() = default;
  // Desktop duplication, opened for this one picture; the error says why it
  // gave none.
  virtual std::expected<Image, DuplicationFailure> read_by_duplication(const Rect& rect, bool draw_pointer) = 0;
  virtual std::optional<Image> read_by_gdi(const Rect& rect, bool draw_pointer) = 0;
};

// Two rounds of desktop duplication, then GDI. Duplication is skipped once
// `support` knows the platform cannot do it, and a permanent refusal is noted
// there. The error is the key kCannotReadScreen.
std::expected<Capture, ErrorText> capture_rect(const Rect& rect, bool draw_pointer, CaptureReader& reader,
                                                 DuplicationSupport& support);

// Resolves and clamps `target`, then capture_rect with the screen and the
// process's DuplicationSupport. Blocks for at most about a second (two
// duplication attempts of up to 500 ms); where the platform has no duplication
// only the first call pays for finding that out.
std::expected<Capture, ErrorText> capture_once(const CaptureTarget& target, bool draw_pointer);

}  // namespace zm
