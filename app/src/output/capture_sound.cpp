#include "output/capture_sound.hpp"

#include <array>
#include <string_view>

namespace zm {

namespace {

constexpr std::size_t kHeaderBytes = 44;
static_assert(kHeaderBytes + kCaptureSoundSamples == kCaptureSoundBytes);

// One decaying burst: a tone mixed with noise, like a shutter leaf hitting its
// stop. Envelopes are Q16 fixed point so the whole file is computed by the
// compiler.
struct Burst {
  std::size_t start;      // sample index
  std::int32_t level;     // peak amplitude, 0..127
  std::int32_t decay;     // envelope factor per sample, Q16
  std::int32_t period;    // tone period in samples
  std::int32_t noise;     // share of noise in the mix, 0..256
};

constexpr std::array<Burst, 3> kBursts = {{
    {0, 118, 64880, 7, 150},     // the sharp opening click, ~1.6 kHz
    {60, 70, 65200, 38, 40},     // the body underneath it, ~290 Hz
    {1150, 84, 64750, 9, 170},   // the closing click ~0.1 s later
}};

// Triangle wave in -256..256.
constexpr std::int32_t triangle(std::size_t n, std::int32_t period) {
  const std::int32_t phase = static_cast<std::int32_t>(n % static_cast<std::size_t>(period));
  const std::int32_t ramp = phase * 1024 / period;  // 0..1023
  return ramp < 512 ? ramp - 256 : 768 - ramp;
}

constexpr std::array<std::uint8_t, kCaptureSoundBytes> make_capture_sound() {
  std::array<std::uint8_t, kCaptureSoundBytes> out{};
  std::size_t at = 0;
  auto tag = [&](std::string_view four) {
    for (const char c : four) out[at++] = static_cast<std::uint8_t>(c);
  };
  auto le = [&](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out[at++] = static_cast<std::uint8_t>(value >> (8 * i));
  };

  tag("RIFF");
  le(kCaptureSoundBytes - 8, 4);
  tag("WAVE");
  tag("fmt ");
  le(16, 4);
  le(1, 2);                  // PCM
  le(1, 2);                  // channels
  le(kCaptureSoundRate, 4);  // samples per second
  le(kCaptureSoundRate, 4);  // bytes per second
  le(1, 2);                  // block alignment
  le(8, 2);                  // bits per sample
  tag("data");
  le(kCaptureSoundSamples, 4);

  std::array<std::int32_t, kBursts.size()> envelope{};
  std::uint32_t noise_state = 0x2545F491u;
  for (std::size_t i = 0; i < kCaptureSoundSamples; ++i) {
    noise_state ^= noise_state << 13;
    noise_state ^= noise_state >> 17;
    noise_state ^= noise_state << 5;
    const std::int32_t noise = static_cast<std::int32_t>(noise_state & 511) - 256;  // -256..255

    std::int32_t mix = 0;  // in 1/256 steps of a sample value
    for (std::size_t b = 0; b < kBursts.size(); ++b) {
      const Burst& burst = kBursts[b];
      if (i < burst.start) continue;
      if (i == burst.start) envelope[b] = burst.level << 16;
      const std::int32_t wave =
          (triangle(i - burst.start, burst.period) * (256 - burst.noise) + noise * burst.noise) / 256;
      mix += static_cast<std::int32_t>((static_cast<std::int64_t>(envelope[b]) * wave) >> 16);
      envelope[b] = static_cast<std::int32_t>((static_cast<std::int64_t>(envelope[b]) * burst.decay) >> 16);
    }
    std::int32_t sample = mix / 256;
    if (sample > 127) sample = 127;
    if (sample < -127) sample = -127;
    out[at++] = static_cast<std::uint8_t>(128 + sample);
  }
  return out;
}

constexpr std::array<std::uint8_t, kCaptureSoundBytes> kCaptureSound = make_capture_sound();

}  // namespace

std::span<const std::uint8_t> capture_sound_wave() { return kCaptureSound; }

}  // namespace zm
