#pragma once
// What the component asks of the system beside FFmpeg.
#include <optional>
#include <string>

namespace zm::codec {

// Whether Media Foundation offers an H.264 encoder on this system: nullopt
// when it does, otherwise why not. Asked before FFmpeg's Media Foundation
// encoder is opened, because that one only says that it failed, and the
// program must tell "no H.264 encoder here" from every other failure.
std::optional<std::string> media_foundation_h264_missing();

// Removes the file at a UTF-8 path; false when it could not.
bool remove_file(const std::string& path) noexcept;

}  // namespace zm::codec
