#pragma once
// The UI thread's message loop (message_loop.hpp over GetMessageW).
namespace zm {

// Runs until the main window is destroyed. If receiving keeps failing, the
// run ends through request_quit, so the tray icon goes and a recording is
// finished; the window is destroyed even if quitting was refused.
void run_main_message_loop();

}  // namespace zm
