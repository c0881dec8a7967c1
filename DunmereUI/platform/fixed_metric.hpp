#pragma once
// The text measurer windowless views use, and the one a window falls back to
// when DirectWrite cannot be had: every character of the wide scripts (Hangul
// jamo and syllables, CJK, compatibility ideographs, fullwidth forms) is one
// font size wide, the zero-width space nothing, everything else half the size.
// Layout and caret tests get predictable numbers from it.
#include <cstddef>

#include "dom/services.hpp"

namespace dunmere::platform {

class FixedMetricMeasurer final : public dom::TextMeasurer {
 public:
  dom::TextMetrics measure(const char* text, std::size_t length, const dom::FontSpec& font) override;
  std::size_t hit_test(const char* text, std::size_t length, const dom::FontSpec& font, float x) override;
};

}  // namespace dunmere::platform
