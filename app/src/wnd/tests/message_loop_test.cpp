/*
 * Drives run_message_loop with a scripted MessagePump whose receive callback returns the script's
 * Received values in turn, while dispatch and give-up only write to a log. The tests check that
 * the loop stops at Quit without receiving again and that a message resets the count of
 * consecutive failures. They also check that reaching kMaxMessageLoopFailures failures calls
 * give-up once and then returns.
 */
#include "wnd/message_loop.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace zm {
namespace {

// Feeds the loop a script of receive results and records what it does.
struct ScriptedPump {
  explicit ScriptedPump(std::vector<Received> s) : script(std::move(s)) {}
  std::vector<Received> script;
  std::size_t next = 0;
  std::vector<std::string> log;

  MessagePump pump() {
    return MessagePump{
        [this] {
          // Past the script, the receive is logged and Quit is returned, so a loop that never
          // stops still ends and the overrun shows in the log.
          if (next >= script.size()) {
            log.push_back("receive past the script");
            return Received::Quit;
          }
          return script[next++];
        },
        [this] { log.push_back("dispatch"); },
        [this] { log.push_back("give up"); },
    };
  }
};

std::vector<Received> repeat(Received r, int n) { return std::vector<Received>(static_cast<std::size_t>(n), r); }

TEST(MessageLoop, DispatchesUntilTheQuitMessage) {
  ScriptedPump p({Received::Message, Received::Message, Received::Quit, Received::Message});
  run_message_loop(p.pump());
  EXPECT_EQ(p.log, (std::vector<std::string>{"dispatch", "dispatch"}));
  // next is 3: the Message after the Quit was never taken.
  EXPECT_EQ(p.next, 3u) << "nothing is received after the quit message";
}

TEST(MessageLoop, SkipsFailedReceivesThatAreFollowedByMessages) {
  std::vector<Received> script = repeat(Received::Failed, kMaxMessageLoopFailures - 1);
  script.push_back(Received::Message);
  // The count starts again after a message.
  for (Received r : repeat(Received::Failed, kMaxMessageLoopFailures - 1)) script.push_back(r);
  script.push_back(Received::Quit);
  ScriptedPump p(script);
  run_message_loop(p.pump());
  EXPECT_EQ(p.log, (std::vector<std::string>{"dispatch"}));
}

TEST(MessageLoop, LeavesThroughQuittingWhenReceivingKeepsFailing) {
  // With kMaxMessageLoopFailures failures in a row, the last one triggers give-up; next then
  // equals that count, so the trailing Message is never received.
  std::vector<Received> script = repeat(Received::Failed, kMaxMessageLoopFailures);
  script.push_back(Received::Message);
  ScriptedPump p(script);
  run_message_loop(p.pump());
  EXPECT_EQ(p.log, (std::vector<std::string>{"give up"})) << "give up once, then return";
  EXPECT_EQ(p.next, static_cast<std::size_t>(kMaxMessageLoopFailures));
}

}  // namespace
}  // namespace zm
