/*
 * Runs the sound capture thread: run_capture opens the device, sends its format as the reply (or
 * none), then loops until stopped. Each round waits for the silent stream's event, tops up its
 * silence and drains every pending packet into the handler, with silent or dataless packets read
 * as zeros.
 */
#include "record/audio/capture_loop.hpp"

#include <span>
#include <utility>
#include <vector>

namespace zm {
namespace {

bool stopping(const AudioCaptureParams& p) {
  return (p.stop && p.stop->load()) || (p.abandoned && p.abandoned->load());
}

// For example, a 4800-frame buffer with 1000 still queued gets 3800 frames of silence.
void top_up_silence(LoopbackDevice& device) {
  const std::uint32_t size = device.buffer_frames();
  const std::optional<std::uint32_t> queued = device.queued_frames();
  if (queued && *queued < size) device.play_silence(size - *queued);
}

}  // namespace

void capture_loop(LoopbackDevice& device, const AudioCaptureParams& params) {
  const AudioFormat format = device.format();
  const std::size_t frame_bytes = static_cast<std::size_t>(format.channels) * bytes_per_sample(format.format);
  std::vector<std::uint8_t> zeros;
  while (!stopping(params)) {
    // A timeout or failure only leads to a fresh check of the stop flags.
    if (!device.wait(kCaptureWait)) continue;
    top_up_silence(device);
    for (;;) {
      const std::optional<std::uint32_t> size = device.next_packet_size();
      if (!size) return;
      if (*size == 0) break;
      const std::optional<CapturedBuffer> buffer = device.get_buffer();
      if (!buffer) break;
      const std::size_t bytes = buffer->frames * frame_bytes;
      std::span<const std::uint8_t> data;
      if ((buffer->flags & kPacketSilent) || !buffer->data) {
        // The zero buffer only grows and is reused for later packets.
        if (zeros.size() < bytes) zeros.resize(bytes);
        data = std::span<const std::uint8_t>(zeros.data(), bytes);
      } else {
        data = std::span<const std::uint8_t>(buffer->data, bytes);
      }
      if (params.handler) {
        // Without a clock, the packet's own time is taken as now, so no packet counts as too far
        // ahead.
        const std::uint64_t now = params.now ? params.now() : buffer->time;
        params.handler->on_audio_packet(AudioPacket{data, buffer->frames, buffer->time, buffer->flags}, now);
      }
      if (!device.release_buffer(buffer->frames)) return;
    }
  }
}

void run_capture(AudioCaptureParams params, const OpenLoopbackDevice& open) {
  {
    std::unique_ptr<LoopbackDevice> device = open ? open() : nullptr;
    if (device) {
      params.reply.send(device->format());
      capture_loop(*device, params);
    } else {
      params.reply.send(std::nullopt);
    }
  }
  // The queue closes only when every sender is gone: this one goes with
  // the thread, however it ended.
  if (params.handler) params.handler->let_go_of_queue();
  // Ignored whenever a reply already went out.
  params.reply.send(std::nullopt);
}

}  // namespace zm
