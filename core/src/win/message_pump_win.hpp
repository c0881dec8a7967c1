#pragma once
// GetMessageW and its dispatch as a MessagePump (ui/message_loop.hpp), for
// every loop of the UI thread: the main loop and the overlays' nested ones.
#include <windows.h>

#include "ui/message_loop.hpp"

namespace zm {

// Receives into `msg`, which the caller keeps: after a Quit its wParam is
// the exit code to pass on.
MessagePump thread_message_pump(MSG& msg);

}  // namespace zm
