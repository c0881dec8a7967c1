#include "wnd/router.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace zm {
namespace {

using Log = std::vector<std::string>;

std::string value_of(const MainMessage& m) { return m.value ? " " + std::to_string(m.value) : std::string(); }

// A router over a real state; every action it runs borrows the state (as
// the real ones do) and writes its name into the log.
struct Fixture {
  StateHandle state = make_state();
  Log log;
  // Lets a test make one action do more, for example submit another.
  std::function<void(MainAction)> also;
  MessageRouter router{state, [this](const MainMessage& message) {
                         EXPECT_FALSE(state->borrowed()) << "an action must start with the state free";
                         if (auto s = state->borrow()) (*s)->record_time_text += "+";
                         log.push_back(action_name(message.action) + value_of(message));
                         if (also) also(message.action);
                       }};
};

TEST(MessageRouter, RunsAtOnceWhenTheStateIsFree) {
  Fixture f;
  f.router.submit(MainAction::WakeUp);
  f.router.submit(MainAction::Capture);
  EXPECT_EQ(f.log, (Log{"wake-up", "capture"}));
  EXPECT_EQ(f.router.pending(), 0u);
}

TEST(MessageRouter, DefersWhatFindsTheStateBorrowedAndReplaysItInOrderOnce) {
  Fixture f;
  {
    auto held = f.state->borrow();  // a handler inside a modal loop
    f.router.submit(MainAction::RequestQuit);
    f.router.submit(MainAction::WakeUp);
    f.router.submit(MainAction::About);
    EXPECT_TRUE(f.log.empty()) << "nothing may touch the state while it is borrowed";
    EXPECT_EQ(f.router.pending(), 3u);
  }
  EXPECT_EQ(f.log, (Log{"request quit", "wake-up", "about"}));
  EXPECT_EQ(f.router.pending(), 0u);
  EXPECT_EQ(f.state->borrow().value()->record_time_text, "+++") << "each took effect exactly once";

  // Later borrows find nothing left to replay.
  { auto again = f.state->borrow(); }
  EXPECT_EQ(f.log.size(), 3u);
}

TEST(MessageRouter, DeferredActionsKeepTheirValues) {
  Fixture f;
  {
    auto held = f.state->borrow();
    f.router.submit({MainAction::Timer, 2});
    f.router.submit({MainAction::Hotkey, 1});
    f.router.submit({MainAction::TrayEvent, 0x205});
  }
  EXPECT_EQ(f.log, (Log{"timer 2", "hotkey 1", "tray 517"}));
}

TEST(MessageRouter, WhatArrivesDuringAReplayQueuesBehindTheOlderActions) {
  Fixture f;
  bool sent = false;
  // The first replayed action runs a modal step with the state free, and a
  // message arrives meanwhile: it must not jump ahead of the two still
  // waiting.
  f.also = [&](MainAction action) {
    if (action == MainAction::ShowMain && !sent) {
      sent = true;
      f.router.submit(MainAction::Close);
    }
  };
  {
    auto held = f.state->borrow();
    f.router.submit(MainAction::ShowMain);
    f.router.submit(MainAction::WakeUp);
    f.router.submit(MainAction::Capture);
  }
  EXPECT_EQ(f.log, (Log{"show", "wake-up", "capture", "close"}));
}

TEST(MessageRouter, AnActionsOwnModalStepStillServesNewMessagesAtOnce) {
  Fixture f;
  // With nothing waiting, a message dispatched inside a running action's
  // message box runs nested, as it would without a router.
  f.also = [&](MainAction action) {
    if (action == MainAction::Capture) f.router.submit(MainAction::WakeUp);
  };
  f.router.submit(MainAction::Capture);
  EXPECT_EQ(f.log, (Log{"capture", "wake-up"}));
}

TEST(MessageRouter, AnActionThatBorrowsAgainLeavesTheRestForItsRelease) {
  Fixture f;
  // The first deferred action itself holds the state across a (simulated)
  // message loop in which another message arrives.
  f.also = [&](MainAction action) {
    if (action != MainAction::WakeUp) return;
    auto held = f.state->borrow();
    f.router.submit(MainAction::About);
    EXPECT_EQ(f.log, (Log{"wake-up"})) << "the rest waits while this action holds the state";
  };
  {
    auto held = f.state->borrow();
    f.router.submit(MainAction::WakeUp);
    f.router.submit(MainAction::Capture);
  }
  EXPECT_EQ(f.log, (Log{"wake-up", "capture", "about"}));
  EXPECT_EQ(f.router.pending(), 0u);
}

TEST(MessageRouter, GoingAwayUnhooksItselfFromTheState) {
  StateHandle state = make_state();
  Log log;
  {
    MessageRouter router(state, [&](const MainMessage& m) { log.push_back(action_name(m.action)); });
    auto held = state->borrow();
    router.submit(MainAction::WakeUp);
    held.reset();
  }
  { auto later = state->borrow(); }  // must not reach the destroyed router
  EXPECT_EQ(log, (Log{"wake-up"}));
}

}  // namespace
}  // namespace zm
