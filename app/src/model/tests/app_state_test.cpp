#include "model/app_state.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace zm {
namespace {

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

TEST(ResultSlot, ANewerValueReplacesOneNeverTaken) {
  auto slot = make_slot<UploadOutcome>();
  slot->put(UploadOutcome{"first"});
  slot->put(std::unexpected(ErrorText::key("이미지 업로드를 실패하였습니다.")));
  const auto v = slot->take();
  ASSERT_TRUE(v);
  ASSERT_FALSE(v->has_value()) << "the older address must not survive";
  EXPECT_EQ(v->error(), ErrorText::key("이미지 업로드를 실패하였습니다."));
  EXPECT_FALSE(slot->take()) << "one take, one value: the replaced one is gone for good";
}

TEST(AppState, StartsEmpty) {
  const AppState s;
  EXPECT_FALSE(s.ocr_language || s.selected_color || s.recording || s.web_session);
  EXPECT_FALSE(s.quitting || s.autostart || s.capture_busy || s.web_busy || s.folder_dialog_open);
  EXPECT_EQ(s.mode_before_web, AreaKind::FullScreen);
  EXPECT_NE(s.ocr_slot, nullptr);
  EXPECT_NE(s.upload_slot, nullptr);
  EXPECT_NE(s.notice_slot, nullptr);
  EXPECT_NE(s.ocr_slot, make_state()->borrow().value()->ocr_slot) << "every state has slots of its own";
}

}  // namespace
}  // namespace zm
