#pragma once
// The capture flow on Windows: what the hotkey, a remote command and the
// timers of the main window do, and how a chosen mode is applied to the
// overlays. Every operation takes the state handle and borrows only while it
// reads or writes the record: the drag overlay, the message boxes and the
// clipboard's box all run with the state free.
#include <windows.h>

#include <functional>

#include "grab/target.hpp"
#include "model/app_state.hpp"
#include "output/request.hpp"
#include "prefs/store.hpp"
#include "screen/capture_flow.hpp"

namespace zm {

// The main window's timer that follows the colour under the pointer.
inline constexpr UINT_PTR kColorTimerId = 1;
inline constexpr UINT kColorTimerMs = 100;

// The capture hotkey, the "capture" command, the area window's action button.
void capture_action(const StateHandle& state);

// One still picture of `target`, delivered as `request` says. True when the
// output goes on in the background (text recognition, upload).
bool capture_region(const OutputRequest& request, const CaptureTarget& target);

// The main window's timers of the capture flow (1: the colour under the
// pointer; 2: the recording's elapsed time).
void on_main_timer(const StateHandle& state, unsigned timer_id);

// Runs the colour timer exactly while the colour picker is the mode and no
// recording runs; called after every change of either.
void update_color_timer(const StateHandle& state);

// The mode stored in the state, applied to the overlays and the browser: the
// area window, the window guide, the browser session, the colour timer.
// `from_user` brings the area window to the front. Shows what the user must
// be told (no browser for the web mode).
void apply_mode(const StateHandle& state, bool from_user);

// The main window's choice of a mode: the state changed (change_mode), the
// mode and a refused output written to the store, the mode applied.
void set_mode(const StateHandle& state, AreaKind mode, bool from_user);

// The wake-up message's share of the web session: its results in order
// (on_web_result), until none is left or the browser has closed.
void web_session_messages(const StateHandle& state);
// One result of the web session: a picture decoded and delivered, an error
// shown, the browser's end followed by the mode used before the web mode.
void on_web_result(const StateHandle& state, WebResult result);
// Quitting: the session is taken out of the state and dropped with the state
// free (dropping waits for its thread, which closes the browser).
void end_web_session(const StateHandle& state);

// Start-up: the stored mode applied. What the user must be told about it is
// handed back, to be shown once the set-up is finished and the state is
// free; empty when nothing.
std::function<void()> apply_mode_at_startup(const StateHandle& state);

}  // namespace zm
