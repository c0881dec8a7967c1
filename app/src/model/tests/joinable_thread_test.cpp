#include "model/joinable_thread.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/recording.hpp"

namespace zm {
namespace {

using Log = std::vector<std::string>;

JoinableThread noted(Log& log, std::string name) {
  return JoinableThread([&log, name] { log.push_back("joined " + name); });
}

TEST(JoinableThread, EachThreadIsWaitedForExactlyOnce) {
  Log log;
  {
    JoinableThread a = noted(log, "a");
    JoinableThread moved = std::move(a);
    EXPECT_FALSE(a.joinable()) << "a moved-from owner holds nothing";
    moved = noted(log, "b");  // the thread held so far is waited for first
    EXPECT_EQ(log, Log{"joined a"});
    moved.join();
    moved.join();
  }
  EXPECT_EQ(log, (Log{"joined a", "joined b"}));
}

TEST(RecordingSession, DroppedItRaisesTheStopFlagThenWaitsInOrder) {
  Log log;
  auto stop = std::make_shared<std::atomic<bool>>(false);
  {
    RecordingSession session;
    session.stop = stop;
    session.threads.push_back(JoinableThread([&] { log.push_back(stop->load() ? "source after stop" : "source"); }));
    session.threads.push_back(noted(log, "encoder"));
    RecordingSession taken = std::move(session);
  }
  EXPECT_EQ(log, (Log{"source after stop", "joined encoder"})) << "the moved-from session waited for nothing";
}

}  // namespace
}  // namespace zm
