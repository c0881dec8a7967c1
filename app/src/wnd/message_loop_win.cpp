#include "wnd/message_loop_win.hpp"

#include <windows.h>

#include "wnd/message_loop.hpp"
#include "wnd/router.hpp"
#include "wnd/ui_globals_win.hpp"

namespace zm {

void run_main_message_loop() {
  MSG msg{};
  MessagePump pump;
  pump.receive = [&msg] {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) return Received::Quit;
    return got < 0 ? Received::Failed : Received::Message;
  };
  pump.dispatch = [&msg] {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  };
  pump.give_up = [] {
    if (const auto handler = ui().handler; handler && handler->router) {
      handler->router->submit(MainAction::RequestQuit);
    }
    if (HWND window = ui().main_window; window && IsWindow(window)) DestroyWindow(window);
  };
  run_message_loop(pump);
}

}  // namespace zm
