#pragma once
// Animated GIF recordings: streamed to disk as the recording runs, each frame
// reduced to the rectangle that changed, with exact colours where that
// rectangle has at most 256 of them.
#include <cstdint>
#include <expected>
#include <memory>
#include <string>

#include "record/anim/output_file.hpp"
#include "record/animation_writer.hpp"
#include "text/error_text.hpp"

namespace zm {

// Width and height up to 65 535 (a larger size fails before any file is
// made). The header, the colour table and the loop extension are written at
// once; failures are the system's text.
std::expected<std::unique_ptr<AnimationWriter>, ErrorText> create_gif_writer(const OutputFileOpener& open,
                                                                             const std::string& path,
                                                                             std::uint32_t width,
                                                                             std::uint32_t height,
                                                                             OutputFileMode mode);

}  // namespace zm
