/*
 * Runs capture_loop and run_capture against the scripted FakeLoopback on the test's own thread.
 * Each case builds a fresh Capture and scripts the device's wakes. The loop then runs until the
 * script runs out into a scripted failure, or until a stop flag rises. Afterwards the test reads
 * what reached the queue and what the fake recorded: silence played, buffers released and idle
 * waits.
 */
#include "record/audio/capture_loop.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "record/audio/tests/fake_loopback.hpp"

namespace zm {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::FakeLoopback;
using test::FakePacket;
using test::FakeWake;

// The start value stored into the shared start time; packet times are offsets from it in kMs
// steps, so kStart + 10 * kMs is ten milliseconds later.
constexpr std::uint64_t kStart = 90'000'000'000;
constexpr std::uint64_t kMs = 10'000;
// Two channels of 16-bit samples make 4 bytes per frame, which is why packet() allocates frames *
// 4 bytes.
const AudioFormat kStereoS16{48000, 2, CaptureFormat::Pcm16};

// A capture's surroundings: the queue it sends into, its flags, its clock.
struct Capture {
  Capture() {
    // The handler takes the only sender; the test keeps the receiver so sent() can drain it and
    // the last test can see it close.
    auto [s, r] = make_channel<FrameMessage>();
    receiver = std::move(r);
    start_time->store(kStart);
    handler = std::make_shared<AudioPacketHandler>(std::move(s), start_time);
    handler->set_format(kStereoS16);
  }
  AudioCaptureParams params(AudioReplySender reply = {}) {
    AudioCaptureParams p;
    p.reply = std::move(reply);
    p.stop = stop;
    p.abandoned = abandoned;
    p.handler = handler;
    // A fixed clock, so the loop sees the same time on every call.
    p.now = [] { return kStart + 60'000 * kMs; };
    return p;
  }
  std::vector<frame_message::Audio> sent() {
    std::vector<frame_message::Audio> out;
    while (auto m = receiver.try_recv()) out.push_back(std::get<frame_message::Audio>(std::move(*m)));
    return out;
  }
  std::shared_ptr<std::atomic<std::uint64_t>> start_time = std::make_shared<std::atomic<std::uint64_t>>(0);
  std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<std::atomic<bool>> abandoned = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<AudioPacketHandler> handler;
  Receiver<FrameMessage> receiver;
};

// With 480 frames this gives 1920 bytes, all set to `fill`, so each packet can be told apart in
// the queue.
FakePacket packet(std::uint32_t frames, std::uint64_t time, std::uint8_t fill = 9, std::uint32_t flags = 0) {
  return FakePacket{Bytes(frames * 4, fill), frames, flags, time, false};
}

// The device buffer is 960 frames and the loop tops it up to full: 300 queued leaves 660 to play,
// 0 queued needs 960, and 960 queued needs none. When the padding query fails, nothing is played.
TEST(CaptureLoopTest, KeepsTheSilentStreamToppedUp) {
  struct Case {
    const char* name;
    std::optional<std::uint32_t> queued;
    std::vector<std::uint32_t> played;
  };
  const Case cases[] = {
      {"partly drained", 300, {660}},
      {"empty", 0, {960}},
      {"full", 960, {}},
      {"padding fails", std::nullopt, {}},
  };
  for (const Case& c : cases) {
    Capture capture;
    // No packets, and next_size_fails is set, so the loop ends after this single wake.
    std::deque<FakeWake> wakes{FakeWake{c.queued, {}, true, false}};
    FakeLoopback device(kStereoS16, 960, std::move(wakes));
    capture_loop(device, capture.params());
    EXPECT_EQ(device.silence_played(), c.played) << c.name;
  }
}

// Whether the packet is flagged silent over non-zero bytes or brings a null data pointer, the
// queue must get 480 frames of zero bytes.
TEST(CaptureLoopTest, SilentAndEmptyPacketsArriveAsZeros) {
  struct Case {
    const char* name;
    FakePacket packet;
  };
  FakePacket null_data = packet(480, kStart);
  null_data.bytes.clear();
  null_data.null_data = true;
  const Case cases[] = {
      {"silent flag over real bytes", packet(480, kStart, 0x5A, kPacketSilent)},
      {"no data at all", null_data},
  };
  for (const Case& c : cases) {
    Capture capture;
    std::deque<FakeWake> wakes{FakeWake{960, {c.packet}, true, false}};
    FakeLoopback device(kStereoS16, 960, std::move(wakes));
    capture_loop(device, capture.params());
    const auto sent = capture.sent();
    ASSERT_EQ(sent.size(), 1u) << c.name;
    EXPECT_EQ(sent[0].sample_frames, 480u) << c.name;
    EXPECT_EQ(sent[0].samples, Bytes(480 * 4, 0)) << c.name;
  }
}

// The first wake's next_packet_size answers 0 after its two packets, so the loop waits again. The
// second wake ends in a failure, so three packets arrive in fill order 1, 2, 3, with one release
// each.
TEST(CaptureLoopTest, DrainsEveryPacketOfAWakeInOrder) {
  Capture capture;
  std::deque<FakeWake> wakes{
      FakeWake{960, {packet(480, kStart, 1), packet(480, kStart + 10 * kMs, 2)}, false, false},
      FakeWake{960, {packet(480, kStart + 20 * kMs, 3)}, true, false},
  };
  FakeLoopback device(kStereoS16, 960, std::move(wakes));
  capture_loop(device, capture.params());
  const auto sent = capture.sent();
  ASSERT_EQ(sent.size(), 3u);
  for (std::size_t i = 0; i < sent.size(); ++i) {
    EXPECT_EQ(sent[i].samples, Bytes(480 * 4, static_cast<std::uint8_t>(i + 1))) << i;
  }
  EXPECT_EQ(device.releases(), 3);
}

// In the first case, one packet is sent and released before the size query fails. In the second,
// the first packet is sent but its release fails, so the second packet is never read. Either way
// the loop only returns: the stop flag stays down.
TEST(CaptureLoopTest, ADeviceFailureEndsTheCapture) {
  struct Case {
    const char* name;
    FakeWake failing;
    int releases;
  };
  const Case cases[] = {
      {"next packet size fails", FakeWake{960, {packet(480, kStart)}, true, false}, 1},
      {"release fails", FakeWake{960, {packet(480, kStart), packet(480, kStart + 10 * kMs)}, false, true}, 1},
  };
  for (const Case& c : cases) {
    Capture capture;
    // Whatever comes after the failure is never read.
    std::deque<FakeWake> wakes{c.failing, FakeWake{960, {packet(480, kStart + 100 * kMs)}, false, false}};
    FakeLoopback device(kStereoS16, 960, std::move(wakes));
    capture_loop(device, capture.params());  // returns without any stop flag
    EXPECT_EQ(device.releases(), c.releases) << c.name;
    EXPECT_EQ(capture.sent().size(), 1u) << c.name;
    EXPECT_FALSE(capture.stop->load()) << c.name;
  }
}

// An empty script makes every wait an idle sleep for its limit. After 250 ms the thread raises
// either the abandoned flag or the shared stop flag, and either one must end the loop.
TEST(CaptureLoopTest, EitherStopFlagEndsAnIdleCapture) {
  for (const bool own_flag : {false, true}) {
    Capture capture;
    FakeLoopback device(kStereoS16, 960, {});
    std::thread raiser([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
      (own_flag ? capture.abandoned : capture.stop)->store(true);
    });
    capture_loop(device, capture.params());
    raiser.join();
    EXPECT_GE(device.idle_waits(), 1) << own_flag;
  }
}

// run_capture must answer the reply exactly once: none when the factory yields no device, the
// format when a device opens. It must also close the queue even though the test's Capture still
// holds the handler.
TEST(RunCaptureTest, RepliesOnceAndLetsGoOfTheQueueOnEveryPath) {
  struct Case {
    const char* name;
    bool device_there;
    std::optional<AudioFormat> reply;
  };
  const Case cases[] = {
      {"no device", false, std::nullopt},
      {"a device that fails at once", true, kStereoS16},
  };
  for (const Case& c : cases) {
    Capture capture;
    auto [reply_sender, reply] = make_audio_reply();
    std::deque<FakeWake> wakes{FakeWake{960, {packet(480, kStart)}, true, false}};
    run_capture(capture.params(std::move(reply_sender)), [&]() -> std::unique_ptr<LoopbackDevice> {
      if (!c.device_there) return nullptr;
      // The scripted wakes are copied into the device, since the factory's deque is taken by
      // value.
      return std::make_unique<FakeLoopback>(kStereoS16, 960, wakes);
    });
    // run_capture has already returned, so a zero wait must find the answer there.
    EXPECT_EQ(reply.wait(std::chrono::milliseconds(0)), c.reply ? ReplyWait::Format : ReplyWait::None) << c.name;
    EXPECT_EQ(reply.format(), c.reply) << c.name;
    // The handler, still held here, held the last sender: the queue has
    // closed all the same.
    std::size_t messages = 0;
    while (capture.receiver.try_recv()) ++messages;
    EXPECT_EQ(messages, c.device_there ? 1u : 0u) << c.name;
    EXPECT_TRUE(capture.receiver.closed()) << c.name;
  }
}

}  // namespace
}  // namespace zm
