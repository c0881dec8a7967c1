#pragma once
// The sound track of a recording: whatever the computer plays, converted to
// 48 kHz stereo and encoded as AAC. Created, used and destroyed on the
// handle's worker thread, like the rest of the recording.
#include <cstdint>
#include <expected>
#include <memory>
#include <string>

struct AVFormatContext;
struct AVStream;

namespace zm::codec {

struct Failure;

// What zcd_open was told about the sound it will be given.
struct SoundFormat {
  int32_t sample_rate = 0;    // 8 000 to 384 000 Hz
  int32_t channels = 0;       // 1 to 8, in FFmpeg's default layout for the count
  int32_t sample_format = 0;  // ZCD_SAMPLE_*, interleaved
};

// What the file always gets, whatever comes in.
inline constexpr int32_t sound_output_rate = 48000;
inline constexpr int64_t sound_bit_rate = 160000;

class SoundTrack {
 public:
  // Opens the encoder and the conversion and adds the track to `format`
  // (before its header is written).
  static std::expected<std::unique_ptr<SoundTrack>, Failure> open(const SoundFormat& sound, AVFormatContext* format);
  ~SoundTrack();
  SoundTrack(const SoundTrack&) = delete;
  SoundTrack& operator=(const SoundTrack&) = delete;

  // `frames` interleaved sample frames; converted and encoded in pieces of
  // a fixed size, so no buffer grows with the count. 0 or a negative code.
  int32_t add(const uint8_t* samples, uint32_t frames);
  // Drains the conversion, pads the last frame with silence and flushes the
  // encoder into the file.
  int32_t finish();

  // The line the log gets once the file is open.
  const std::string& description() const { return description_; }
  // The encoder's lead-in before the first sample that was given, in output
  // sample frames (48 kHz). The track starts with it at time 0.
  int64_t lead_in() const;

 private:
  struct Parts;
  explicit SoundTrack(std::unique_ptr<Parts> parts, std::string description);
  int32_t convert(const uint8_t* samples, int frames);
  int32_t encode_whole_frames(bool pad_last);
  int32_t write_packets();

  std::unique_ptr<Parts> parts_;
  std::string description_;
};

}  // namespace zm::codec
