#pragma once
// Dekker's NeuQuant: a self-organising network of 256 neurons learns the
// colours of a picture from a sample of its pixels; every pixel then takes
// the index of its nearest neuron. Used for the rectangles of a GIF frame
// that have more than 256 colours.
#include <array>
#include <cstdint>
#include <span>

namespace zm {

struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  bool operator==(const Rgb&) const = default;
};

class NeuQuant {
 public:
  static constexpr int kNetSize = 256;

  // Learns from `rgba` (4 bytes a pixel: red, green, blue and an ignored
  // fourth byte), looking at one pixel in `sample_factor` (1 to 30).
  // `rgba` must hold at least one pixel.
  NeuQuant(std::span<const std::uint8_t> rgba, int sample_factor);

  // Colour k of the table is neuron k.
  const std::array<Rgb, kNetSize>& palette() const { return palette_; }

  // The neuron nearest to the colour (sum of the three channel distances);
  // of equally near ones, the first met when walking out from the colour's
  // green in the green-sorted network, upwards before downwards.
  std::uint8_t index_of(std::uint8_t r, std::uint8_t g, std::uint8_t b) const;

  // index_of for every pixel of `rgba` into `indices` (one a pixel),
  // remembering recent colours and using a second thread for large pictures.
  void map_pixels(std::span<const std::uint8_t> rgba, std::span<std::uint8_t> indices) const;

 private:
  void map_range(std::span<const std::uint8_t> rgba, std::span<std::uint8_t> indices) const;

  std::array<Rgb, kNetSize> palette_{};
  // The network sorted by green, one array per channel, with each neuron's
  // palette index, and for each green value where the walk starts.
  alignas(64) std::array<std::int16_t, kNetSize> sorted_r_{};
  alignas(64) std::array<std::int16_t, kNetSize> sorted_g_{};
  alignas(64) std::array<std::int16_t, kNetSize> sorted_b_{};
  std::array<std::uint8_t, kNetSize> sorted_index_{};
  std::array<std::int16_t, 256> start_{};
};

}  // namespace zm
