// The cell as release builds have it: a second borrow is refused, not fatal.
#define ZM_STRICT_STATE_BORROWS 0
#include "model/state_cell.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zm {
namespace {

struct Record {
  int value = 0;
};

TEST(StateCell, RefusesASecondBorrowUntilTheFirstEnds) {
  StateCell<Record> cell{Record{}};
  {
    auto b = cell.borrow();
    ASSERT_TRUE(b);
    (*b)->value = 7;
    EXPECT_TRUE(cell.borrowed());
    EXPECT_FALSE(cell.borrow()) << "a second borrow must not alias the first";
    EXPECT_TRUE(cell.borrowed()) << "the refused borrow must not end the first";
  }
  EXPECT_FALSE(cell.borrowed());
  auto again = cell.borrow();
  ASSERT_TRUE(again);
  EXPECT_EQ((*again)->value, 7);
}

TEST(StateCell, ReleaseHookRunsAfterEachBorrowEndsAndMayBorrowItself) {
  StateCell<Record> cell{Record{}};
  std::vector<std::string> seen;
  cell.set_release_hook([&] {
    seen.push_back(cell.borrowed() ? "still borrowed" : "free");
    // A hook that replays work borrows again; that borrow's own release
    // comes back here, so the hook must not loop for ever.
    if (seen.size() == 1) {
      auto b = cell.borrow();
      ASSERT_TRUE(b);
      (*b)->value += 1;
    }
  });
  { auto b = cell.borrow(); }
  EXPECT_EQ(seen, (std::vector<std::string>{"free", "free"}));
  EXPECT_EQ(cell.borrow().value()->value, 1);
}

TEST(StateCell, AMovedBorrowReleasesOnce) {
  StateCell<Record> cell{Record{}};
  int releases = 0;
  cell.set_release_hook([&] { ++releases; });
  {
    auto first = cell.borrow();
    ASSERT_TRUE(first);
    auto second = std::move(*first);
    first.reset();
    EXPECT_EQ(releases, 0) << "the moved-from borrow must not end the borrow";
    EXPECT_TRUE(cell.borrowed());
  }
  EXPECT_EQ(releases, 1);
}

}  // namespace
}  // namespace zm
