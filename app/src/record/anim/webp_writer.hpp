#pragma once
// Animated WebP recordings: every frame stays in libwebp's animation encoder
// and the file is written when the recording ends, lossless at 100 % and
// lossy below. The file is made (reserved) at the start all the same, so no
// other file can take its name meanwhile.
#include <cstdint>
#include <expected>
#include <memory>
#include <string>

#include "record/anim/output_file.hpp"
#include "record/animation_writer.hpp"
#include "text/error_text.hpp"

namespace zm {

// Failures: "WebP encoding failed." (the message key) for the encoder, or the
// system's text for the file.
std::expected<std::unique_ptr<AnimationWriter>, ErrorText> create_webp_writer(const OutputFileOpener& open,
                                                                              const std::string& path,
                                                                              std::uint32_t width,
                                                                              std::uint32_t height,
                                                                              std::uint32_t quality_percent,
                                                                              OutputFileMode mode);

}  // namespace zm
