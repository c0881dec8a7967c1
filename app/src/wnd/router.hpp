#pragma once
// Turns the main window's messages into actions on the state, and makes sure
// none is lost: an action that finds the state borrowed (some handler kept it
// across a message loop, which the state's rule forbids) is deferred and
// replayed, in arrival order and exactly once, as soon as the borrow ends.
// Actions that arrive while older ones still wait queue behind them, so the
// order never changes.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>

#include "model/app_state.hpp"

namespace zm {

enum class MainAction {
  ShowMain,        // WM_USER 1
  RequestQuit,     // WM_USER 2, WM_QUERYENDSESSION, the loop giving up
  Capture,         // WM_COPYDATA {"command":"capture"}
  About,           // WM_COPYDATA {"command":"about"}
  WakeUp,          // WM_APP + 1
  Close,           // WM_CLOSE
  Hotkey,          // WM_HOTKEY; value: the hotkey's id
  Timer,           // WM_TIMER; value: the timer's id
  TrayEvent,       // the tray icon's callback; value: the mouse message
  TaskbarCreated,  // the shell (re)started: the tray icon must be added again
};

const char* action_name(MainAction action);

// An action and the one number some actions carry.
struct MainMessage {
  MainAction action;
  std::uint32_t value = 0;

  MainMessage(MainAction a, std::uint32_t v = 0) : action(a), value(v) {}  // NOLINT: an action alone reads well
};

class MessageRouter {
 public:
  // `run` carries an action out; it is called on this thread only, never
  // with the state borrowed by the router itself. The router becomes the
  // state cell's release hook.
  MessageRouter(StateHandle state, std::function<void(const MainMessage&)> run);
  ~MessageRouter();
  MessageRouter(const MessageRouter&) = delete;
  MessageRouter& operator=(const MessageRouter&) = delete;

  // Runs the action now, or defers it. Either way it will have taken effect
  // exactly once; a caller that must answer a sender (WM_COPYDATA) can
  // answer "accepted".
  void submit(const MainMessage& message);

  // Actions waiting for the state.
  std::size_t pending() const { return pending_.size(); }

 private:
  void replay();

  StateHandle state_;
  std::function<void(const MainMessage&)> run_;
  std::deque<MainMessage> pending_;
  bool replaying_ = false;
};

}  // namespace zm
