#include "ui/message_loop.hpp"

namespace zm {

LoopEnd run_message_loop(const MessagePump& pump, const std::function<bool()>& keep_going) {
  int failures_in_a_row = 0;
  while (!keep_going || keep_going()) {
    switch (pump.receive()) {
      case Received::Quit:
        return LoopEnd::Quit;
      case Received::Failed:
        if (++failures_in_a_row >= kMaxMessageLoopFailures) return LoopEnd::Broken;
        break;
      case Received::Message:
        failures_in_a_row = 0;
        pump.dispatch();
        break;
    }
  }
  return LoopEnd::Done;
}

}  // namespace zm
