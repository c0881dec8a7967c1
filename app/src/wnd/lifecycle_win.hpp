#pragma once
// Showing the main window and ending the run. Each borrows the state only
// while it reads or changes it; the message boxes they may show run with the
// state free.
#include "model/app_state.hpp"

namespace zm {

// The area window in Region mode; otherwise the main window, restored and
// brought to the front.
void show_main(const StateHandle& state);

// Refuses with "Recording is in progress." while a recording runs; otherwise
// closes the notice bar and the web session, removes the tray icon and
// destroys the main window, which ends the message loop.
void quit(const StateHandle& state);

// The system or the uninstaller asks: a running recording is stopped and
// its file finished first, then quit.
void request_quit(const StateHandle& state);

}  // namespace zm
