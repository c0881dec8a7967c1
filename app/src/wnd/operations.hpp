#pragma once
// What the main window asks of the modules around it: the capture flow, the
// area window, the tray, the recording and web sessions, text recognition
// and upload. Start-up fills the table with the real modules (or their
// stand-ins while a module is not built yet); tests fill it with recorders.
// An empty entry is skipped.
//
// Every entry receives the state handle, not a borrowed state: an entry may
// show a message box or run another modal step, so it borrows only for as
// long as it reads or changes the record (see state_cell.hpp).
#include <functional>
#include <string>

#include "model/app_state.hpp"

namespace zm {

struct MainWindowOps {
  // Remote commands (WM_COPYDATA) and the hotkey.
  std::function<void(const StateHandle&)> capture_action;
  std::function<void(const StateHandle&)> open_about;
  // show_main in Region mode.
  std::function<void(const StateHandle&)> show_area_window;
  // The main window's timers other than its own: 1 the colour under the
  // pointer, 2 the recording's elapsed time.
  std::function<void(const StateHandle&, unsigned timer_id)> timer;
  // The settings window on one of its pages ("general", ...); an empty page
  // opens it where the user left it.
  std::function<void(const StateHandle&, const std::string& page)> open_settings;
  // Quitting.
  std::function<void()> close_notice_bar;
  std::function<void(const StateHandle&)> end_web_session;
  // The session has already been taken out of the state: raise its stop
  // flag, let its worker finish the file, end it (the state is told that no
  // recording runs any more).
  std::function<void(const StateHandle&, RecordingSession)> stop_recording_and_wait;
  // The wake-up message's work, in the drain order.
  std::function<void(const StateHandle&, OcrOutcome)> ocr_outcome;
  std::function<void(const StateHandle&, UploadOutcome)> upload_outcome;
  std::function<void(const StateHandle&)> recording_status;
  std::function<void(const StateHandle&)> web_session_messages;
};

}  // namespace zm
