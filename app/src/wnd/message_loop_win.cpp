#include "wnd/message_loop_win.hpp"

#include <windows.h>

#include "ui/message_loop.hpp"
#include "win/message_pump_win.hpp"
#include "wnd/router.hpp"
#include "wnd/ui_globals_win.hpp"

namespace zm {

void run_main_message_loop() {
  MSG msg{};
  if (run_message_loop(thread_message_pump(msg)) != LoopEnd::Broken) return;
  // Receiving is broken: leave the orderly way, so the tray icon goes and a
  // recording is finished, rather than just returning.
  if (const auto handler = ui().handler; handler && handler->router) handler->router->submit(MainAction::RequestQuit);
  if (HWND window = ui().main_window; window && IsWindow(window)) DestroyWindow(window);
}

}  // namespace zm
