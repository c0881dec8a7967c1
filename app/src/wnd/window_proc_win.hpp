#pragma once
// The main window's procedure: messages from other processes and from our
// own workers become actions on the state (router.hpp).
#include <windows.h>

#include "wnd/router.hpp"

namespace zm {

LRESULT CALLBACK main_window_proc(HWND window, UINT msg, WPARAM wp, LPARAM lp);

// Carries one action out with the installed handler; the router calls it.
void run_main_action(const MainMessage& message);

}  // namespace zm
