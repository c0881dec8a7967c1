// The sound capture on the real Windows side. Under Wine the test prefix has
// no sound driver (the registry says so before anything loads one), so the
// path without a device runs the same every time.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "grab/frame_source_win.hpp"
#include "record/audio/capture_win.hpp"
#include "sys/thread_win.hpp"

namespace zm {
namespace {

using namespace std::chrono_literals;

// Before the first device enumeration: Wine picks its driver once per
// process, from this value; an empty one means none.
bool switch_off_sound_driver() {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\Drivers", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const wchar_t empty[] = L"";
  const bool set = RegSetValueExW(key, L"Audio", 0, REG_SZ, reinterpret_cast<const BYTE*>(empty), sizeof empty) ==
                   ERROR_SUCCESS;
  RegCloseKey(key);
  return set;
}

// The real capture on a thread of its own, with a queue the test reads and
// the reply the test waits for.
struct RunningCapture {
  RunningCapture() {
    auto [sender, queue] = make_channel<FrameMessage>();
    receiver = std::move(queue);
    handler = std::make_shared<AudioPacketHandler>(
        std::move(sender), std::make_shared<std::atomic<std::uint64_t>>(performance_ticks()));
    auto [reply_sender, reply_end] = make_audio_reply();
    reply = std::move(reply_end);
    auto params = std::make_shared<AudioCaptureParams>();
    params->reply = std::move(reply_sender);
    params->stop = stop;
    params->handler = handler;
    thread = spawn_joinable([params] { run_audio_capture(std::move(*params)); });
  }

  Receiver<FrameMessage> receiver;
  std::shared_ptr<AudioPacketHandler> handler;
  std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);
  AudioReplyReceiver reply;
  JoinableThread thread;
};

TEST(AudioCaptureWin, WithoutASoundDriverRepliesNoneAndLetsGo) {
  ASSERT_TRUE(switch_off_sound_driver());
  RunningCapture capture;
  auto& [receiver, handler, stop, reply, thread] = capture;

  EXPECT_EQ(reply.wait(10s), ReplyWait::None);
  EXPECT_EQ(reply.format(), std::nullopt);
  // The thread ends by itself: no stop flag is needed.
  thread.join();
  EXPECT_FALSE(stop->load());
  // The handler is still held here, but its sender went with the thread.
  EXPECT_TRUE(receiver.closed());
}

// Whatever sound system the machine has: either no sound, fully (a finished
// thread), or a format, a running capture and an end once the stop flag
// rises. Its own process (the driver is picked once per process), chosen by
// ZM_AUDIO_ANY_DRIVER.
TEST(AudioCaptureWin, WithTheMachinesDriverEitherOutcomeIsComplete) {
  if (!std::getenv("ZM_AUDIO_ANY_DRIVER")) GTEST_SKIP() << "runs in a process of its own";
  RunningCapture capture;
  auto& [receiver, handler, stop, reply, thread] = capture;

  const ReplyWait answer = reply.wait(10s);
  ASSERT_NE(answer, ReplyWait::TimedOut);
  if (answer == ReplyWait::Format) {
    const AudioFormat format = *reply.format();
    handler->set_format(format);
    std::printf("format: %u Hz, %u channels, code %d\n", format.sample_rate, format.channels,
                static_cast<int>(format.format));
    Sleep(1000);
    stop->store(true);
    const auto asked = std::chrono::steady_clock::now();
    thread.join();
    std::printf("ended %lld ms after the stop flag\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           std::chrono::steady_clock::now() - asked)
                                           .count()));
  } else {
    std::printf("no sound\n");
    thread.join();
  }
  std::size_t packets = 0;
  while (receiver.try_recv()) ++packets;
  std::printf("messages: %zu\n", packets);
  EXPECT_TRUE(receiver.closed());
}

}  // namespace
}  // namespace zm
