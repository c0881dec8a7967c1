/*
 * Carries the one format reply from the capture thread and lines captured packets up with the
 * recording's time line. Sender and receiver share one mutex-guarded Shared: the first send wins,
 * and dropping the sender raises sender_gone so a waiting receiver wakes early. The handler keeps
 * AudioState under its own mutex: set_format must come first, or every packet is ignored. Each
 * packet then goes through plan_packet, has silence put before it or frames taken off its front,
 * is widened if it is 24-bit, and is sent as one Audio message until let_go_of_queue drops the
 * sender.
 */
#include "record/audio/audio_packet.hpp"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace zm {
namespace {

// The session's clock counts 100-ns ticks.
constexpr std::int64_t kClockTicksPerSecond = 10'000'000;

}  // namespace

// Letting go of the old state first marks it sender_gone, so a receiver waiting on it wakes with
// None at once unless a reply was already there.
AudioReplySender& AudioReplySender::operator=(AudioReplySender&& other) noexcept {
  if (this != &other) {
    let_go();
    shared_ = std::move(other.shared_);
  }
  return *this;
}

void AudioReplySender::send(const AudioFormatReply& reply) {
  if (!shared_) return;
  {
    std::lock_guard lock(shared_->mutex);
    if (shared_->reply) return;
    shared_->reply = reply;
  }
  // Notified after the lock is released, so the woken receiver does not block on the mutex
  // straight away.
  shared_->changed.notify_all();
}

void AudioReplySender::let_go() noexcept {
  if (!shared_) return;
  {
    std::lock_guard lock(shared_->mutex);
    shared_->sender_gone = true;
  }
  shared_->changed.notify_all();
  shared_.reset();
}

ReplyWait AudioReplyReceiver::wait(std::chrono::milliseconds limit) {
  if (!shared_) return ReplyWait::None;
  std::unique_lock lock(shared_->mutex);
  shared_->changed.wait_for(lock, limit, [&] { return shared_->reply.has_value() || shared_->sender_gone; });
  // A stored reply wins over sender_gone; a reply that is itself empty (no sound) counts as None.
  if (shared_->reply) return *shared_->reply ? ReplyWait::Format : ReplyWait::None;
  return shared_->sender_gone ? ReplyWait::None : ReplyWait::TimedOut;
}

std::optional<AudioFormat> AudioReplyReceiver::format() const {
  if (!shared_) return std::nullopt;
  std::lock_guard lock(shared_->mutex);
  if (!shared_->reply) return std::nullopt;
  return *shared_->reply;
}

std::pair<AudioReplySender, AudioReplyReceiver> make_audio_reply() {
  auto shared = std::make_shared<audio_reply_detail::Shared>();
  return {AudioReplySender(shared), AudioReplyReceiver(shared)};
}

AudioPacketHandler::AudioPacketHandler(Sender<FrameMessage> sender,
                                       std::shared_ptr<const std::atomic<std::uint64_t>> start_time)
    : sender_(std::move(sender)), start_time_(std::move(start_time)) {}

void AudioPacketHandler::set_format(const AudioFormat& format) {
  std::lock_guard lock(mutex_);
  state_.sample_rate = format.sample_rate;
  state_.channels = format.channels;
  state_.format = static_cast<std::uint8_t>(format.format);
  // The 64-bit copy feeds the 128-bit arithmetic in plan_packet without further casts.
  state_.sample_rate_wide = format.sample_rate;
  state_.written = 0;
}

void AudioPacketHandler::let_go_of_queue() {
  // Declared before the lock, so the released sender is destroyed after the lock, with mutex_ no
  // longer held.
  std::optional<Sender<FrameMessage>> gone;
  std::lock_guard lock(mutex_);
  gone = std::exchange(sender_, std::nullopt);
}

AudioState AudioPacketHandler::state() const {
  std::lock_guard lock(mutex_);
  return state_;
}

PacketPlan plan_packet(const AudioState& state, std::uint64_t start_time, const AudioPacket& packet,
                       std::uint64_t now) {
  // A flagged time, or one further ahead than the clock could be, would
  // move the whole track: such a packet simply follows the one before.
  if (packet.flags & kPacketTimestampError) return {};
  if (packet.time > now && packet.time - now > static_cast<std::uint64_t>(kClockTicksPerSecond)) return {};

  // The difference is negative for a packet from before the start, and its product with the rate
  // can pass 64 bits, hence 128-bit math.
  const __int128 since_start = static_cast<__int128>(packet.time) - static_cast<__int128>(start_time);
  const std::int64_t expected =
      static_cast<std::int64_t>(since_start * static_cast<__int128>(state.sample_rate_wide) / kClockTicksPerSecond);
  const std::int64_t rate = static_cast<std::int64_t>(state.sample_rate_wide);
  // Tolerance is 20 ms of frames. At 48000 Hz that is 960: one second after the start, expected is
  // 48000; with written 46000, d is 2000, so 2000 frames of silence go first; with written 50000,
  // d is -2000, and up to 2000 frames are dropped.
  const std::int64_t tolerance = rate / 50;
  const std::int64_t d = expected - state.written;
  const std::int64_t frames = packet.frames;
  if (d > tolerance) {
    // At most a second at a time: a wild gap costs no huge buffer, and the
    // following packets close the rest of it.
    return {std::min(d, rate), 0};
  }
  // No more than the packet's own frames are dropped; any remaining lead is taken off the
  // following packets.
  if (expected < 0 || d < -tolerance) return {0, d < 0 ? std::min(-d, frames) : 0};
  return {};
}

void AudioPacketHandler::on_audio_packet(const AudioPacket& packet, std::uint64_t now) {
  std::lock_guard lock(mutex_);
  if (!sender_ || state_.format == kCaptureFormatUnknown) return;
  const std::uint64_t start = start_time_ ? start_time_->load() : 0;
  // A start time of 0 is read as not started yet.
  if (start == 0 || packet.frames == 0) return;

  const auto format = static_cast<CaptureFormat>(state_.format);
  const std::size_t channels = state_.channels;
  const std::size_t in_sample = bytes_per_sample(format);
  const std::size_t in_frame = channels * in_sample;
  // A byte count that is not the frames' is a packet nobody can read right.
  if (in_frame == 0 || packet.bytes.size() != packet.frames * in_frame) return;

  const PacketPlan plan = plan_packet(state_, start, packet, now);
  // Advances by what is actually sent. For example, 480 frames with 100 dropped and no silence add
  // 380.
  state_.written += static_cast<std::int64_t>(packet.frames) - plan.dropped + plan.silence;
  const std::uint64_t kept = packet.frames - static_cast<std::uint64_t>(plan.dropped);
  const std::uint64_t sent_frames = kept + static_cast<std::uint64_t>(plan.silence);
  if (sent_frames == 0) return;

  const std::size_t out_sample = sent_bytes_per_sample(format);
  const std::size_t silence_bytes = static_cast<std::size_t>(plan.silence) * channels * out_sample;
  // The vector is zero-filled, so its first silence_bytes are the inserted silence.
  std::vector<std::uint8_t> samples(silence_bytes + kept * channels * out_sample);
  const std::uint8_t* from = packet.bytes.data() + static_cast<std::size_t>(plan.dropped) * in_frame;
  std::uint8_t* to = samples.data() + silence_bytes;
  if (format == CaptureFormat::Pcm24) {
    // b0 b1 b2 become 0 b0 b1 b2: the value shifted up by 8 bits.
    const std::size_t count = kept * channels;
    for (std::size_t i = 0; i < count; ++i, from += 3, to += 4) {
      to[0] = 0;
      to[1] = from[0];
      to[2] = from[1];
      to[3] = from[2];
    }
  } else if (kept > 0) {
    // Float32, Pcm16 and Pcm32 have the same sample size in and out, so a plain copy serves.
    std::memcpy(to, from, kept * in_frame);
  }
  sender_->send(frame_message::Audio{sent_frames, std::move(samples)});
}

}  // namespace zm
