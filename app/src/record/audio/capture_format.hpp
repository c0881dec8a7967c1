#pragma once
// How the sound device delivers its samples, and what the codec component is
// told about them. The device's mix format arrives as the plain fields of a
// WAVEFORMATEX (with its EXTENSIBLE tail), so the decision is made here, away
// from the Windows headers.
#include <array>
#include <cstdint>
#include <optional>

namespace zm {

struct FormatGuid {
  std::uint32_t data1 = 0;
  std::uint16_t data2 = 0;
  std::uint16_t data3 = 0;
  std::array<std::uint8_t, 8> data4{};
  friend bool operator==(const FormatGuid&, const FormatGuid&) = default;
};

inline constexpr std::uint16_t kWaveFormatPcm = 1;
inline constexpr std::uint16_t kWaveFormatIeeeFloat = 3;
inline constexpr std::uint16_t kWaveFormatExtensible = 0xFFFE;

// The sub-format GUID of WAVEFORMATEXTENSIBLE for a plain format tag.
FormatGuid standard_sub_format(std::uint16_t tag);

struct MixFormat {
  std::uint16_t format_tag = 0;
  std::uint16_t channels = 0;
  std::uint32_t samples_per_sec = 0;
  std::uint16_t bits_per_sample = 0;
  std::uint16_t block_align = 0;
  std::uint16_t cb_size = 0;     // bytes after the plain WAVEFORMATEX
  std::uint16_t valid_bits = 0;  // EXTENSIBLE only
  FormatGuid sub_format;         // EXTENSIBLE only
};

// The sample layout read from the device. The values are fixed: they travel
// in AudioState, where 255 means "not known yet".
enum class CaptureFormat : std::uint8_t {
  Float32 = 0,
  Pcm16 = 1,
  Pcm24 = 2,
  Pcm32 = 3,
};

inline constexpr std::uint8_t kCaptureFormatUnknown = 255;

// Nothing for a layout that would be read wrongly (8-bit, 64-bit float, a
// block size that does not match, a channel count or rate the component
// refuses): such a device is recorded without sound rather than as noise.
std::optional<CaptureFormat> capture_format(const MixFormat& mix);

std::uint32_t bytes_per_sample(CaptureFormat format);

// The component's sample format: 0 float, 1 signed 16-bit, 2 signed 32-bit
// (24-bit samples are widened on the way).
std::int32_t component_sample_format(CaptureFormat format);

// Bytes of one sample in the messages sent to the encoder.
std::uint32_t sent_bytes_per_sample(CaptureFormat format);

inline constexpr std::uint32_t kLowestRate = 8'000;
inline constexpr std::uint32_t kHighestRate = 384'000;
inline constexpr std::uint32_t kMostChannels = 8;

}  // namespace zm
