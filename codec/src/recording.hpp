#pragma once
// One MP4 being written: the encoder, the colour conversion and the muxer.
// Every object here is created, used and destroyed on the handle's worker
// thread.
#include <cstdint>
#include <expected>
#include <memory>
#include <string>

#include "sound.hpp"

namespace zm::codec {

struct OpenRequest {
  std::string path;  // UTF-8
  int32_t width = 0;
  int32_t height = 0;
  int32_t fps = 0;
  int32_t bit_rate = 0;  // bits per second, or ZCD_BIT_RATE_AUTO
  SoundFormat sound;     // all 0: no sound
};

// A failure as a code (for zcd_strerror) and the text the user will read.
struct Failure {
  int32_t code;
  std::string text;
};

// The bit rate chosen for ZCD_BIT_RATE_AUTO: 0.1 bit per pixel, at least
// 1 Mb/s (about 6.2 Mb/s at 1920x1080 and 30 fps).
int64_t automatic_bit_rate(int32_t width, int32_t height, int32_t fps);

class Recording {
 public:
  // Chooses the encoder, opens it and only then creates the file, so that
  // most refusals leave nothing on disk; a later failure removes the file
  // it created or truncated.
  static std::expected<std::unique_ptr<Recording>, Failure> open(const OpenRequest& request);

  // Without finish() the file stays as far as it was written.
  ~Recording();
  Recording(const Recording&) = delete;
  Recording& operator=(const Recording&) = delete;

  const std::string& encoder_name() const { return encoder_name_; }

  // One picture at `index` (in 1/fps units). 0, or a negative code; a
  // failure of the encoder or the file makes every later picture fail.
  int32_t video(const uint8_t* pixels, int32_t stride, uint64_t index);

  // `frames` interleaved sample frames in the format opened with. 0, or a
  // negative code; a failure makes every later call fail, as with pictures.
  int32_t audio(const uint8_t* samples, uint32_t frames);

  // Flushes the encoder and completes the file (0 or a negative code); with
  // no picture given, removes the file and fails.
  int32_t finish();

 private:
  struct Parts;
  Recording(std::unique_ptr<Parts> parts, std::unique_ptr<SoundTrack> sound, std::string encoder_name);
  int32_t write_packets();
  int32_t write_held();

  std::unique_ptr<Parts> parts_;
  std::unique_ptr<SoundTrack> sound_;
  std::string encoder_name_;
  int64_t last_pts_ = -1;
  // Added to every picture's time (in the stream's units): the sound's lead-in.
  int64_t picture_delay_ = 0;
  uint64_t frames_ = 0;
  bool failed_ = false;
};

}  // namespace zm::codec
