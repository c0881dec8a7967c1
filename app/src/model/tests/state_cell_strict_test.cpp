// The cell as debug builds have it: a second borrow ends the process.
#define ZM_STRICT_STATE_BORROWS 1
#include "model/state_cell.hpp"

#include <gtest/gtest.h>

namespace zm {
namespace {

struct StrictRecord {
  int value = 0;
};

TEST(StateCellDeathTest, DebugBuildsEndTheProcessOnASecondBorrow) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        StateCell<StrictRecord> cell{StrictRecord{}};
        auto first = cell.borrow();
        auto second = cell.borrow();
      },
      "borrowed twice");
}

TEST(StateCellStrict, OneBorrowAtATimeIsFine) {
  StateCell<StrictRecord> cell{StrictRecord{}};
  for (int i = 0; i < 3; ++i) {
    auto b = cell.borrow();
    ASSERT_TRUE(b);
    (*b)->value = i;
  }
  EXPECT_EQ(cell.borrow().value()->value, 2);
}

}  // namespace
}  // namespace zm
