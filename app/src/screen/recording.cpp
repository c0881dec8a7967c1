/*
 * Helpers behind a recording that touch no window. The captured rectangle is made even-sized for
 * the encoder, a RecordingPlan is built from the preferences and the chosen output, and the frame
 * counter becomes hh:mm:ss text. User messages are assembled from translated keys and error text.
 * begin_recording and end_recording are the only functions here that change AppState, and both
 * reset the time text to zero, so a started and an ended recording both show 00:00:00.
 */
#include "screen/recording.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "i18n/language.hpp"

namespace zm {
namespace {

void append_two_digits(std::string& out, std::uint64_t value) {
  // Only single digits are padded. Hours past 99 keep all their digits, so 100 hours gives "100".
  if (value < 10) out += '0';
  out += std::to_string(value);
}

// Every output other than the two animation formats records MP4, so the file ends in mp4.
std::string_view extension_of(SaveTo output) {
  switch (output) {
    case SaveTo::GifVideo:
      return "gif";
    case SaveTo::WebPVideo:
      return "webp";
    default:
      return "mp4";
  }
}

// Only these minute counts enable the video limit. Any other stored value, such as 45 or 0, means
// no limit.
bool is_video_limit(std::uint32_t minutes) {
  return minutes == 30 || minutes == 60 || minutes == 120 || minutes == 240;
}

}  // namespace

std::int32_t even_extent(std::int64_t extent) {
  // Half of an integer is a whole or a half: a half is rounded to the even
  // neighbour, everything else stays.
  std::int64_t half = extent / 2;
  // This runs for odd extents only. C++ division truncates toward zero, so for negatives
  // floor_half first steps one down. 483: half 241 is odd and becomes 242, giving 484. 481: half
  // 240 stays, giving 480. -3: floor_half -2, giving -4 before the clamp.
  if (extent % 2 != 0) {
    const std::int64_t floor_half = extent >= 0 ? half : half - 1;
    half = floor_half % 2 == 0 ? floor_half : floor_half + 1;
  }
  // The clamp gives 2 for 0, 1 and negatives. Its upper bound, INT32_MAX - 1, is even, so the
  // result stays even and fits an int32.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(2 * half, 2, INT32_MAX - 1));
}

Rect even_recording_rect(const Rect& rect) {
  return rect_with_size(rect.left, rect.top, even_extent(rect.width()), even_extent(rect.height()));
}

std::string record_time_text(std::uint64_t frames, std::uint32_t fps) {
  // Seconds are truncated, and an fps of zero counts as 1, so there is no division by zero. 215
  // frames at 30 fps is 7 s, "00:00:07".
  const std::uint64_t seconds = frames / std::max<std::uint32_t>(fps, 1);
  std::string text;
  append_two_digits(text, seconds / 3600);
  text += ':';
  append_two_digits(text, (seconds / 60) % 60);
  text += ':';
  append_two_digits(text, seconds % 60);
  return text;
}

RecordingPlan recording_plan(const Prefs& prefs, SaveTo output, const Rect& rect, const LocalStamp& now,
                             std::shared_ptr<PositionSource> position, FileSystem& fs) {
  RecordingPlan plan;
  plan.file.folder = prefs.path;
  plan.file.naming = prefs.append;
  plan.file.extension = std::string(extension_of(output));
  plan.file.stamp = now;

  RecordingRequest& r = plan.request;
  r.rect = rect;
  r.position = std::move(position);
  r.draw_pointer = prefs.mouse_rec;
  if (output == SaveTo::GifVideo || output == SaveTo::WebPVideo) {
    if (output == SaveTo::GifVideo) {
      r.format = recording_format::Gif{};
    } else {
      // An index past the quality table falls back to 90.
      const std::uint32_t index = prefs.webp_quality;
      r.format = recording_format::WebP{index < std::size(kQualityPercents) ? kQualityPercents[index] : 90};
    }
    r.audio = false;
    // Animations default to 10 fps, always stop after 60 seconds and carry no sound.
    r.fps = prefs.anim_fps == 0 ? 10 : prefs.anim_fps;
    r.limit_enabled = true;
    r.limit_seconds = 60;
  } else {
    recording_format::Mp4 mp4;
    // The encoder's log goes into the save folder only when the preference asks for it.
    if (prefs.ffmpeg_log) mp4.log_path = fs.join(prefs.path, "ffmpeg.log");
    r.format = std::move(mp4);
    r.audio = prefs.audio;
    r.fps = 30;
    // Video is fixed at 30 fps. record_limit is in minutes, so 60 becomes 3600 seconds.
    r.limit_enabled = is_video_limit(prefs.record_limit);
    r.limit_seconds = r.limit_enabled ? prefs.record_limit * 60 : 0;
  }
  return plan;
}

// A translation key never counts as this case; only raw component text starting with "H.264" does.
bool is_missing_h264(const ErrorText& error) { return !error.is_key() && error.raw().starts_with("H.264"); }

std::string recording_start_failure_message(std::string_view language, const ErrorText& error) {
  if (is_missing_h264(error)) return std::string(tr(kNoH264EncoderKey, language));
  std::string text(tr(kCannotStartRecordingKey, language));
  text += "\n\n";
  text += translate_error(error, language);
  return text;
}

std::string recording_failure_message(std::string_view language, const ErrorText& error) {
  std::string text(tr(kCannotContinueRecordingKey, language));
  text += "\n\n";
  text += translate_error(error, language);
  return text;
}

std::string codec_missing_message(std::string_view language, std::string_view file_name) {
  while (!file_name.empty() && file_name.front() == '"') file_name.remove_prefix(1);
  while (!file_name.empty() && file_name.back() == '"') file_name.remove_suffix(1);
  std::string text(tr(kFileNotFoundKey, language));
  // The template already quotes the name, hence the stripping above. Only the first %s is
  // replaced, and a template without one is returned as it is.
  if (const std::size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, file_name);
  return text;
}

void begin_recording(AppState& state, RecordingSession session) {
  state.recording = std::move(session);
  state.capture_busy = true;
  state.record_time_text = std::string(kZeroRecordTime);
}

void end_recording(AppState& state) {
  state.recording.reset();
  state.capture_busy = false;
  state.record_time_text = std::string(kZeroRecordTime);
}

}  // namespace zm
