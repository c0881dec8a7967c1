/*
 * Decides from a device mix format, given as plain WAVEFORMATEX fields, whether its samples can be
 * read, and how. A plain tag is mapped by bit depth; EXTENSIBLE is mapped by its sub-format GUID
 * when the tail is long enough, and an unknown or short tail falls back to bit depth alone.
 * capture_format then rejects channel counts, rates or block sizes the rest of the recording
 * cannot take. The sizing functions give bytes per sample as captured and as sent.
 */
#include "record/audio/capture_format.hpp"

namespace zm {

// Only data1 changes with the tag; the other fields are the same for every tag.
FormatGuid standard_sub_format(std::uint16_t tag) {
  return FormatGuid{tag, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
}

namespace {

// The EXTENSIBLE tail is 22 bytes; a shorter one holds no trustworthy GUID.
constexpr std::uint16_t kExtensibleTail = 22;

std::optional<CaptureFormat> pcm_by_bits(std::uint16_t bits) {
  switch (bits) {
    case 16: return CaptureFormat::Pcm16;
    case 24: return CaptureFormat::Pcm24;
    case 32: return CaptureFormat::Pcm32;
    default: return std::nullopt;
  }
}

std::optional<CaptureFormat> float_by_bits(std::uint16_t bits) {
  if (bits == 32) return CaptureFormat::Float32;
  return std::nullopt;
}

// A tag nobody here knows: the usual sizes are taken as the system mixer's
// usual formats; every other size would be read as noise.
std::optional<CaptureFormat> fallback(std::uint16_t bits) {
  if (bits == 32) return CaptureFormat::Float32;
  if (bits == 16) return CaptureFormat::Pcm16;
  return std::nullopt;
}

std::optional<CaptureFormat> layout(const MixFormat& mix) {
  switch (mix.format_tag) {
    case kWaveFormatIeeeFloat: return float_by_bits(mix.bits_per_sample);
    case kWaveFormatPcm: return pcm_by_bits(mix.bits_per_sample);
    case kWaveFormatExtensible:
      // A shorter tail leaves sub_format unread.
      if (mix.cb_size >= kExtensibleTail) {
        if (mix.sub_format == standard_sub_format(kWaveFormatIeeeFloat)) return float_by_bits(mix.bits_per_sample);
        if (mix.sub_format == standard_sub_format(kWaveFormatPcm)) return pcm_by_bits(mix.bits_per_sample);
      }
      return fallback(mix.bits_per_sample);
    default: return fallback(mix.bits_per_sample);
  }
}

}  // namespace

std::optional<CaptureFormat> capture_format(const MixFormat& mix) {
  const std::optional<CaptureFormat> format = layout(mix);
  if (!format) return std::nullopt;
  if (mix.channels < 1 || mix.channels > kMostChannels) return std::nullopt;
  if (mix.samples_per_sec < kLowestRate || mix.samples_per_sec > kHighestRate) return std::nullopt;
  // Stereo Pcm24 needs a block_align of 6; any other value means the samples are laid out
  // differently, and the device is refused.
  if (mix.block_align != mix.channels * bytes_per_sample(*format)) return std::nullopt;
  return format;
}

std::uint32_t bytes_per_sample(CaptureFormat format) {
  switch (format) {
    case CaptureFormat::Float32: return 4;
    case CaptureFormat::Pcm16: return 2;
    case CaptureFormat::Pcm24: return 3;
    case CaptureFormat::Pcm32: return 4;
  }
  // Reached only for a value outside the enum; on_audio_packet then sees a frame size of 0 and
  // drops the packet.
  return 0;
}

std::int32_t component_sample_format(CaptureFormat format) {
  switch (format) {
    case CaptureFormat::Float32: return 0;
    case CaptureFormat::Pcm16: return 1;
    case CaptureFormat::Pcm24:
    case CaptureFormat::Pcm32: return 2;
  }
  return 0;
}

// Pcm24 widens to 4 bytes; Float32 and Pcm32 already are 4.
std::uint32_t sent_bytes_per_sample(CaptureFormat format) { return format == CaptureFormat::Pcm16 ? 2 : 4; }

}  // namespace zm
