#pragma once
// The rules every message loop of the program follows, apart from the system
// calls so they are tested natively: the quit message ends the loop; a
// failed receive is skipped (Wine fails GetMessageW when another process
// sends an oversized WM_COPYDATA, and that must not end anything); a failure
// that keeps repeating means receiving itself is broken, and the loop gives
// up instead of spinning for ever.
#include <functional>

namespace zm {

inline constexpr int kMaxMessageLoopFailures = 100;

enum class Received { Message, Quit, Failed };

struct MessagePump {
  std::function<Received()> receive;  // GetMessageW
  std::function<void()> dispatch;     // TranslateMessage and DispatchMessageW of what was received
};

enum class LoopEnd {
  Done,    // keep_going said no
  Quit,    // the quit message arrived
  Broken,  // kMaxMessageLoopFailures receives in a row failed
};

// Receives and dispatches while `keep_going` (when given) says so.
LoopEnd run_message_loop(const MessagePump& pump, const std::function<bool()>& keep_going = nullptr);

}  // namespace zm
