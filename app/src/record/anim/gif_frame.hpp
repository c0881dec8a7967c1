#pragma once
// The stages that turn a recorded frame into the bytes of a GIF image, each
// on its own so its cost can be measured: the rectangle that changed, its
// pixels as RGBA, its palette (exact or learnt by NeuQuant), the indices, and
// the image's bytes with their LZW data.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "record/anim/neuquant.hpp"

namespace zm {

struct PixelRect {
  std::uint32_t left = 0;
  std::uint32_t top = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const PixelRect&) const = default;
};

// The part of `frame` that differs from `previous` (both width x height x 4
// bytes, blue, green, red, fourth byte). Rows differ by any of their bytes,
// columns only by the first three; without a previous frame (empty span) the
// whole frame. Nothing when nothing but fourth bytes changed.
std::optional<PixelRect> changed_rect(std::span<const std::uint8_t> previous, std::span<const std::uint8_t> frame,
                                      std::uint32_t width, std::uint32_t height);

// The rectangle of a blue, green, red, x frame copied as red, green, blue, 255.
std::vector<std::uint8_t> copy_rect_rgba(std::span<const std::uint8_t> frame, std::uint32_t frame_width,
                                         const PixelRect& rect);

// The distinct colours of RGBA pixels sorted by red, then green, then blue,
// or nothing when there are more than 256 of them.
std::optional<std::vector<Rgb>> exact_palette(std::span<const std::uint8_t> rgba);

// Each pixel's index in `palette`, which holds every colour of the pixels.
std::vector<std::uint8_t> map_to_exact_palette(std::span<const std::uint8_t> rgba, std::span<const Rgb> palette);

// The sampling factor of the GIF frames' NeuQuant: one pixel in ten learns.
inline constexpr int kGifSampleFactor = 10;

struct IndexedFrame {
  PixelRect rect;
  std::vector<Rgb> palette;           // at most 256 colours
  std::vector<std::uint8_t> indices;  // rect.width x rect.height
};

// An RGBA rectangle as a palette and indices: exactly its colours when it has
// at most 256, otherwise NeuQuant's 256 at the GIF sampling factor.
IndexedFrame index_rgba(std::span<const std::uint8_t> rgba, const PixelRect& rect);

// The smallest code s >= 0 with 2^(s + 1) >= colours (the local colour table
// then has 2^(s + 1) entries).
int colour_table_size_code(std::size_t colours);

// The bytes of one frame: graphic control extension with the delay in
// hundredths of a second (drawn over what was there, no transparency),
// image descriptor, local colour table padded with black, LZW data.
void append_gif_image(std::vector<std::uint8_t>& out, const IndexedFrame& frame, std::uint16_t delay);

// The delay in hundredths between two time stamps in milliseconds, each
// rounded to the nearest hundredth (halves up): 1 to 65 535, 1 when the time
// did not move forward.
std::uint16_t gif_delay(std::uint64_t from_ms, std::uint64_t to_ms);

}  // namespace zm
