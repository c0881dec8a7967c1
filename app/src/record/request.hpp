#pragma once
// What the capture flow asks a recording to be: the file, the format, the
// area and the pace. Built from the preferences at the moment of the start.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "grab/frame_source.hpp"
#include "model/geometry.hpp"

namespace zm {

namespace recording_format {
struct Gif {};
struct WebP {
  std::uint32_t quality_percent = 90;  // 60 to 100
};
struct Mp4 {
  std::optional<std::string> log_path;  // "ffmpeg.log" in the save folder, when logging is on
};
}  // namespace recording_format

using RecordingFormat = std::variant<recording_format::Gif, recording_format::WebP, recording_format::Mp4>;

struct RecordingRequest {
  std::string output_path;
  // The file at `output_path` already exists, empty: this recording made it
  // to take the name (start_session_in_new_file). An animation writer then
  // fills that file and refuses one that has bytes; otherwise it creates the
  // file and refuses one that exists. The video component opens the path
  // itself either way.
  bool output_reserved = false;
  RecordingFormat format = recording_format::Mp4{};
  bool audio = false;  // Mp4 only
  bool limit_enabled = false;
  std::uint32_t limit_seconds = 0;
  Rect rect;  // width and height even and at least 2
  std::shared_ptr<PositionSource> position;  // optional
  std::uint32_t fps = 30;                    // never 0
  bool draw_pointer = true;
};

}  // namespace zm
