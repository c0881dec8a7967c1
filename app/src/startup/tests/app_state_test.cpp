#include "startup/app_state.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace zm {
namespace {

TEST(StateCell, RefusesASecondBorrowUntilTheFirstEnds) {
  StateCell<AppState> cell{AppState{}};
  {
    auto b = cell.try_borrow();
    ASSERT_TRUE(b);
    (*b)->quitting = true;
    EXPECT_FALSE(cell.try_borrow());
  }
  auto again = cell.try_borrow();
  ASSERT_TRUE(again);
  EXPECT_TRUE((*again)->quitting);
}

TEST(ResultSlot, HandsOneValueFromAWorkerToTheUiThread) {
  auto slot = make_slot<UploadOutcome>();
  EXPECT_FALSE(slot->take());
  std::thread worker([slot] { slot->put(UploadOutcome{"https://example.invalid/a.png"}); });
  worker.join();
  auto v = slot->take();
  ASSERT_TRUE(v);
  EXPECT_EQ(v->value(), "https://example.invalid/a.png");
  EXPECT_FALSE(slot->take()) << "taking empties the slot";
}

TEST(AppState, StartsEmpty) {
  const AppState s;
  EXPECT_FALSE(s.ocr_language || s.selected_color || s.recording || s.web_session);
  EXPECT_FALSE(s.quitting || s.autostart || s.capture_busy || s.web_busy || s.folder_dialog_open);
  EXPECT_EQ(s.mode_before_web, AreaKind::FullScreen);
  EXPECT_NE(s.ocr_slot, nullptr);
  EXPECT_NE(s.upload_slot, nullptr);
  EXPECT_NE(s.notice_slot, nullptr);
}

}  // namespace
}  // namespace zm
