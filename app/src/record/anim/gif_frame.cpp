/*
 * Turns one recorded frame into the bytes of one GIF image, stage by stage. changed_rect finds the
 * rows and columns whose colour differs from the previous frame, and copy_rect_rgba reorders that
 * rectangle's blue-green-red pixels into RGBA. index_rgba then gives the rectangle an exact
 * palette when it has at most 256 colours, or a NeuQuant palette otherwise. append_gif_image
 * writes the control extension, descriptor, local colour table and LZW data. ColourSet serves both
 * exact_palette and map_to_exact_palette, and the second relies on the palette already holding
 * every pixel colour.
 */
#include "record/anim/gif_frame.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "record/anim/lzw.hpp"

namespace zm {

namespace {

// The first three bytes of a pixel, whatever the machine's byte order.
bool colour_differs(const std::uint8_t* a, const std::uint8_t* b) {
  return a[0] != b[0] || a[1] != b[1] || a[2] != b[2];
}

// Red lands in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, so sorting keys orders by red,
// then green, then blue; no key can equal the 0xFFFFFFFF empty marker.
std::uint32_t rgb_key(const std::uint8_t* p) { return (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2]; }

// A small set of 24-bit colours with their positions, enough for 257.
class ColourSet {
 public:
  // A power of two, so the probe can wrap with a mask; with at most 256 keys the table stays a
  // quarter full, which always leaves an empty slot to end a probe.
  static constexpr std::size_t kSlots = 1024;

  ColourSet() { keys_.fill(kEmpty); }

  // The slot of `colour`, adding it when new; nothing once the set is full.
  std::optional<std::size_t> add(std::uint32_t colour, std::size_t limit) {
    // The product wraps in 32 bits and its top 10 bits give a slot from 0 to 1023.
    std::size_t at = (colour * 2654435761u) >> 22;
    while (keys_[at] != kEmpty) {
      if (keys_[at] == colour) return at;
      at = (at + 1) & (kSlots - 1);
    }
    // A colour already present is returned above even when the set is full; only a new colour past
    // `limit` gets nothing.
    if (count_ == limit) return std::nullopt;
    keys_[at] = colour;
    ++count_;
    return at;
  }
  // The colour must already have been added, because the probe stops only on its key.
  std::size_t find(std::uint32_t colour) const {
    std::size_t at = (colour * 2654435761u) >> 22;
    while (keys_[at] != colour) at = (at + 1) & (kSlots - 1);
    return at;
  }
  std::uint32_t key(std::size_t slot) const { return keys_[slot]; }
  std::uint8_t& value(std::size_t slot) { return values_[slot]; }

 private:
  static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
  std::array<std::uint32_t, kSlots> keys_{};
  std::array<std::uint8_t, kSlots> values_{};
  std::size_t count_ = 0;
};

void put_u16(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

}  // namespace

std::optional<PixelRect> changed_rect(std::span<const std::uint8_t> previous, std::span<const std::uint8_t> frame,
                                      std::uint32_t width, std::uint32_t height) {
  // No previous frame means the first frame, which is sent whole.
  if (previous.empty()) return PixelRect{0, 0, width, height};
  const std::size_t row_bytes = std::size_t{width} * 4;
  auto row_differs = [&](std::uint32_t y) {
    return std::memcmp(previous.data() + y * row_bytes, frame.data() + y * row_bytes, row_bytes) != 0;
  };
  std::uint32_t top = 0;
  while (top < height && !row_differs(top)) ++top;
  // No row differs at all, so the frame adds nothing.
  if (top == height) return std::nullopt;
  std::uint32_t bottom = height - 1;
  while (bottom > top && !row_differs(bottom)) --bottom;

  // Columns: widen [left, right] row by row, looking only outside it.
  std::int64_t left = width;
  // Example: width 10, row 1 changes at x 3, giving left 3 and right 3. Row 2 changes at x 1 and
  // 7; the left scan reads x 0 to 2 and finds 1, and the right scan reads x 9 down to 7 and finds
  // 7.
  std::int64_t right = -1;
  for (std::uint32_t y = top; y <= bottom; ++y) {
    const std::uint8_t* a = previous.data() + y * row_bytes;
    const std::uint8_t* b = frame.data() + y * row_bytes;
    for (std::int64_t x = 0; x < left; ++x) {
      if (colour_differs(a + x * 4, b + x * 4)) {
        left = x;
        break;
      }
    }
    for (std::int64_t x = std::int64_t{width} - 1; x > right && x >= left; --x) {
      if (colour_differs(a + x * 4, b + x * 4)) {
        right = x;
        break;
      }
    }
  }
  // Rows can differ only in their fourth bytes; then no column is found, so left stays at width
  // and right stays at -1.
  if (right < left) return std::nullopt;  // only fourth bytes changed
  return PixelRect{static_cast<std::uint32_t>(left), top, static_cast<std::uint32_t>(right - left + 1),
                   bottom - top + 1};
}

std::vector<std::uint8_t> copy_rect_rgba(std::span<const std::uint8_t> frame, std::uint32_t frame_width,
                                         const PixelRect& rect) {
  std::vector<std::uint8_t> rgba(std::size_t{rect.width} * rect.height * 4);
  std::uint8_t* out = rgba.data();
  for (std::uint32_t y = 0; y < rect.height; ++y) {
    // The source offset in pixels is (top + y) * frame_width + left, times 4 bytes each.
    const std::uint8_t* in = frame.data() + ((std::size_t{rect.top} + y) * frame_width + rect.left) * 4;
    for (std::uint32_t x = 0; x < rect.width; ++x, in += 4, out += 4) {
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
      // The fourth byte is ignored, so every copied pixel is opaque.
      out[3] = 255;
    }
  }
  return rgba;
}

std::optional<std::vector<Rgb>> exact_palette(std::span<const std::uint8_t> rgba) {
  ColourSet set;
  // Runs of one colour skip the hash; the start value matches no 24-bit key.
  std::uint32_t last = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    const std::uint32_t colour = rgb_key(rgba.data() + i);
    if (colour == last) continue;
    if (!set.add(colour, 256)) return std::nullopt;
    last = colour;
  }
  std::vector<std::uint32_t> colours;
  for (std::size_t slot = 0; slot < ColourSet::kSlots; ++slot) {
    if (set.key(slot) != 0xFFFFFFFFu) colours.push_back(set.key(slot));
  }
  std::sort(colours.begin(), colours.end());  // red, then green, then blue
  std::vector<Rgb> palette;
  palette.reserve(colours.size());
  for (std::uint32_t c : colours) {
    palette.push_back(
        Rgb{static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c)});
  }
  return palette;
}

std::vector<std::uint8_t> map_to_exact_palette(std::span<const std::uint8_t> rgba, std::span<const Rgb> palette) {
  ColourSet set;
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const Rgb& c = palette[i];
    const std::uint32_t key = (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
    // The palette's colours are distinct and at most 256, so `add` always yields a slot, where the
    // colour's palette index is stored.
    set.value(*set.add(key, 256)) = static_cast<std::uint8_t>(i);
  }
  std::vector<std::uint8_t> indices(rgba.size() / 4);
  std::uint32_t last = 0xFFFFFFFFu;
  std::uint8_t last_index = 0;
  for (std::size_t i = 0; i < indices.size(); ++i) {
    const std::uint32_t colour = rgb_key(rgba.data() + i * 4);
    if (colour != last) {
      last_index = set.value(set.find(colour));
      last = colour;
    }
    indices[i] = last_index;
  }
  return indices;
}

IndexedFrame index_rgba(std::span<const std::uint8_t> rgba, const PixelRect& rect) {
  IndexedFrame frame;
  frame.rect = rect;
  if (auto palette = exact_palette(rgba)) {
    frame.indices = map_to_exact_palette(rgba, *palette);
    frame.palette = std::move(*palette);
    return frame;
  }
  const NeuQuant quant(rgba, kGifSampleFactor);
  frame.palette.assign(quant.palette().begin(), quant.palette().end());
  frame.indices.resize(rgba.size() / 4);
  quant.map_pixels(rgba, frame.indices);
  return frame;
}

int colour_table_size_code(std::size_t colours) {
  int code = 0;
  while ((std::size_t{2} << code) < colours) ++code;
  return code;
}

void append_gif_image(std::vector<std::uint8_t>& out, const IndexedFrame& frame, std::uint16_t delay) {
  // Graphic control extension: disposal 1 (leave the frame in place), no
  // user input, no transparent colour.
  const std::uint8_t control[] = {0x21, 0xF9, 0x04, 0x04};
  out.insert(out.end(), std::begin(control), std::end(control));
  put_u16(out, delay);
  out.push_back(0);  // transparent index (unused)
  out.push_back(0);  // block terminator

  const int size_code = colour_table_size_code(frame.palette.size());
  out.push_back(0x2C);
  // put_u16 writes little-endian and keeps only the low 16 bits.
  put_u16(out, frame.rect.left);
  put_u16(out, frame.rect.top);
  put_u16(out, frame.rect.width);
  put_u16(out, frame.rect.height);
  out.push_back(static_cast<std::uint8_t>(0x80 | size_code));  // local table, not interlaced

  const std::size_t entries = std::size_t{2} << size_code;
  for (const Rgb& c : frame.palette) {
    out.push_back(c.r);
    out.push_back(c.g);
    out.push_back(c.b);
  }
  // Example: 5 colours give code 2, so 8 entries, and 3 black entries of 3 bytes each follow.
  out.resize(out.size() + (entries - frame.palette.size()) * 3, 0);  // black filler

  append_lzw_image_data(out, frame.indices, lzw_min_code_size(frame.indices));
}

std::uint16_t gif_delay(std::uint64_t from_ms, std::uint64_t to_ms) {
  // Rounded without adding first, so no time stamp can wrap.
  auto hundredths = [](std::uint64_t ms) { return ms / 10 + (ms % 10 >= 5 ? 1 : 0); };
  const std::uint64_t from = hundredths(from_ms);
  const std::uint64_t to = hundredths(to_ms);
  if (to <= from) return 1;
  // Gaps longer than 655.35 seconds are clamped to the 16-bit field.
  return static_cast<std::uint16_t>(std::min<std::uint64_t>(to - from, 65535));
}

}  // namespace zm
