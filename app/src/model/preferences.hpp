#pragma once
// The preferences as the running program holds them. Reading and writing
// them is the preference module's job; this is only the record.
#include <cstdint>
#include <string>

#include "model/modes.hpp"

namespace zm {

// The area window's colours, as 0xRRGGBB.
inline constexpr std::uint32_t kAreaColors[8] = {0x3D84DD, 0x2E9E5B, 0x16A2B8, 0x7B52D6,
                                                 0xD6449A, 0xE0781F, 0x5C6B7A, 0x2B2B2B};
// The recording limits in minutes (0: none) and the frame rates of animated
// recordings the user can choose; a stored value is accepted only when it is
// one of them.
inline constexpr std::uint32_t kRecordLimits[5] = {0, 30, 60, 120, 240};
inline constexpr std::uint32_t kAnimFps[3] = {10, 15, 20};
// JPEG and WebP quality by stored index.
inline constexpr std::uint32_t kQualityPercents[5] = {100, 90, 80, 70, 60};

struct Prefs {
  std::string path;
  AreaKind area = AreaKind::FullScreen;
  SaveTo saveto = SaveTo::Png;
  std::uint32_t jpeg_quality = 1;
  std::uint32_t webp_quality = 1;
  std::uint32_t record_limit = 0;
  std::uint32_t anim_fps = 10;
  std::uint32_t color_model = 1;
  std::uint32_t area_color = 0x3D84DD;
  bool audio = false;
  bool mouse = true;
  bool mouse_rec = true;
  bool autocopy = false;
  bool ffmpeg_log = false;
  FileNaming append = FileNaming::Sequence1;
  SoundTiming sound = SoundTiming::Before;

  bool operator==(const Prefs&) const = default;
};

}  // namespace zm
