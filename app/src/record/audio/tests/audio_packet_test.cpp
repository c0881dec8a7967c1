/*
 * Checks the audio path's pure rules and its handler. capture_format is checked for how it maps
 * device mix formats to a sample layout, and the size helpers for the bytes read and sent per
 * sample. The format reply is checked so that only the first answer counts. plan_packet is checked
 * for how much silence it adds or how many frames it drops to keep sound on the time line.
 * AudioPacketHandler runs over a real frame queue through Handled, which sets the shared start
 * time and the format before any packet arrives.
 */
#include "record/audio/audio_packet.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "record/audio/capture_format.hpp"

namespace zm {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A non-extensible format: cb_size, valid_bits and the sub-format GUID are all zero.
MixFormat plain(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                std::uint16_t block_align) {
  return MixFormat{tag, channels, rate, bits, block_align, 0, 0, {}};
}

// The default cb_size of 22 is the full extension; smaller values model a truncated one, and valid
// bits always equal the container bits.
MixFormat extensible(std::uint16_t sub, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                     std::uint16_t block_align, std::uint16_t cb_size = 22) {
  return MixFormat{kWaveFormatExtensible, channels, rate, bits, block_align, cb_size, bits,
                   standard_sub_format(sub)};
}

TEST(CaptureFormatTest, MixFormatsAreReadOrRefused) {
  // Changing one byte of a standard GUID gives a sub-format that matches no known kind.
  FormatGuid unknown_guid = standard_sub_format(kWaveFormatPcm);
  unknown_guid.data4[7] = 0x72;
  struct Case {
    const char* name;
    MixFormat mix;
    std::optional<CaptureFormat> format;
  };
  // The table pins the limits: 1 to 8 channels, rates from 8000 to 384000 inclusive, and a block
  // align equal to channels times bytes per sample. Unknown kinds map only 32 bits to float and 16
  // bits to PCM.
  const Case cases[] = {
      {"float 32", plain(kWaveFormatIeeeFloat, 2, 44100, 32, 8), CaptureFormat::Float32},
      {"pcm 16", plain(kWaveFormatPcm, 2, 48000, 16, 4), CaptureFormat::Pcm16},
      {"pcm 24", plain(kWaveFormatPcm, 2, 48000, 24, 6), CaptureFormat::Pcm24},
      {"pcm 32", plain(kWaveFormatPcm, 1, 48000, 32, 4), CaptureFormat::Pcm32},
      {"extensible float", extensible(kWaveFormatIeeeFloat, 2, 48000, 32, 8), CaptureFormat::Float32},
      {"extensible pcm 16", extensible(kWaveFormatPcm, 6, 48000, 16, 12), CaptureFormat::Pcm16},
      {"extensible pcm 24", extensible(kWaveFormatPcm, 2, 96000, 24, 6), CaptureFormat::Pcm24},
      {"extensible pcm 32", extensible(kWaveFormatPcm, 8, 192000, 32, 32), CaptureFormat::Pcm32},
      // Unknown kinds fall back by size, but only to the sizes that fit.
      {"unknown tag 32", plain(0x55, 2, 48000, 32, 8), CaptureFormat::Float32},
      {"unknown tag 16", plain(0x55, 2, 48000, 16, 4), CaptureFormat::Pcm16},
      {"unknown tag 24", plain(0x55, 2, 48000, 24, 6), std::nullopt},
      {"truncated extensible", extensible(kWaveFormatPcm, 2, 48000, 16, 4, 21), CaptureFormat::Pcm16},
      {"truncated extensible 8 bit", extensible(kWaveFormatPcm, 2, 48000, 8, 2, 0), std::nullopt},
      {"unknown sub-format 32", MixFormat{kWaveFormatExtensible, 2, 48000, 32, 8, 22, 32, unknown_guid},
       CaptureFormat::Float32},
      {"unknown sub-format 24", MixFormat{kWaveFormatExtensible, 2, 48000, 24, 6, 22, 24, unknown_guid},
       std::nullopt},
      // Layouts that would be read as noise.
      {"pcm 8", plain(kWaveFormatPcm, 2, 48000, 8, 2), std::nullopt},
      {"float 64", plain(kWaveFormatIeeeFloat, 2, 48000, 64, 16), std::nullopt},
      {"float 16", plain(kWaveFormatIeeeFloat, 2, 48000, 16, 4), std::nullopt},
      {"extensible float 64", extensible(kWaveFormatIeeeFloat, 2, 48000, 64, 16), std::nullopt},
      {"extensible pcm 8", extensible(kWaveFormatPcm, 2, 48000, 8, 2), std::nullopt},
      {"block align too big", plain(kWaveFormatPcm, 2, 48000, 16, 8), std::nullopt},
      {"block align zero", plain(kWaveFormatIeeeFloat, 2, 48000, 32, 0), std::nullopt},
      {"no channels", plain(kWaveFormatIeeeFloat, 0, 48000, 32, 0), std::nullopt},
      {"9 channels", plain(kWaveFormatIeeeFloat, 9, 48000, 32, 36), std::nullopt},
      {"8 channels", plain(kWaveFormatIeeeFloat, 8, 48000, 32, 32), CaptureFormat::Float32},
      {"rate too low", plain(kWaveFormatPcm, 2, 7999, 16, 4), std::nullopt},
      {"lowest rate", plain(kWaveFormatPcm, 2, 8000, 16, 4), CaptureFormat::Pcm16},
      {"highest rate", plain(kWaveFormatPcm, 2, 384000, 16, 4), CaptureFormat::Pcm16},
      {"rate too high", plain(kWaveFormatPcm, 2, 384001, 16, 4), std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(capture_format(c.mix), c.format) << c.name;
  }
}

// Pcm24 is read as 3 bytes but sent as 4, which is why it shares component code 2 with Pcm32.
TEST(CaptureFormatTest, SampleSizesAndTheComponentsFormat) {
  struct Case {
    CaptureFormat format;
    std::uint32_t bytes, sent_bytes;
    std::int32_t component;
  };
  const Case cases[] = {
      {CaptureFormat::Float32, 4, 4, 0},
      {CaptureFormat::Pcm16, 2, 2, 1},
      {CaptureFormat::Pcm24, 3, 4, 2},
      {CaptureFormat::Pcm32, 4, 4, 2},
  };
  for (const Case& c : cases) {
    const int code = static_cast<int>(c.format);
    EXPECT_EQ(bytes_per_sample(c.format), c.bytes) << code;
    EXPECT_EQ(sent_bytes_per_sample(c.format), c.sent_bytes) << code;
    EXPECT_EQ(component_sample_format(c.format), c.component) << code;
  }
}

// A first reply of none wins over a later format; a dropped sender with no reply gives None; no
// reply within the 20 ms wait gives TimedOut.
TEST(AudioReplyTest, OnlyTheFirstReplyCounts) {
  struct Case {
    const char* name;
    std::vector<AudioFormatReply> replies;
    bool drop_sender;
    ReplyWait wait;
    std::optional<AudioFormat> format;
  };
  const AudioFormat stereo{48000, 2, CaptureFormat::Float32};
  const Case cases[] = {
      {"format then none", {stereo, std::nullopt}, false, ReplyWait::Format, stereo},
      {"none then format", {std::nullopt, stereo}, false, ReplyWait::None, std::nullopt},
      {"format then a gone sender", {stereo}, true, ReplyWait::Format, stereo},
      {"a sender gone without reply", {}, true, ReplyWait::None, std::nullopt},
      {"nothing yet", {}, false, ReplyWait::TimedOut, std::nullopt},
  };
  for (const Case& c : cases) {
    auto [sender, receiver] = make_audio_reply();
    for (const AudioFormatReply& reply : c.replies) sender.send(reply);
    // The moved-to local dies at the end of the if, which drops the last sender.
    if (c.drop_sender) AudioReplySender gone = std::move(sender);
    EXPECT_EQ(receiver.wait(std::chrono::milliseconds(20)), c.wait) << c.name;
    EXPECT_EQ(receiver.format(), c.format) << c.name;
  }
}

constexpr std::uint64_t kStart = 50'000'000'000;  // an arbitrary clock value
// Ticks are 100 ns, so one millisecond is 10,000 ticks.
constexpr std::uint64_t kMs = 10'000;             // ticks

// A handler over a real queue, with the start time set and the format known.
struct Handled {
  // A start of 0 stands for "not set yet", which the handler must treat as unknown.
  explicit Handled(AudioFormat format, std::uint64_t start = kStart) {
    auto [s, r] = make_channel<FrameMessage>();
    receiver = std::move(r);
    start_time->store(start);
    handler = std::make_unique<AudioPacketHandler>(std::move(s), start_time);
    handler->set_format(format);
  }
  std::vector<frame_message::Audio> take() {
    std::vector<frame_message::Audio> out;
    while (auto message = receiver.try_recv()) out.push_back(std::get<frame_message::Audio>(std::move(*message)));
    return out;
  }
  std::shared_ptr<std::atomic<std::uint64_t>> start_time = std::make_shared<std::atomic<std::uint64_t>>(0);
  Receiver<FrameMessage> receiver;
  std::unique_ptr<AudioPacketHandler> handler;
};

// Bytes cycle through 1 to 251 and are never zero, so the silence prefix cannot be confused with
// the packet's own bytes.
Bytes numbered(std::size_t bytes) {
  Bytes b(bytes);
  for (std::size_t i = 0; i < bytes; ++i) b[i] = static_cast<std::uint8_t>(1 + i % 251);
  return b;
}

const AudioFormat kStereoFloat48{48000, 2, CaptureFormat::Float32};

// At 48 kHz a millisecond is 48 frames. 30 ms late gives 30 × 48 = 1440 frames of silence, while
// 15 ms passes as tolerance. Starting 5 ms early drops 240 frames. With 2400 written (50 ms), a
// packet at 20 ms (960 frames) is 1440 frames behind, so all 480 are dropped.
TEST(OnAudioPacketTest, AlignsEachPacketWithTheTimeLine) {
  // One 10 ms packet (480 frames of stereo float) after `written` frames,
  // at the given offset from the start.
  struct Case {
    const char* name;
    std::int64_t written;
    std::int64_t offset_ticks;
    std::uint32_t flags;
    std::uint64_t now_offset_ticks;  // the clock, from the start
    std::int64_t silence, dropped;
  };
  const Case cases[] = {
      {"on time", 0, 0, 0, 20 * kMs, 0, 0},
      {"15 ms late is passed unchanged", 0, 15 * static_cast<std::int64_t>(kMs), 0, 30 * kMs, 0, 0},
      {"30 ms late comes behind 1440 frames of silence", 0, 30 * static_cast<std::int64_t>(kMs), 0, 40 * kMs, 1440,
       0},
      {"began 5 ms before the start", 0, -5 * static_cast<std::int64_t>(kMs), 0, 10 * kMs, 0, 240},
      {"wholly before the start", 0, -20 * static_cast<std::int64_t>(kMs), 0, 10 * kMs, 0, 480},
      {"out of order: 30 ms more sound than time", 2400, 20 * static_cast<std::int64_t>(kMs), 0, 60 * kMs, 0, 480},
      {"a gap of 10 s adds one second at most", 0, 10'000 * static_cast<std::int64_t>(kMs), 0, 10'000 * kMs, 48000,
       0},
      {"an hour ahead of the clock adds nothing", 0, 3'600'000 * static_cast<std::int64_t>(kMs), 0, 20 * kMs, 0, 0},
      {"a flagged time adds nothing", 0, 5'000 * static_cast<std::int64_t>(kMs), kPacketTimestampError, 6'000 * kMs,
       0, 0},
      {"a flagged time drops nothing", 48000, -static_cast<std::int64_t>(kMs), kPacketTimestampError, 20 * kMs, 0, 0},
  };
  for (const Case& c : cases) {
    AudioState state;
    // Format code 0 is what component_sample_format gives for Float32.
    state.sample_rate = state.sample_rate_wide = 48000;
    state.channels = 2;
    state.format = 0;
    state.written = c.written;
    const Bytes bytes(480 * 8);
    const AudioPacket packet{bytes, 480, static_cast<std::uint64_t>(static_cast<std::int64_t>(kStart) + c.offset_ticks),
                             c.flags};
    // The packet's time and the clock's now are separate, so a time far ahead of now adds no
    // silence.
    const PacketPlan plan = plan_packet(state, kStart, packet, kStart + c.now_offset_ticks);
    EXPECT_EQ(plan.silence, c.silence) << c.name;
    EXPECT_EQ(plan.dropped, c.dropped) << c.name;
  }
}

TEST(OnAudioPacketTest, SendsSilenceThenThePacketsSamples) {
  struct Case {
    const char* name;
    AudioFormat format;
    std::int64_t late_ms;
    std::size_t frames;
    std::size_t silence_frames;
  };
  // At 44.1 kHz, 25 ms is 1102.5 frames, which comes out as 1102.
  const Case cases[] = {
      {"float, on time", kStereoFloat48, 0, 480, 0},
      {"float, 30 ms late", kStereoFloat48, 30, 480, 1440},
      {"s16, 30 ms late", {48000, 2, CaptureFormat::Pcm16}, 30, 480, 1440},
      {"s32 mono, 100 ms late", {48000, 1, CaptureFormat::Pcm32}, 100, 480, 4800},
      {"44.1 kHz float, 25 ms late", {44100, 2, CaptureFormat::Float32}, 25, 441, 1102},
  };
  for (const Case& c : cases) {
    Handled h(c.format);
    const std::size_t frame_bytes = c.format.channels * bytes_per_sample(c.format.format);
    const Bytes bytes = numbered(c.frames * frame_bytes);
    const std::uint64_t time = kStart + static_cast<std::uint64_t>(c.late_ms) * kMs;
    h.handler->on_audio_packet({bytes, static_cast<std::uint32_t>(c.frames), time, 0}, time);
    const auto sent = h.take();
    ASSERT_EQ(sent.size(), 1u) << c.name;
    EXPECT_EQ(sent[0].sample_frames, c.frames + c.silence_frames) << c.name;
    const std::size_t silence_bytes = c.silence_frames * frame_bytes;
    ASSERT_EQ(sent[0].samples.size(), silence_bytes + bytes.size()) << c.name;
    EXPECT_EQ(Bytes(sent[0].samples.begin(), sent[0].samples.begin() + static_cast<std::ptrdiff_t>(silence_bytes)),
              Bytes(silence_bytes, 0))
        << c.name;
    EXPECT_EQ(Bytes(sent[0].samples.begin() + static_cast<std::ptrdiff_t>(silence_bytes), sent[0].samples.end()),
              bytes)
        << c.name;
    // written counts the silence as well as the packet, so the next packet is placed after both.
    EXPECT_EQ(h.handler->state().written, static_cast<std::int64_t>(c.frames + c.silence_frames)) << c.name;
  }
}

// Each 3-byte sample is shifted up one byte into 32 bits, keeping its sign: 0xFFFFFF (-1) becomes
// -256.
TEST(OnAudioPacketTest, WidensTwentyFourBitSamplesWithALowZeroByte) {
  Handled h({48000, 2, CaptureFormat::Pcm24});
  // Two frames: 0x123456, 0xABCDEF, 0x000001, 0xFFFFFF (little-endian).
  const Bytes bytes{0x56, 0x34, 0x12, 0xEF, 0xCD, 0xAB, 0x01, 0x00, 0x00, 0xFF, 0xFF, 0xFF};
  h.handler->on_audio_packet({bytes, 2, kStart, 0}, kStart);
  const auto sent = h.take();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].sample_frames, 2u);
  ASSERT_EQ(sent[0].samples.size(), 16u);
  std::int32_t values[4];
  std::memcpy(values, sent[0].samples.data(), sizeof values);
  EXPECT_EQ(values[0], 0x12345600);
  EXPECT_EQ(values[1], static_cast<std::int32_t>(0xABCDEF00u));
  EXPECT_EQ(values[2], 0x00000100);
  EXPECT_EQ(values[3], -256);
}

TEST(OnAudioPacketTest, PacketsNobodyCanPlaceAreLeftOut) {
  struct Case {
    const char* name;
    std::uint64_t start;
    bool format_known;
    std::size_t bytes;
    std::uint32_t frames;
    std::int64_t offset_ms;
  };
  // Bad packets are left out whole: 480 × 8 − 3 bytes is not a whole number of 8-byte frames, and
  // 479 × 8 bytes cannot hold 480 frames. Starting 30 ms early means 1440 frames before the start,
  // more than the packet's 480.
  const Case cases[] = {
      {"start not known yet", 0, true, 480 * 8, 480, 0},
      {"format not known yet", kStart, false, 480 * 8, 480, 0},
      {"no frames", kStart, true, 0, 0, 0},
      {"bytes not a whole number of frames", kStart, true, 480 * 8 - 3, 480, 0},
      {"fewer bytes than the frames need", kStart, true, 479 * 8, 480, 0},
      {"wholly before the start", kStart, true, 480 * 8, 480, -30},
  };
  for (const Case& c : cases) {
    auto [s, receiver] = make_channel<FrameMessage>();
    auto start = std::make_shared<std::atomic<std::uint64_t>>(c.start);
    AudioPacketHandler handler(std::move(s), start);
    if (c.format_known) handler.set_format(kStereoFloat48);
    const Bytes bytes(c.bytes, 7);
    const std::uint64_t time = static_cast<std::uint64_t>(static_cast<std::int64_t>(kStart) + c.offset_ms * 10'000);
    handler.on_audio_packet({bytes, c.frames, time, 0}, kStart);
    EXPECT_FALSE(receiver.try_recv()) << c.name;
    // The recording goes on: the next good packet is sent.
    if (c.format_known && c.start != 0) {
      const Bytes good(480 * 8, 1);
      handler.on_audio_packet({good, 480, kStart, 0}, kStart);
      auto next = receiver.try_recv();
      ASSERT_TRUE(next) << c.name;
      EXPECT_EQ(std::get<frame_message::Audio>(*next).sample_frames, 480u) << c.name;
    }
  }
}

// The start time is read at each packet, not once at construction, so packets before it is set are
// left out and later ones go through.
TEST(OnAudioPacketTest, ReadsTheStartTimeWhenItIsSet) {
  Handled h(kStereoFloat48, 0);
  const Bytes bytes(480 * 8, 3);
  h.handler->on_audio_packet({bytes, 480, kStart, 0}, kStart);
  EXPECT_TRUE(h.take().empty());
  h.start_time->store(kStart);
  h.handler->on_audio_packet({bytes, 480, kStart + 10 * kMs, 0}, kStart + 10 * kMs);
  const auto sent = h.take();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].sample_frames, 480u);
}

// After a 10 s sleep, each packet may add at most 48000 frames of silence on top of its own 480.
// Closing the gap therefore takes 10 or 11 of the 20 packets.
TEST(OnAudioPacketTest, ATenSecondGapIsClosedASecondAtATime) {
  Handled h(kStereoFloat48);
  const Bytes bytes(480 * 8, 5);
  std::uint64_t time = kStart;
  h.handler->on_audio_packet({bytes, 480, time, 0}, time);
  time += 10'000 * kMs;  // the machine slept
  std::vector<std::uint64_t> sizes;
  std::size_t packets_to_recover = 0;
  for (int i = 0; i < 20; ++i, time += 10 * kMs) {
    h.handler->on_audio_packet({bytes, 480, time, 0}, time);
    // Frames the elapsed time calls for: for example, 10.01 s after the start gives 100,100,000 ×
    // 48000 / 10,000,000 = 480,480.
    const std::int64_t expected = static_cast<std::int64_t>((time - kStart) * 48000 / 10'000'000);
    // Counts as recovered once written is within two packets plus one packet (960 + 480 frames) of
    // the expected count.
    if (packets_to_recover == 0 && std::llabs(expected - h.handler->state().written) <= 960 + 480) {
      packets_to_recover = static_cast<std::size_t>(i) + 1;
    }
  }
  for (const auto& message : h.take()) sizes.push_back(message.sample_frames);
  // The first packet plus the 20 after the gap, each sent as one message.
  ASSERT_EQ(sizes.size(), 21u);
  for (std::uint64_t size : sizes) EXPECT_LE(size, 48000u + 480u);
  EXPECT_GE(packets_to_recover, 10u);
  EXPECT_LE(packets_to_recover, 11u);
}

// After let_go_of_queue the handler keeps no sender, so its packet goes nowhere.
TEST(OnAudioPacketTest, AHandlerWithoutItsQueueSenderSendsNothing) {
  auto [s, receiver] = make_channel<FrameMessage>();
  auto start = std::make_shared<std::atomic<std::uint64_t>>(kStart);
  AudioPacketHandler handler(std::move(s), start);
  handler.set_format(kStereoFloat48);
  handler.let_go_of_queue();
  const Bytes bytes(480 * 8, 1);
  // Returns nothing because the queue has closed with no sender left.
  handler.on_audio_packet({bytes, 480, kStart, 0}, kStart);
  // The handler held the only sender: the queue has closed.
  EXPECT_FALSE(receiver.recv());
}

}  // namespace
}  // namespace zm
