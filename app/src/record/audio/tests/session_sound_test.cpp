// Whole recording sessions with sound asked for, over the fake screen and a
// fake sound device: whatever the capture does, the picture goes on and the
// session ends when it is stopped.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "record/audio/tests/fake_loopback.hpp"
#include "record/session.hpp"
#include "record/tests/session_harness.hpp"
#include "record/tests/temp_dir.hpp"

namespace zm {
namespace {

using namespace std::chrono_literals;

constexpr std::uint64_t kStart = 1;  // the session's clock at its start
const AudioFormat kStereoS16{48000, 2, CaptureFormat::Pcm16};

template <typename Condition>
bool eventually(Condition condition, std::chrono::milliseconds limit = 20s) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

std::deque<test::FakeWake> packets_then(std::size_t packets, bool then_fail) {
  std::deque<test::FakeWake> wakes;
  for (std::size_t i = 0; i < packets; ++i) {
    test::FakePacket p{std::vector<std::uint8_t>(480 * 4, 1), 480, 0, kStart + i * 100'000, false};
    // Paced like a device, so that most packets come after the start.
    wakes.push_back(test::FakeWake{960, {p}, false, false, 20ms});
  }
  if (then_fail) wakes.push_back(test::FakeWake{960, {}, true, false, 20ms});
  return wakes;
}

TEST(SessionSound, ThePictureGoesOnWhateverTheCaptureDoes) {
  struct Case {
    const char* name;
    bool device;
    std::size_t packets;
    bool fails;
    std::size_t threads;
    std::vector<int> open_args;
  };
  const Case cases[] = {
      {"the device fails mid-recording", true, 5, true, 3, {48000, 2, 1}},
      {"the device runs until stopped", true, 5, false, 3, {48000, 2, 1}},
      {"no device", false, 0, false, 2, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    test::SessionHarness h;
    test::TempDir dir;
    auto capture_ended = std::make_shared<std::atomic<bool>>(false);
    SessionServices s = h.services();
    s.now_ticks = [] { return kStart; };
    s.run_audio_capture = [c, capture_ended](AudioCaptureParams params) {
      run_capture(std::move(params), [&]() -> std::unique_ptr<LoopbackDevice> {
        if (!c.device) return nullptr;
        return std::make_unique<test::FakeLoopback>(kStereoS16, 960, packets_then(c.packets, c.fails));
      });
      capture_ended->store(true);
    };
    RecordingRequest r;
    r.output_path = dir.path() + "/Z-001.mp4";
    r.format = recording_format::Mp4{};
    r.audio = true;
    r.rect = Rect{0, 0, 64, 48};
    r.fps = 30;
    r.draw_pointer = false;
    auto session = start_session(std::move(r), s);
    ASSERT_TRUE(session) << c.name << ": " << session.error().raw();
    EXPECT_EQ(session->threads.size(), c.threads) << c.name;
    const auto opens = h.codec.opens();
    ASSERT_EQ(opens.size(), 1u) << c.name;
    EXPECT_EQ(std::vector<int>({opens[0].sample_rate, opens[0].channels, opens[0].sample_format}), c.open_args)
        << c.name;

    if (c.fails || !c.device) {
      // The capture has gone; the picture has not.
      ASSERT_TRUE(eventually([&] { return capture_ended->load(); })) << c.name;
      const std::size_t frames_then = h.codec.video_calls();
      EXPECT_TRUE(eventually([&] { return h.codec.video_calls() > frames_then + 3; })) << c.name;
      EXPECT_FALSE(session->stop->load()) << c.name;
    } else {
      EXPECT_TRUE(eventually([&] { return h.codec.video_calls() > 3; })) << c.name;
    }
    stop_session(*session);
    ASSERT_TRUE(h.wait_for_wake()) << c.name;
    const std::optional<RecordingEnd> end = session->result->take();
    ASSERT_TRUE(end) << c.name;
    EXPECT_FALSE(end->error) << c.name;
    // The wake-up can come before the capture thread has quite returned (the
    // queue closes as its sender goes); dropping the session waits for it.
    *session = RecordingSession{};
    EXPECT_TRUE(capture_ended->load()) << c.name;
    const auto calls = h.codec.calls();
    const auto sound_calls = std::count_if(calls.begin(), calls.end(),
                                           [](const std::string& call) { return call.starts_with("audio"); });
    EXPECT_EQ(sound_calls > 0, c.packets > 0) << c.name;
    EXPECT_NE(std::find(calls.begin(), calls.end(), "close"), calls.end()) << c.name;
  }
}

}  // namespace
}  // namespace zm
