#pragma once
// The sound capture's thread body, over the one part that needs the sound
// system: a loopback device that plays silence (whose event paces the loop)
// and hands out what the computer plays. On Windows that is the pair of
// audio clients; natively a fake drives it.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "record/audio/audio_packet.hpp"

namespace zm {

struct CapturedBuffer {
  const std::uint8_t* data = nullptr;  // may be null: read as silence
  std::uint32_t frames = 0;
  std::uint32_t flags = 0;  // kPacketSilent, kPacketTimestampError
  std::uint64_t time = 0;   // 100-ns ticks of the session's clock
};

class LoopbackDevice {
 public:
  virtual ~LoopbackDevice() = default;

  virtual AudioFormat format() const = 0;
  // The silent stream's event; false on a timeout or a failure.
  virtual bool wait(std::chrono::milliseconds limit) = 0;
  // The silent stream: its buffer in frames, how much is still queued, and
  // writing more silence. Failures here cost nothing but a gap.
  virtual std::uint32_t buffer_frames() const = 0;
  virtual std::optional<std::uint32_t> queued_frames() = 0;
  virtual bool play_silence(std::uint32_t frames) = 0;
  // The captured side. Nothing from next_packet_size or false from release
  // means the device is gone.
  virtual std::optional<std::uint32_t> next_packet_size() = 0;
  virtual std::optional<CapturedBuffer> get_buffer() = 0;
  virtual bool release_buffer(std::uint32_t frames) = 0;
};

inline constexpr std::chrono::milliseconds kCaptureWait{100};

struct AudioCaptureParams {
  AudioReplySender reply;
  std::shared_ptr<const std::atomic<bool>> stop;  // the recording's
  // Raised when the recording start stops waiting for this capture.
  std::shared_ptr<const std::atomic<bool>> abandoned;
  std::shared_ptr<AudioPacketHandler> handler;
  std::function<std::uint64_t()> now;  // the session's clock
};

// Opens the default output device for loopback; nothing when there is no
// usable one.
using OpenLoopbackDevice = std::function<std::unique_ptr<LoopbackDevice>()>;

// The whole life of a capture: open, reply, capture until a stop flag is
// raised or the device fails, close. Whatever way it ends, the handler's
// queue sender is gone afterwards and a reply was sent.
void run_capture(AudioCaptureParams params, const OpenLoopbackDevice& open);

// The loop alone, on an opened device, until a stop flag or a failure.
void capture_loop(LoopbackDevice& device, const AudioCaptureParams& params);

}  // namespace zm
