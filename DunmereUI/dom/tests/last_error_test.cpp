/*
 * Tests the per-thread last-error buffer. fail and fail_out_of_memory write a formatted message
 * and return the status they were given. Status codes keep fixed numbers. A message too long for
 * the buffer is cut to kLastErrorCapacity - 1 characters, and each thread reads only the message
 * it set itself, which is empty until it sets one.
 */
#include "dom/last_error.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

namespace dunmere::dom {
namespace {

TEST(LastError, FailFormatsTheMessageAndHandsBackTheStatus) {
  struct Case {
    EngineStatus (*call)();
    EngineStatus status;
    const char* message;
  };
  // In the '%.*s' row the precision 5 is applied to "Clickxyz", so only "Click" is printed. This
  // shows that the length argument, not a terminator, bounds what is read.
  const Case cases[] = {
      {[] { return fail(EngineStatus::BadArgument, "insert: bad argument"); }, EngineStatus::BadArgument,
       "insert: bad argument"},
      {[] { return fail(EngineStatus::BadArgument, "on: unknown event type '%.*s'", 5, "Clickxyz"); },
       EngineStatus::BadArgument, "on: unknown event type 'Click'"},
      {[] { return fail(EngineStatus::NativeFailure, "CreateWindowEx failed (%lu)", 1400ul); },
       EngineStatus::NativeFailure, "CreateWindowEx failed (1400)"},
      {[] { return fail_out_of_memory(); }, EngineStatus::OutOfMemory, "out of memory"},
      {[] { return fail(EngineStatus::AlreadyAttached, "%s", ""); }, EngineStatus::AlreadyAttached, ""},
  };
  for (const Case& c : cases) {
    // Writing "stale" first means a case passes only if the call really overwrites the buffer. The
    // last row shows that even an empty formatted message replaces it.
    set_last_error("stale");
    EXPECT_EQ(c.call(), c.status) << c.message;
    EXPECT_STREQ(last_error(), c.message);
  }
}

TEST(LastError, StatusCodesHaveTheirInterfaceValues) {
  EXPECT_EQ(static_cast<int>(EngineStatus::Ok), 0);
  EXPECT_EQ(static_cast<int>(EngineStatus::BadArgument), 1);
  EXPECT_EQ(static_cast<int>(EngineStatus::AlreadyAttached), 3);
  EXPECT_EQ(static_cast<int>(EngineStatus::NativeFailure), 4);
  EXPECT_EQ(static_cast<int>(EngineStatus::OutOfMemory), 5);
}

TEST(LastError, ALongMessageIsCutToTheBuffer) {
  const std::string name(100000, 'x');
  // The 24-character prefix plus 100000 'x' is far longer than the buffer. The expected text is
  // the first kLastErrorCapacity - 1 bytes of that string, which leaves one byte for the
  // terminator.
  set_last_error("on: unknown event type '%.*s'", static_cast<int>(name.size()), name.data());
  const char* message = last_error();
  ASSERT_EQ(std::strlen(message), kLastErrorCapacity - 1);
  const std::string expected = "on: unknown event type '" + name;
  EXPECT_EQ(std::string(message), expected.substr(0, kLastErrorCapacity - 1));
}

TEST(LastError, EachThreadHasItsOwnMessage) {
  set_last_error("insert: bad argument");
  std::string seen_before;
  std::string seen_after;
  std::thread other([&] {
    // A new thread reads an empty message rather than the main thread's, so each thread has its
    // own buffer.
    seen_before = last_error();
    set_last_error("attach: already attached");
    seen_after = last_error();
  });
  other.join();
  EXPECT_EQ(seen_before, "");
  EXPECT_EQ(seen_after, "attach: already attached");
  // After the join, the main thread still holds its own message; the other thread's set_last_error
  // did not touch it.
  EXPECT_STREQ(last_error(), "insert: bad argument");
}

}  // namespace
}  // namespace dunmere::dom
