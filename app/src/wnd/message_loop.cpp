#include "wnd/message_loop.hpp"

namespace zm {

void run_message_loop(const MessagePump& pump) {
  int failures_in_a_row = 0;
  for (;;) {
    switch (pump.receive()) {
      case Received::Quit:
        return;
      case Received::Failed:
        if (++failures_in_a_row >= kMaxMessageLoopFailures) {
          pump.give_up();
          return;
        }
        break;
      case Received::Message:
        failures_in_a_row = 0;
        pump.dispatch();
        break;
    }
  }
}

}  // namespace zm
