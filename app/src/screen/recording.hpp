#pragma once
// The capture flow's side of a recording: the recorded rectangle, the request
// built from the preferences, the elapsed-time text, what the state looks
// like once a recording has ended, and the texts the user is shown. The
// windows, timers and boxes are in recording_win.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "grab/frame_source.hpp"
#include "model/app_state.hpp"
#include "model/geometry.hpp"
#include "model/modes.hpp"
#include "output/file_system.hpp"
#include "record/request.hpp"
#include "record/session.hpp"
#include "text/error_text.hpp"

namespace zm {

inline constexpr std::string_view kCannotStartRecordingKey = "녹화를 시작할 수 없습니다.";
inline constexpr std::string_view kCannotContinueRecordingKey = "녹화를 계속할 수 없습니다.";
inline constexpr std::string_view kNoH264EncoderKey =
    "H.264 인코더를 찾을 수 없습니다.\n\n미디어 기능 팩을 설치해 주십시오.";
inline constexpr std::string_view kFileNotFoundKey = "\"%s\" 파일이 없습니다.";

// The time display before the first second and after the end.
inline constexpr std::string_view kZeroRecordTime = "00:00:00";

// An extent made even for the encoder: twice half of it rounded to the
// nearest integer (ties to even), at least 2. 481 gives 480, 483 gives 484.
std::int32_t even_extent(std::int64_t extent);
// The rectangle keeps its corner; width and height become even.
Rect even_recording_rect(const Rect& rect);

// Whole seconds of `frames` at `fps` as hours, minutes and seconds, each at
// least two digits: "00:00:07", "100:00:00".
std::string record_time_text(std::uint64_t frames, std::uint32_t fps);

// The request and the file of a new recording of `rect` for the output,
// from the preferences; `fs` names the log file inside the save folder.
struct RecordingPlan {
  RecordingFile file;
  RecordingRequest request;
};
RecordingPlan recording_plan(const Prefs& prefs, SaveTo output, const Rect& rect, const LocalStamp& now,
                             std::shared_ptr<PositionSource> position, FileSystem& fs);

// The component said that the system has no H.264 encoder at all.
bool is_missing_h264(const ErrorText& error);

// What the user reads when a recording does not start: the H.264 message,
// or "Cannot start recording.", a blank line and the error.
std::string recording_start_failure_message(std::string_view language, const ErrorText& error);
// "Cannot continue recording.", a blank line and the error.
std::string recording_failure_message(std::string_view language, const ErrorText& error);
// "\"ZelmoraCodec.dll\" file not found." in the language; quotes around the
// name are not doubled.
std::string codec_missing_message(std::string_view language, std::string_view file_name);

// A recording started: the state holds it and the flow is busy.
void begin_recording(AppState& state, RecordingSession session);
// A recording ended (its report arrived, or quitting finished it): the
// session is gone, the flow is free, the time display is back at zero.
void end_recording(AppState& state);

}  // namespace zm
