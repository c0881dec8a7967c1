/*
 * Drives a recording's life on the UI thread. start_recording checks the codec, builds the plan
 * and starts a session whose wake-up posts to the main window; stop_recording only asks the
 * session to stop. recording_status runs on the wake-up, takes the session's reported end and
 * calls on_recording_finished, which resets the state, the timer and the windows. A 100 ms timer
 * turns the session's frame counter into elapsed-time text. Preferences and language are copied
 * out under a short borrow, so error boxes and blocking waits run with the state free.
 */
#include "screen/recording_win.hpp"

#include <string>
#include <utility>

#include "grab/screen_win.hpp"
#include "grab/target.hpp"
#include "output/file_system_win.hpp"
#include "output/output_platform_win.hpp"
#include "record/codec_win.hpp"
#include "record/session.hpp"
#include "record/session_win.hpp"
#include "screen/capture_flow_win.hpp"
#include "screen/capture_seams_win.hpp"
#include "screen/recording.hpp"
#include "wnd/ui_globals_win.hpp"

namespace zm {
namespace {

HWND main_window() { return ui().main_window; }

void show_error(std::string_view language, std::string_view text) {
  Win32OutputPlatform(main_window()).show_error(language, text);
}

// The area of the mode: the area window's hole for a Region (its stored
// place until the window exists), otherwise the monitor under the pointer.
Rect recording_area(AreaKind area) {
  if (area == AreaKind::Region) {
    if (const std::optional<Rect> hole = seam_area_capture_rect()) return *hole;
  }
  return resolve_target(CaptureTarget::monitor_under_pointer());
}

}  // namespace

void start_recording(const StateHandle& state, AreaKind area, SaveTo save_to) {
  Prefs prefs;
  std::string language;
  {
    // Copies are taken here, so everything after this block, boxes included, runs with the state
    // free.
    const auto s = state->borrow();
    if (!s) return;
    prefs = (*s)->prefs;
    language = (*s)->language;
  }

  // Only MP4 depends on the codec check; GIF and WebP skip it.
  if (save_to == SaveTo::Mp4) {
    if (const CodecCheck& codec = check_codec(); !codec) {
      show_error(language, codec_missing_message(language, codec.error().file_name));
      return;
    }
  }

  // even_recording_rect keeps the corner and makes width and height even, for example 1921 by 1081
  // becoming 1920 by 1080.
  const Rect rect = even_recording_rect(recording_area(area));
  Win32FileSystem fs;
  const LocalStamp now = Win32OutputPlatform(main_window()).now();
  RecordingPlan plan = recording_plan(prefs, save_to, rect, now,
                                      area == AreaKind::Region ? seam_area_position_source() : nullptr, fs);
  HWND window = main_window();
  auto session = start_session_in_new_file(fs, plan.file, std::move(plan.request),
                                           win32_session_services([window] { post_wakeup(window); }));
  // Nothing has been put in the state yet, so a failed start needs only the box.
  if (!session) {
    show_error(language, recording_start_failure_message(language, session.error()));
    return;
  }

  {
    const auto s = state->borrow();
    if (!s) {
      // Cannot happen on the UI thread; the file is finished rather than
      // left to a session nobody holds.
      finish_session_blocking(std::move(*session));
      return;
    }
    begin_recording(**s, std::move(*session));
  }
  // These run only once the state holds the session and the borrow has ended.
  seam_show_record_time(std::string(kZeroRecordTime));
  seam_show_recording(state, true);
  SetTimer(main_window(), kRecordTimerId, kRecordTimerMs, nullptr);
  update_color_timer(state);
}

void stop_recording(const StateHandle& state) {
  const auto s = state->borrow();
  // Nothing is waited for or cleared here. The session reports its end later through the wake-up,
  // which recording_status handles.
  if (s && (*s)->recording) stop_session(*(*s)->recording);
}

void on_record_timer(const StateHandle& state) {
  std::optional<std::string> changed;
  bool recording = false;
  if (const auto s = state->borrow()) {
    AppState& st = **s;
    // When current_frame is absent, the timer stops itself below, just as when no recording
    // exists.
    if (st.recording && st.recording->current_frame) {
      recording = true;
      std::string text = record_time_text(st.recording->current_frame->load(), st.recording->fps);
      // At 100 ms ticks the whole-second text changes about once in ten ticks, so the window is
      // updated only on a change, after the borrow ends.
      if (text != st.record_time_text) {
        st.record_time_text = text;
        changed = std::move(text);
      }
    }
  }
  if (!recording) {
    KillTimer(main_window(), kRecordTimerId);
    return;
  }
  if (changed) seam_show_record_time(*changed);
}

void recording_status(const StateHandle& state) {
  std::optional<RecordingEnd> end;
  std::optional<RecordingSession> finished;
  {
    const auto s = state->borrow();
    // Wake-ups that come before the end is reported, or for other reasons, return without change.
    if (!s || !(*s)->recording || !(*s)->recording->result) return;
    end = (*s)->recording->result->take();
    if (!end) return;
    // The session is moved out so that it is destroyed below, outside the borrow.
    finished = std::exchange((*s)->recording, std::nullopt);
  }
  // Its threads are done (the wake-up was the encoder's last act): waiting
  // for them costs nothing, and nothing is left running.
  finished.reset();
  on_recording_finished(state, end->error, true);
}

void stop_recording_and_wait(const StateHandle& state, RecordingSession session) {
  // What the session reports is of no interest to a program that is quitting.
  static_cast<void>(finish_session_blocking(std::move(session)));
  // tell is false, so no failure box appears for a program that is quitting.
  on_recording_finished(state, std::nullopt, false);
}

void on_recording_finished(const StateHandle& state, const std::optional<ErrorText>& error, bool tell) {
  std::string language;
  {
    const auto s = state->borrow();
    if (!s) return;
    // The state is reset first. KillTimer, the windows and any box follow with the borrow
    // released.
    end_recording(**s);
    language = (*s)->language;
  }
  KillTimer(main_window(), kRecordTimerId);
  seam_show_recording(state, false);
  update_color_timer(state);
  // The box comes last, once everything else is back to no recording.
  if (error && tell) show_error(language, recording_failure_message(language, *error));
}

}  // namespace zm
