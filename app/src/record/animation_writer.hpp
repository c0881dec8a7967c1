#pragma once
// What the encoder thread feeds for an animated recording (GIF, WebP). Only
// the encoder thread ever touches a writer.
#include <cstdint>
#include <optional>
#include <span>

#include "text/error_text.hpp"

namespace zm {

class AnimationWriter {
 public:
  virtual ~AnimationWriter() = default;
  // The frame's pixels (width x height x 4, Image layout) shown from
  // `time_ms` on.
  virtual std::optional<ErrorText> add_frame(std::span<const std::uint8_t> pixels, std::uint64_t time_ms) = 0;
  // The animation ends at `end_ms`; the file is complete afterwards.
  virtual std::optional<ErrorText> finish(std::uint64_t end_ms) = 0;
};

}  // namespace zm
