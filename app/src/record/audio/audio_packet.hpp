#pragma once
// The sound side of a recording, between the capture thread and the
// recording start: the one format reply, the state both share, and the
// handler that lines every captured packet up with the picture's time line.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>

#include "record/audio/capture_format.hpp"
#include "recording/frame_queue.hpp"

namespace zm {

struct AudioFormat {
  std::uint32_t sample_rate = 0;
  std::uint32_t channels = 0;
  CaptureFormat format = CaptureFormat::Float32;
  friend bool operator==(const AudioFormat&, const AudioFormat&) = default;
};

// Nothing: no sound for this recording.
using AudioFormatReply = std::optional<AudioFormat>;

namespace audio_reply_detail {
struct Shared {
  std::mutex mutex;
  std::condition_variable changed;
  std::optional<AudioFormatReply> reply;
  bool sender_gone = false;
};
}  // namespace audio_reply_detail

// The capture thread's end of the reply. Only the first reply counts; the
// ones after it (the thread's closing "none") are ignored. Dropping it
// without a reply tells the waiting side that none will come.
class AudioReplySender {
 public:
  AudioReplySender() = default;
  explicit AudioReplySender(std::shared_ptr<audio_reply_detail::Shared> shared) : shared_(std::move(shared)) {}
  AudioReplySender(AudioReplySender&&) noexcept = default;
  AudioReplySender& operator=(AudioReplySender&& other) noexcept;
  AudioReplySender(const AudioReplySender&) = delete;
  AudioReplySender& operator=(const AudioReplySender&) = delete;
  ~AudioReplySender() { let_go(); }

  void send(const AudioFormatReply& reply);

 private:
  void let_go() noexcept;
  std::shared_ptr<audio_reply_detail::Shared> shared_;
};

enum class ReplyWait {
  Format,    // the reply carries a format
  None,      // no sound, or the thread ended without a reply
  TimedOut,  // still nothing after the wait
};

class AudioReplyReceiver {
 public:
  AudioReplyReceiver() = default;
  explicit AudioReplyReceiver(std::shared_ptr<audio_reply_detail::Shared> shared) : shared_(std::move(shared)) {}

  // Waits for the first reply, at most `limit`. With Format, `format()`
  // holds it.
  ReplyWait wait(std::chrono::milliseconds limit);
  std::optional<AudioFormat> format() const;

 private:
  std::shared_ptr<audio_reply_detail::Shared> shared_;
};

std::pair<AudioReplySender, AudioReplyReceiver> make_audio_reply();

// Shared between the recording start (fills rate, channels and format once)
// and the packet handler (counts what it has sent).
struct AudioState {
  std::uint32_t sample_rate = 0;
  std::uint32_t channels = 0;
  std::uint8_t format = kCaptureFormatUnknown;
  std::uint64_t sample_rate_wide = 0;
  std::int64_t written = 0;  // sample frames sent since the start
};

// Packet flags as the device reports them.
inline constexpr std::uint32_t kPacketSilent = 0x2;          // AUDCLNT_BUFFERFLAGS_SILENT
inline constexpr std::uint32_t kPacketTimestampError = 0x4;  // AUDCLNT_BUFFERFLAGS_TIMESTAMP_ERROR



struct AudioPacket {
  std::span<const std::uint8_t> bytes;
  std::uint32_t frames = 0;
  std::uint64_t time = 0;  // first frame, 100-ns ticks of the session's clock
  std::uint32_t flags = 0;
};

// What the handler decided for one packet (frames; for tests and benchmarks).
struct PacketPlan {
  std::int64_t silence = 0;  // inserted before the packet
  std::int64_t dropped = 0;  // taken off the packet's front
};

// Lines packets up with the time line and sends them into the recording's
// queue. Its queue sender goes away with `let_go_of_queue`, after which
// packets are ignored: the queue then never waits for this handler.
class AudioPacketHandler {
 public:
  AudioPacketHandler(Sender<FrameMessage> sender, std::shared_ptr<const std::atomic<std::uint64_t>> start_time);

  // The recording start's part: the format the device replied with; the
  // count of sent frames starts at 0.
  void set_format(const AudioFormat& format);

  // `now` is the clock's current time: a packet time more than a second
  // after it is not believed.
  void on_audio_packet(const AudioPacket& packet, std::uint64_t now);

  void let_go_of_queue();

  AudioState state() const;

 private:
  mutable std::mutex mutex_;
  AudioState state_;
  std::optional<Sender<FrameMessage>> sender_;
  std::shared_ptr<const std::atomic<std::uint64_t>> start_time_;
};

// The alignment alone, for a packet at `time` (see on_audio_packet).
PacketPlan plan_packet(const AudioState& state, std::uint64_t start_time, const AudioPacket& packet,
                       std::uint64_t now);

}  // namespace zm
