#pragma once
// A snapshot of what a still capture's delivery needs from the application
// state, and the small facts derived from it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/app_state.hpp"
#include "model/modes.hpp"

namespace zm {

using Bytes = std::vector<std::uint8_t>;

struct OutputRequest {
  bool ocr_ready = false;
  std::uint64_t ocr_language = 0;
  std::string language;
  std::string folder;
  SharedSlot<OcrOutcome> ocr_slot;
  SharedSlot<UploadOutcome> upload_slot;
  AreaKind area = AreaKind::FullScreen;
  SaveTo save_to = SaveTo::Png;
  std::uint32_t jpeg_quality = 1;
  std::uint32_t webp_quality = 1;
  bool mouse = true;
  bool autocopy = false;
  SoundTiming sound = SoundTiming::Before;
  FileNaming file_naming = FileNaming::Sequence1;
};

OutputRequest make_output_request(const AppState& state);

// Quality index to percent: 100, 90, 80, 70, 60; above 4 gives 90.
std::uint32_t quality_percent(std::uint32_t index);

// File extension of a still-image output ("png", "jpg", "gif", "bmp", "webp"); empty for the others.
std::string_view image_extension(SaveTo save_to);

// The local time a file name is made from.
struct LocalStamp {
  std::uint16_t year = 0;
  std::uint16_t millisecond = 0;
  std::uint8_t month = 0;
  std::uint8_t day = 0;
  std::uint8_t hour = 0;
  std::uint8_t minute = 0;
  std::uint8_t second = 0;
};

}  // namespace zm
