#include "wnd/router.hpp"

#include <cstdio>
#include <utility>

namespace zm {

const char* action_name(MainAction action) {
  switch (action) {
    case MainAction::ShowMain: return "show";
    case MainAction::RequestQuit: return "request quit";
    case MainAction::Capture: return "capture";
    case MainAction::About: return "about";
    case MainAction::WakeUp: return "wake-up";
    case MainAction::Close: return "close";
    case MainAction::Hotkey: return "hotkey";
    case MainAction::Timer: return "timer";
    case MainAction::TrayEvent: return "tray";
    case MainAction::TaskbarCreated: return "taskbar created";
  }
  return "?";
}

MessageRouter::MessageRouter(StateHandle state, std::function<void(const MainMessage&)> run)
    : state_(std::move(state)), run_(std::move(run)) {
  state_->set_release_hook([this] { replay(); });
}

MessageRouter::~MessageRouter() { state_->set_release_hook(nullptr); }

void MessageRouter::submit(const MainMessage& message) {
  // Nothing older waits and nobody holds the state: the ordinary case. A
  // message dispatched from inside a running action's modal step lands here
  // too and runs nested, as it would without the router.
  if (pending_.empty() && !state_->borrowed()) {
    run_(message);
    return;
  }
  pending_.push_back(message);
#ifndef NDEBUG
  if (state_->borrowed()) {
    // A handler broke the rule: it kept the state across a message loop.
    std::fprintf(stderr, "warning: %s deferred: the application state is borrowed\n", action_name(message.action));
  }
#endif
  if (!state_->borrowed()) replay();
}

void MessageRouter::replay() {
  // A replayed action borrows and releases the state itself; those releases
  // come back here and must not start a second, nested replay.
  if (replaying_) return;
  replaying_ = true;
  while (!pending_.empty() && !state_->borrowed()) {
    const MainMessage message = pending_.front();
    pending_.pop_front();
    run_(message);
  }
  replaying_ = false;
}

}  // namespace zm
