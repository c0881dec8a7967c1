#include "wnd/ui_globals_win.hpp"

#include <utility>

#include "wnd/window_proc_win.hpp"

namespace zm {

UiGlobals& ui() {
  static thread_local UiGlobals globals;
  return globals;
}

void install_main_window_handler(StateHandle state, MainWindowOps ops) {
  auto handler = std::make_shared<MainWindowHandler>();
  handler->state = std::move(state);
  handler->ops = std::move(ops);
  handler->router = std::make_unique<MessageRouter>(handler->state, run_main_action);
  ui().handler = std::move(handler);
}

void clear_ui_globals() {
  // The router unhooks itself from the state before the globals forget it.
  ui() = UiGlobals{};
}

void post_wakeup(HWND main_window) { PostMessageW(main_window, kWakeUpMessage, 0, 0); }

}  // namespace zm
