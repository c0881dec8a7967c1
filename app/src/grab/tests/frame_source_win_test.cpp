#include "grab/frame_source_win.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <type_traits>
#include <variant>
#include <vector>

#include "pattern_window_win.hpp"

namespace zm {
namespace {

using test::PatternWindow;

// What the encoder side saw of one recording.
struct Received {
  std::vector<std::uint64_t> indices;
  std::size_t frames_not_showing_window = 0;
  std::size_t frames_of_wrong_size = 0;
  std::optional<std::uint64_t> end_count;
  std::size_t messages_after_end = 0;
};

// A recording of the pattern window at 10 frames per second with the real
// clock and screen (GDI under Wine), drained by an encoder-like thread.
class FrameSourceRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(window.wait_shown());
    auto [sender, receiver] = make_channel<FrameMessage>();
    receiver_ = std::move(receiver);
    params.sender = std::move(sender);
    params.stop = stop;
    params.current_frame = current_frame;
    params.in_flight = in_flight;
    params.rect = window.rect();
    params.fps = 10;
    params.draw_pointer = false;
  }

  // Starts the source and the consumer; `while_running` runs on this thread
  // (which owns the window and keeps pumping its messages).
  Received run(const std::function<void()>& while_running) {
    Received seen;
    const Rect rect = window.rect();
    std::thread consumer([&] {
      while (std::optional<FrameMessage> message = receiver_.recv()) {
        if (seen.end_count) {
          ++seen.messages_after_end;
          continue;
        }
        std::visit(
            [&](auto& m) {
              using M = std::decay_t<decltype(m)>;
              if constexpr (std::is_same_v<M, frame_message::Frame>) {
                seen.indices.push_back(m.index);
                frames_received.fetch_add(1);
                if (m.pixels.size() != static_cast<std::size_t>(rect.width() * rect.height() * 4)) {
                  ++seen.frames_of_wrong_size;
                } else if (!test::shows_pattern(m.pixels, rect, rect)) {
                  ++seen.frames_not_showing_window;
                }
                in_flight->fetch_sub(1);
              } else if constexpr (std::is_same_v<M, frame_message::End>) {
                seen.end_count = m.frame_count;
              }
            },
            *message);
      }
      // recv() ends only once the source has dropped its sending end.
    });
    params.start_time = performance_ticks();
    JoinableThread source = start_frame_source(std::move(params));
    while_running();
    consumer.join();
    source.join();
    return seen;
  }

  PatternWindow window{{100, 100}};
  FrameSourceParams params;
  std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<std::atomic<std::uint64_t>> current_frame = std::make_shared<std::atomic<std::uint64_t>>(0);
  std::shared_ptr<std::atomic<std::uint64_t>> in_flight = std::make_shared<std::atomic<std::uint64_t>>(0);
  std::atomic<std::size_t> frames_received{0};

 private:
  Receiver<FrameMessage> receiver_;
};

void expect_increasing(const std::vector<std::uint64_t>& indices) {
  for (std::size_t i = 1; i < indices.size(); ++i) {
    EXPECT_LT(indices[i - 1], indices[i]) << "at message " << i;
  }
}

TEST_F(FrameSourceRun, SendsFramesOfTheScreenUntilStopped) {
  const Received seen = run([&] {
    // About a second of recording while the window stays responsive, and a
    // few frames through: on a loaded machine one slow read can move the
    // schedule past ten frames before the second frame is sent.
    test::wait_until([&] { return current_frame->load() >= 10 && frames_received.load() >= 3; });
    stop->store(true);
  });

  ASSERT_GE(seen.indices.size(), 2u);
  expect_increasing(seen.indices);
  EXPECT_EQ(seen.frames_of_wrong_size, 0u);
  EXPECT_EQ(seen.frames_not_showing_window, 0u);
  ASSERT_TRUE(seen.end_count.has_value());
  EXPECT_GT(*seen.end_count, seen.indices.back());
  EXPECT_EQ(seen.messages_after_end, 0u);
  EXPECT_TRUE(stop->load());
  EXPECT_EQ(current_frame->load(), *seen.end_count);
  EXPECT_EQ(in_flight->load(), 0u);
}

// The limit ends the recording by itself: the source raises the stop flag.
TEST_F(FrameSourceRun, EndsByItselfAtTheLimit) {
  params.limit_enabled = true;
  params.limit_seconds = 1;

  const Received seen = run([&] { test::wait_until([&] { return stop->load(); }); });

  EXPECT_TRUE(stop->load());
  ASSERT_FALSE(seen.indices.empty());
  expect_increasing(seen.indices);
  EXPECT_LE(seen.indices.back(), 9u);  // 1 s at 10 fps: indices 0 to 9
  EXPECT_EQ(seen.frames_not_showing_window, 0u);
  ASSERT_TRUE(seen.end_count.has_value());
  EXPECT_GE(*seen.end_count, 10u);
}

// A reader that meets a platform which cannot duplicate at all notes it, so
// the next recording goes straight to GDI; a reader that finds it noted does
// not ask, even where duplication would open.
TEST(Win32ScreenReader, SharesWhatItLearnsAboutMissingSupport) {
  DuplicationSupport support;
  {
    Win32ScreenReader reader(support);
    const bool opened = reader.open_duplication();
    reader.close_duplication();
    const auto direct = open_duplication();
    RecordProperty("desktop_duplication", opened ? "open" : direct ? "opened on the second try" : "unavailable");
    if (!opened && !direct && direct.error().permanent()) {
      EXPECT_FALSE(support.worth_trying());
    } else {
      EXPECT_TRUE(support.worth_trying());
    }
  }

  DuplicationSupport refused;
  refused.note_failure(DuplicationFailure{kHresultNotImplemented});
  Win32ScreenReader reader(refused);
  EXPECT_FALSE(reader.open_duplication());
  EXPECT_FALSE(reader.acquire_frames());
  const Rect r{10, 10, 42, 26};
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(r.width() * r.height() * 4));
  EXPECT_FALSE(reader.copy_from_duplication(r, pixels));
  EXPECT_TRUE(reader.grab_gdi(r, pixels)) << "GDI still reads";
}

}  // namespace
}  // namespace zm
