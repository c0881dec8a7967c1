#include "ui/message_loop.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace zm {
namespace {

using R = Received;

struct LoopCase {
  std::string name;
  std::vector<Received> received;  // what the receives answer, in order
  int stop_after_dispatches;       // keep_going says no after this many dispatches (-1: never asked)
  LoopEnd end;
  int dispatched;
};

void PrintTo(const LoopCase& c, std::ostream* os) { *os << c.name; }

std::vector<Received> repeated(Received r, int n, std::vector<Received> then = {}) {
  std::vector<Received> out(static_cast<std::size_t>(n), r);
  out.insert(out.end(), then.begin(), then.end());
  return out;
}

class MessageLoop : public ::testing::TestWithParam<LoopCase> {};

INSTANTIATE_TEST_SUITE_P(
    Rules, MessageLoop,
    ::testing::Values(
        LoopCase{"DispatchesUntilTheQuitMessage", {R::Message, R::Message, R::Quit, R::Message}, -1, LoopEnd::Quit, 2},
        LoopCase{"RunsUntilTheCallerIsDone", repeated(R::Message, 10), 3, LoopEnd::Done, 3},
        LoopCase{"DoneBeforeAnyMessage", repeated(R::Message, 10), 0, LoopEnd::Done, 0},
        LoopCase{"FailuresAreSkipped", {R::Failed, R::Message, R::Failed, R::Failed, R::Message}, 2, LoopEnd::Done, 2},
        LoopCase{"ARunOfFailuresGivesUp", repeated(R::Failed, kMaxMessageLoopFailures, {R::Message}), -1,
                 LoopEnd::Broken, 0},
        LoopCase{"AMessageStartsTheCountAgain",
                 repeated(R::Failed, kMaxMessageLoopFailures - 1,
                          repeated(R::Message, 1, repeated(R::Failed, kMaxMessageLoopFailures - 1, {R::Quit}))),
                 -1, LoopEnd::Quit, 1}),
    [](const auto& info) { return info.param.name; });

TEST_P(MessageLoop, FollowsTheRules) {
  const LoopCase& c = GetParam();
  std::size_t next = 0;
  int dispatched = 0;
  MessagePump pump;
  pump.receive = [&] {
    // Running past the script would mean the loop ignored a rule: end it.
    if (next >= c.received.size()) {
      ADD_FAILURE() << "received past the script";
      return R::Quit;
    }
    return c.received[next++];
  };
  pump.dispatch = [&] { ++dispatched; };
  const LoopEnd end = c.stop_after_dispatches < 0
                          ? run_message_loop(pump)
                          : run_message_loop(pump, [&] { return dispatched < c.stop_after_dispatches; });
  EXPECT_EQ(end, c.end);
  EXPECT_EQ(dispatched, c.dispatched);
}

}  // namespace
}  // namespace zm
