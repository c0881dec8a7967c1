#pragma once
// Recording from the capture flow on Windows: starting and stopping a session
// from the capture action, the elapsed-time timer of the main window, the
// session's report after the wake-up message, and ending it for quit. Every
// operation takes the state handle and borrows only while it reads or writes
// the record: message boxes and waiting for the file run with the state free.
#include <windows.h>

#include <optional>

#include "model/app_state.hpp"
#include "model/modes.hpp"
#include "text/error_text.hpp"

namespace zm {

// The main window's timer that shows the elapsed recording time.
inline constexpr UINT_PTR kRecordTimerId = 2;
inline constexpr UINT kRecordTimerMs = 100;

// The capture action for a recording pair with nothing under way.
void start_recording(const StateHandle& state, AreaKind area, SaveTo save_to);
// The capture action while recording: the session ends by itself and reports.
void stop_recording(const StateHandle& state);

// Timer 2: the current frame as elapsed time, shown when it changes.
void on_record_timer(const StateHandle& state);

// The wake-up message: when the session has reported its end, it is dropped
// and the flow is told, with the error if there was one.
void recording_status(const StateHandle& state);

// Quitting: the session was taken out of the state; the file is finished
// before this returns, and nothing is shown.
void stop_recording_and_wait(const StateHandle& state, RecordingSession session);

// The recording has ended: the state, the timers and the windows go back to
// no recording; `error`, when `tell` is set, is shown.
void on_recording_finished(const StateHandle& state, const std::optional<ErrorText>& error, bool tell);

}  // namespace zm
