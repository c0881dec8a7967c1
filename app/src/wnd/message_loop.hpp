#pragma once
// The shape of the message loop, apart from the system calls so its rules
// are tested natively: only the quit message ends it; a failed receive is
// skipped (Wine fails GetMessageW when another process sends an oversized
// WM_COPYDATA, and that must not end the program); a failure that keeps
// repeating means the loop itself is broken, and then the program leaves the
// orderly way, through quitting, instead of just returning.
#include <functional>

namespace zm {

inline constexpr int kMaxMessageLoopFailures = 100;

enum class Received { Message, Quit, Failed };

struct MessagePump {
  std::function<Received()> receive;  // GetMessageW
  std::function<void()> dispatch;     // TranslateMessage and DispatchMessageW of what was received
  std::function<void()> give_up;      // request_quit, then make sure the window is gone
};

// Returns when the quit message arrives, or after `give_up` has run once
// kMaxMessageLoopFailures receives in a row have failed.
void run_message_loop(const MessagePump& pump);

}  // namespace zm
