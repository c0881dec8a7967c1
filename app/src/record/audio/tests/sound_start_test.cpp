/*
 * Opens the video through open_video with a SoundRequest, using a fake codec and a fake capture
 * function whose Behaviour scripts how the capture thread answers. Each case checks several
 * results: the arguments the codec was opened with, the label, whether a sound thread was kept and
 * whether the stop flag rose. It also checks that the frame queue has closed. Gate lets a test
 * hold a capture that is stuck while opening, release it later and wait for its thread to finish.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "record/audio/tests/fake_loopback.hpp"
#include "record/session.hpp"
#include "record/tests/fake_codec.hpp"
#include "record/writer.hpp"

namespace zm {
namespace {

using namespace std::chrono_literals;

// How the fake capture behaves before it captures.
enum class Behaviour {
  Replies,             // the device's format, then capture until stopped
  RepliesTwice,        // the format and at once a none after it
  NoDevice,            // none
  EndsWithoutReply,    // the thread ends having said nothing
  HangsWhileOpening,   // a driver stuck for up to 10 s, then the format
};

// Lets the test release a hung capture and see it end.
struct Gate {
  // One mutex and one condition variable serve both flags; each waiter checks only its own flag.
  std::mutex mutex;
  std::condition_variable changed;
  bool open = false;
  bool finished = false;
  // The flag is set under the lock and notify_all comes after unlocking, so a waiter that wakes
  // finds it set.
  void release() {
    {
      std::lock_guard lock(mutex);
      open = true;
    }
    changed.notify_all();
  }
  // Returns after the release or after `limit`, whichever comes first, giving no sign of which.
  void wait_open(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex);
    changed.wait_for(lock, limit, [&] { return open; });
  }
  void finish() {
    {
      std::lock_guard lock(mutex);
      finished = true;
    }
    changed.notify_all();
  }
  // False when `limit` passes first; with 0 ms it only reads the current state.
  bool wait_finished(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, limit, [&] { return finished; });
  }
};

// The lambda copies the behaviour, format and gate. The factory's FakeLoopback has an empty
// script, so once a capture has replied it idles until it is stopped. Every branch ends in
// gate->finish(), which lets tests see when the thread is done.
std::function<void(AudioCaptureParams)> fake_capture(Behaviour behaviour, AudioFormat format,
                                                     std::shared_ptr<Gate> gate) {
  return [=](AudioCaptureParams params) {
    auto device = [&]() -> std::unique_ptr<LoopbackDevice> {
      return std::make_unique<test::FakeLoopback>(format, 960, std::deque<test::FakeWake>{});
    };
    switch (behaviour) {
      case Behaviour::Replies: run_capture(std::move(params), device); break;
      case Behaviour::RepliesTwice:
        // The reply has already been sent here, and run_capture sends a second one; the case
        // expects the opening to still use the format with sound.
        params.reply.send(format);
        run_capture(std::move(params), device);  // replies again
        break;
      // With a null device, run_capture answers none.
      case Behaviour::NoDevice: run_capture(std::move(params), [] { return nullptr; }); break;
      // The params, and with them the reply sender, are dropped without any answer; the opening
      // must treat that as no sound.
      case Behaviour::EndsWithoutReply: break;
      case Behaviour::HangsWhileOpening:
        // Blocks until the test releases the gate, or for 10 s at most, before the capture opens
        // its device.
        gate->wait_open(10s);
        run_capture(std::move(params), device);
        break;
    }
    gate->finish();
  };
}

struct Case {
  const char* name;
  Behaviour behaviour;
  AudioFormat format;
  bool sound;
  // As the cases expect, the sample format codes are Float32 0, Pcm16 1, and 2 for both Pcm24 and
  // Pcm32. Without sound the codec is opened with 0, 0, 0.
  std::vector<int> open_args;  // rate, channels, sample format
};

class SoundStartTest : public ::testing::Test {
 protected:
  VideoServices services(const Case& c, std::shared_ptr<Gate> gate) {
    VideoServices s;
    // The first test overrides this with a codec per case, so each case counts its own opens.
    s.check_codec = [this]() -> CodecCheck { return codec_.api(); };
    s.local_time = [] { return LocalStamp{}; };
    s.start_thread = start_std_thread;
    s.run_audio_capture = fake_capture(c.behaviour, c.format, std::move(gate));
    // A constant clock of 1 for the session.
    s.now_ticks = [] { return std::uint64_t{1}; };
    return s;
  }
  test::FakeCodec codec_;
};

TEST_F(SoundStartTest, TheComponentGetsTheRepliedFormatOrNoSound) {
  const Case cases[] = {
      {"stereo float at 44.1 kHz", Behaviour::Replies, {44100, 2, CaptureFormat::Float32}, true, {44100, 2, 0}},
      {"24-bit", Behaviour::Replies, {48000, 2, CaptureFormat::Pcm24}, true, {48000, 2, 2}},
      {"16-bit mono", Behaviour::Replies, {16000, 1, CaptureFormat::Pcm16}, true, {16000, 1, 1}},
      {"a second reply is ignored", Behaviour::RepliesTwice, {48000, 6, CaptureFormat::Pcm32}, true, {48000, 6, 2}},
      {"no device", Behaviour::NoDevice, {48000, 2, CaptureFormat::Float32}, false, {0, 0, 0}},
      {"no reply at all", Behaviour::EndsWithoutReply, {48000, 2, CaptureFormat::Float32}, false, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    test::FakeCodec codec;
    auto gate = std::make_shared<Gate>();
    auto stop = std::make_shared<std::atomic<bool>>(false);
    auto start_time = std::make_shared<std::atomic<std::uint64_t>>(0);
    auto [sender, receiver] = make_channel<FrameMessage>();
    VideoServices s = services(c, gate);
    s.check_codec = [&codec]() -> CodecCheck { return codec.api(); };
    // The SoundRequest carries the only sender of the frame queue, so the queue's closing shows
    // that every holder has let go.
    auto opened = open_video("/v/Z-001.mp4", 64, 48, 30, std::nullopt, stop, s,
                             SoundRequest{std::move(sender), start_time});
    ASSERT_TRUE(opened) << c.name;
    const auto opens = codec.opens();
    ASSERT_EQ(opens.size(), 1u) << c.name;
    EXPECT_EQ(std::vector<int>({opens[0].sample_rate, opens[0].channels, opens[0].sample_format}), c.open_args)
        << c.name;
    // The label gains " + aac" only when sound was kept.
    EXPECT_EQ(opened->label, c.sound ? "fake264 + aac" : "fake264") << c.name;
    EXPECT_EQ(opened->audio_thread.joinable(), c.sound) << c.name;
    // Without sound nothing runs any more; with it, the stop flag ends it.
    if (!c.sound) {
      // Without sound, the fake thread must already have finished by the time open_video returns.
      EXPECT_TRUE(gate->wait_finished(0ms)) << c.name;
    }
    // Raising stop ends an idle capture, after which its sender is gone and the queue closes.
    stop->store(true);
    opened->audio_thread.join();
    EXPECT_TRUE(receiver.closed()) << c.name;
  }
}

// A capture that does not answer in time is given up: open_video still succeeds, but without sound
// and without a thread to join, and it leaves the stop flag alone.
TEST_F(SoundStartTest, ACaptureHangingWhileOpeningIsLeftBehind) {
  const Case c{"hang", Behaviour::HangsWhileOpening, {48000, 2, CaptureFormat::Float32}, false, {0, 0, 0}};
  auto gate = std::make_shared<Gate>();
  auto stop = std::make_shared<std::atomic<bool>>(false);
  auto start_time = std::make_shared<std::atomic<std::uint64_t>>(0);
  auto [sender, receiver] = make_channel<FrameMessage>();
  auto opened = open_video("/v/Z-001.mp4", 64, 48, 30, std::nullopt, stop, services(c, gate),
                           SoundRequest{std::move(sender), start_time});
  ASSERT_TRUE(opened);
  const auto opens = codec_.opens();
  ASSERT_EQ(opens.size(), 1u);
  EXPECT_EQ(std::vector<int>({opens[0].sample_rate, opens[0].channels, opens[0].sample_format}), c.open_args);
  EXPECT_EQ(opened->label, "fake264");
  EXPECT_FALSE(opened->audio_thread.joinable());
  // The stuck thread holds no way into the queue: it has closed already.
  EXPECT_TRUE(receiver.closed());
  EXPECT_FALSE(stop->load());
  // Once the driver comes back, the thread sees it was given up and ends by
  // itself.
  gate->release();
  // Once released, the thread runs run_capture on a fresh idle device and must finish within 10 s
  // with no stop flag raised.
  EXPECT_TRUE(gate->wait_finished(10s));
}

// When the codec refuses to open, open_video fails with the codec's own text. It must have raised
// stop first, so the capture thread has already finished and the queue has closed by the time it
// returns.
TEST_F(SoundStartTest, AFailedOpeningStopsTheCaptureFirst) {
  const Case c{"open fails", Behaviour::Replies, {48000, 2, CaptureFormat::Float32}, true, {48000, 2, 0}};
  codec_.open_error = "libx264: no";
  auto gate = std::make_shared<Gate>();
  auto stop = std::make_shared<std::atomic<bool>>(false);
  auto start_time = std::make_shared<std::atomic<std::uint64_t>>(0);
  auto [sender, receiver] = make_channel<FrameMessage>();
  auto opened = open_video("/v/Z-001.mp4", 64, 48, 30, std::nullopt, stop, services(c, gate),
                           SoundRequest{std::move(sender), start_time});
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().raw(), "libx264: no");
  EXPECT_TRUE(stop->load());
  EXPECT_TRUE(gate->wait_finished(0ms));
  EXPECT_TRUE(receiver.closed());
}

}  // namespace
}  // namespace zm
