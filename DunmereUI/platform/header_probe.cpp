#include "platform/header_probe.hpp"

namespace dunmere::platform {
namespace {

// Sizes are kept as signed 32-bit numbers further on.
constexpr std::uint32_t kSizeLimit = 0x80000000u;

bool usable(std::uint32_t extent) { return extent > 0 && extent < kSizeLimit; }

std::uint32_t big_endian_32(const std::uint8_t* at) {
  return (std::uint32_t{at[0]} << 24) | (std::uint32_t{at[1]} << 16) | (std::uint32_t{at[2]} << 8) | at[3];
}

std::uint32_t big_endian_16(const std::uint8_t* at) { return (std::uint32_t{at[0]} << 8) | at[1]; }

std::uint32_t little_endian_16(const std::uint8_t* at) { return std::uint32_t{at[0]} | (std::uint32_t{at[1]} << 8); }

std::uint32_t little_endian_32(const std::uint8_t* at) {
  return std::uint32_t{at[0]} | (std::uint32_t{at[1]} << 8) | (std::uint32_t{at[2]} << 16) |
         (std::uint32_t{at[3]} << 24);
}

bool starts_with(const std::uint8_t* data, std::size_t length, const char* magic, std::size_t magic_length) {
  if (length < magic_length) return false;
  for (std::size_t i = 0; i < magic_length; ++i)
    if (data[i] != static_cast<std::uint8_t>(magic[i])) return false;
  return true;
}

bool accept(std::uint32_t w, std::uint32_t h, std::uint32_t& width, std::uint32_t& height) {
  if (!usable(w) || !usable(h)) return false;
  width = w;
  height = h;
  return true;
}

// Signature, then the IHDR chunk: length, "IHDR", width, height.
bool probe_png(const std::uint8_t* data, std::size_t length, std::uint32_t& width, std::uint32_t& height) {
  if (length < 24 || !starts_with(data + 12, length - 12, "IHDR", 4)) return false;
  return accept(big_endian_32(data + 16), big_endian_32(data + 20), width, height);
}

// File header, then the info header: width at 18, height at 22 (negative
// for top-down rows; -2^31 has no magnitude a picture could have).
bool probe_bmp(const std::uint8_t* data, std::size_t length, std::uint32_t& width, std::uint32_t& height) {
  if (length < 26) return false;
  std::uint32_t w = little_endian_32(data + 18);
  std::uint32_t raw_height = little_endian_32(data + 22);
  if (raw_height == kSizeLimit) return false;
  std::uint32_t h = (raw_height & kSizeLimit) != 0 ? 0u - raw_height : raw_height;
  return accept(w, h, width, height);
}

// The logical screen: 16-bit width and height after "GIF87a"/"GIF89a".
bool probe_gif(const std::uint8_t* data, std::size_t length, std::uint32_t& width, std::uint32_t& height) {
  if (length < 10) return false;
  return accept(little_endian_16(data + 6), little_endian_16(data + 8), width, height);
}

bool is_start_of_frame(std::uint8_t marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Walks the marker segments up to the first start of frame. Each step moves
// on by at least one byte, so the walk ends within the data.
bool probe_jpeg(const std::uint8_t* data, std::size_t length, std::uint32_t& width, std::uint32_t& height) {
  std::size_t at = 2;
  while (at < length) {
    if (data[at] != 0xFF) return false;
    ++at;
    while (at < length && data[at] == 0xFF) ++at;  // fill bytes
    if (at >= length) return false;
    std::uint8_t marker = data[at++];
    // Markers without a segment: TEM, the restart markers and a repeated SOI.
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;
    // The scan data or the end came before any frame.
    if (marker == 0xDA || marker == 0xD9 || marker == 0x00) return false;
    if (length - at < 2) return false;
    std::uint32_t segment = big_endian_16(data + at);  // counts its own two bytes
    if (segment < 2) return false;
    if (is_start_of_frame(marker)) {
      // Length, precision, height, width.
      if (segment < 7 || length - at < 7) return false;
      return accept(big_endian_16(data + at + 5), big_endian_16(data + at + 3), width, height);
    }
    if (length - at < segment) return false;
    at += segment;
  }
  return false;
}

}  // namespace

bool HeaderProbe::decode_size(const std::uint8_t* data, std::size_t length, std::uint32_t& width,
                              std::uint32_t& height) {
  if (data == nullptr) return false;
  static constexpr char kPng[] = "\x89PNG\r\n\x1a\n";
  if (starts_with(data, length, kPng, 8)) return probe_png(data, length, width, height);
  if (starts_with(data, length, "BM", 2)) return probe_bmp(data, length, width, height);
  if (starts_with(data, length, "GIF8", 4)) return probe_gif(data, length, width, height);
  if (starts_with(data, length, "\xFF\xD8", 2)) return probe_jpeg(data, length, width, height);
  return false;
}

}  // namespace dunmere::platform
