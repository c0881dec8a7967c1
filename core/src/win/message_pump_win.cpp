#include "win/message_pump_win.hpp"

namespace zm {

MessagePump thread_message_pump(MSG& msg) {
  MessagePump pump;
  pump.receive = [&msg] {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) return Received::Quit;
    // Not only -1: Wine answers a failed receive with a status code.
    return got < 0 ? Received::Failed : Received::Message;
  };
  pump.dispatch = [&msg] {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  };
  return pump;
}

}  // namespace zm
