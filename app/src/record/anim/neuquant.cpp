#include "record/anim/neuquant.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zm {

namespace {

// Dekker's constants. Colours are learnt with 4 extra bits of precision;
// frequencies and biases are fixed-point with 16 bits.
constexpr int kNetSize = NeuQuant::kNetSize;
constexpr int kCycles = 100;  // learning cycles: alpha and radius shrink 100 times
constexpr int kNetBiasShift = 4;
constexpr int kIntBiasShift = 16;
constexpr int kIntBias = 1 << kIntBiasShift;
constexpr int kGammaShift = 10;
constexpr int kBetaShift = 10;
constexpr int kBeta = kIntBias >> kBetaShift;
constexpr int kBetaGamma = kIntBias << (kGammaShift - kBetaShift);
constexpr int kInitRad = kNetSize >> 3;  // 32
constexpr int kRadiusBiasShift = 6;
constexpr int kRadiusBias = 1 << kRadiusBiasShift;
constexpr int kInitRadius = kInitRad * kRadiusBias;
constexpr int kRadiusDec = 30;
constexpr int kAlphaBiasShift = 10;
constexpr int kInitAlpha = 1 << kAlphaBiasShift;
constexpr int kRadBiasShift = 8;
constexpr int kRadBias = 1 << kRadBiasShift;
constexpr int kAlphaRadBias = 1 << (kAlphaBiasShift + kRadBiasShift);
// The sampling step is a prime that does not divide the pixel count, so the
// walk through the picture visits pixels spread all over it.
constexpr int kPrimes[] = {499, 491, 487, 503};

// Pictures at least this large are mapped on two threads; below, starting a
// thread costs more than it saves.
constexpr std::size_t kTwoThreadPixels = 1 << 16;

// The network while it learns: one array per channel so the search over all
// neurons runs on vectors.
struct Network {
  alignas(64) std::array<std::int32_t, kNetSize> b{};
  alignas(64) std::array<std::int32_t, kNetSize> g{};
  alignas(64) std::array<std::int32_t, kNetSize> r{};
  alignas(64) std::array<std::int32_t, kNetSize> bias{};
  alignas(64) std::array<std::int32_t, kNetSize> freq{};
  std::array<std::int32_t, kInitRad> rad_power{};

  Network() {
    for (int i = 0; i < kNetSize; ++i) {
      const std::int32_t grey = (i << (kNetBiasShift + 8)) / kNetSize;
      b[i] = g[i] = r[i] = grey;
      freq[i] = kIntBias / kNetSize;
      bias[i] = 0;
    }
  }

  // The nearest neuron wins a little frequency; the search returns the
  // neuron nearest once the frequent ones are handicapped by their bias.
  int contest(std::int32_t bb, std::int32_t gg, std::int32_t rr) {
    // One pass: distances packed with their neuron's number, so the least
    // key is the first nearest neuron (no second search for it).
    std::int32_t least = 0x7FFFFFFF, least_bias = 0x7FFFFFFF;
    for (int i = 0; i < kNetSize; ++i) {
      const std::int32_t d = std::abs(b[i] - bb) + std::abs(g[i] - gg) + std::abs(r[i] - rr);
      const std::int32_t bd = d - (bias[i] >> (kIntBiasShift - kNetBiasShift));
      least = std::min(least, (d << 8) | i);
      least_bias = std::min(least_bias, (bd * 256) + i);
      const std::int32_t beta_freq = freq[i] >> kBetaShift;
      freq[i] -= beta_freq;
      bias[i] += beta_freq << kGammaShift;
    }
    const int best = least & 255;
    const int best_bias = least_bias & 255;
    freq[best] += kBeta;
    bias[best] -= kBetaGamma;
    return best_bias;
  }

  void alter_single(std::int32_t alpha, int i, std::int32_t bb, std::int32_t gg, std::int32_t rr) {
    b[i] -= (alpha * (b[i] - bb)) / kInitAlpha;
    g[i] -= (alpha * (g[i] - gg)) / kInitAlpha;
    r[i] -= (alpha * (r[i] - rr)) / kInitAlpha;
  }

  void alter_neighbours(int rad, int i, std::int32_t bb, std::int32_t gg, std::int32_t rr) {
    const int lo = std::max(i - rad, -1);
    const int hi = std::min(i + rad, kNetSize);
    int j = i + 1;
    int k = i - 1;
    int m = 1;
    while (j < hi || k > lo) {
      const std::int32_t a = rad_power[m++];
      if (j < hi) {
        b[j] -= (a * (b[j] - bb)) / kAlphaRadBias;
        g[j] -= (a * (g[j] - gg)) / kAlphaRadBias;
        r[j] -= (a * (r[j] - rr)) / kAlphaRadBias;
        ++j;
      }
      if (k > lo) {
        b[k] -= (a * (b[k] - bb)) / kAlphaRadBias;
        g[k] -= (a * (g[k] - gg)) / kAlphaRadBias;
        r[k] -= (a * (r[k] - rr)) / kAlphaRadBias;
        --k;
      }
    }
  }

  void set_rad_power(int rad, std::int32_t alpha) {
    for (int j = 0; j < rad; ++j) rad_power[j] = alpha * (((rad * rad - j * j) * kRadBias) / (rad * rad));
  }

  void learn(std::span<const std::uint8_t> rgba, int sample_factor) {
    const std::size_t pixels = rgba.size() / 4;
    const int alpha_dec = 30 + (sample_factor - 1) / 3;
    const std::size_t sample_pixels = pixels / static_cast<std::size_t>(sample_factor);
    // Fewer than 100 samples would make the cycle length 0; each sample is
    // then a cycle of its own.
    const std::size_t delta = std::max<std::size_t>(1, sample_pixels / kCycles);
    std::int32_t alpha = kInitAlpha;
    std::int32_t radius = kInitRadius;
    int rad = radius >> kRadiusBiasShift;
    if (rad <= 1) rad = 0;
    set_rad_power(rad, alpha);

    std::size_t step = static_cast<std::size_t>(kPrimes[3]);
    for (int prime : {kPrimes[0], kPrimes[1], kPrimes[2]}) {
      if (pixels % static_cast<std::size_t>(prime) != 0) {
        step = static_cast<std::size_t>(prime);
        break;
      }
    }

    std::size_t at = 0;
    for (std::size_t i = 0; i < sample_pixels;) {
      const std::uint8_t* p = rgba.data() + at * 4;
      const std::int32_t rr = p[0] << kNetBiasShift;
      const std::int32_t gg = p[1] << kNetBiasShift;
      const std::int32_t bb = p[2] << kNetBiasShift;
      const int j = contest(bb, gg, rr);
      alter_single(alpha, j, bb, gg, rr);
      if (rad != 0) alter_neighbours(rad, j, bb, gg, rr);
      // Dekker subtracts the length once, which assumes a picture longer than
      // the step; small changed rectangles are not.
      at += step;
      while (at >= pixels) at -= pixels;
      ++i;
      if (i % delta == 0) {
        alpha -= alpha / alpha_dec;
        radius -= radius / kRadiusDec;
        rad = radius >> kRadiusBiasShift;
        if (rad <= 1) rad = 0;
        set_rad_power(rad, alpha);
      }
    }
  }
};

// Recent colours and their indices, direct-mapped; screens repeat colours
// far more than they introduce new ones.
class ColourCache {
 public:
  explicit ColourCache(std::size_t pixels) {
    std::size_t slots = 256;
    while (slots < pixels && slots < (1u << 16)) slots <<= 1;
    mask_ = slots - 1;
    keys_.assign(slots, kEmpty);
    values_.assign(slots, 0);
  }
  std::uint32_t slot(std::uint32_t colour) const { return ((colour * 2654435761u) >> 16) & mask_; }
  bool find(std::uint32_t slot, std::uint32_t colour, std::uint8_t& index) const {
    if (keys_[slot] != colour) return false;
    index = values_[slot];
    return true;
  }
  void store(std::uint32_t slot, std::uint32_t colour, std::uint8_t index) {
    keys_[slot] = colour;
    values_[slot] = index;
  }

 private:
  static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;  // no 24-bit colour
  std::uint32_t mask_ = 0;
  std::vector<std::uint32_t> keys_;
  std::vector<std::uint8_t> values_;
};

}  // namespace

NeuQuant::NeuQuant(std::span<const std::uint8_t> rgba, int sample_factor) {
  auto net = std::make_unique<Network>();
  net->learn(rgba, sample_factor);

  // Back to 8 bits a channel; the table keeps the neurons' own order.
  std::array<std::int32_t, kNetSize> r{}, g{}, b{};
  for (int i = 0; i < kNetSize; ++i) {
    r[i] = net->r[i] >> kNetBiasShift;
    g[i] = net->g[i] >> kNetBiasShift;
    b[i] = net->b[i] >> kNetBiasShift;
    palette_[i] =
        Rgb{static_cast<std::uint8_t>(r[i]), static_cast<std::uint8_t>(g[i]), static_cast<std::uint8_t>(b[i])};
  }

  // Sort by green as Dekker does (selection sort: the first of equal greens
  // stays first), noting where each green value's walk starts.
  std::array<int, kNetSize> order{};
  for (int i = 0; i < kNetSize; ++i) order[i] = i;
  int previous = 0;
  int start = 0;
  for (int i = 0; i < kNetSize; ++i) {
    int small_pos = i;
    std::int32_t small_val = g[order[i]];
    for (int j = i + 1; j < kNetSize; ++j) {
      if (g[order[j]] < small_val) {
        small_pos = j;
        small_val = g[order[j]];
      }
    }
    std::swap(order[i], order[small_pos]);
    if (small_val != previous) {
      start_[previous] = static_cast<std::int16_t>((start + i) >> 1);
      for (int j = previous + 1; j < small_val; ++j) start_[j] = static_cast<std::int16_t>(i);
      previous = small_val;
      start = i;
    }
  }
  start_[previous] = static_cast<std::int16_t>((start + kNetSize - 1) >> 1);
  for (int j = previous + 1; j < 256; ++j) start_[j] = kNetSize - 1;

  for (int i = 0; i < kNetSize; ++i) {
    sorted_r_[i] = static_cast<std::int16_t>(r[order[i]]);
    sorted_g_[i] = static_cast<std::int16_t>(g[order[i]]);
    sorted_b_[i] = static_cast<std::int16_t>(b[order[i]]);
    sorted_index_[i] = static_cast<std::uint8_t>(order[i]);
  }
}

std::uint8_t NeuQuant::index_of(std::uint8_t r, std::uint8_t g, std::uint8_t b) const {
  // Dekker walks out from the start in both directions and keeps the first
  // strictly nearer neuron. The same answer without branches: the nearest
  // distance over all neurons, then among the neurons at that distance the
  // one the walk meets first. Neuron k is met as step 2(k - s) above the
  // start s, or 2(s - k) - 1 below it. Distances (at most 765) and steps fit
  // 16 bits, eight neurons a vector.
  const std::int16_t s = start_[g];
#if defined(__SSE2__)
  const __m128i vb = _mm_set1_epi16(b);
  const __m128i vg = _mm_set1_epi16(g);
  const __m128i vr = _mm_set1_epi16(r);
  const __m128i zero = _mm_setzero_si128();
  auto abs16 = [&](__m128i x) { return _mm_max_epi16(x, _mm_sub_epi16(zero, x)); };
  auto hmin16 = [](__m128i x) {
    x = _mm_min_epi16(x, _mm_shuffle_epi32(x, _MM_SHUFFLE(1, 0, 3, 2)));
    x = _mm_min_epi16(x, _mm_shuffle_epi32(x, _MM_SHUFFLE(2, 3, 0, 1)));
    x = _mm_min_epi16(x, _mm_shufflelo_epi16(_mm_unpacklo_epi64(x, x), _MM_SHUFFLE(2, 3, 0, 1)));
    return static_cast<std::int16_t>(_mm_cvtsi128_si32(x) & 0xFFFF);
  };
  constexpr int kVectors = kNetSize / 8;
  __m128i dist[kVectors];
  __m128i least = _mm_set1_epi16(0x7FFF);
  for (int i = 0; i < kVectors; ++i) {
    const auto* nb = reinterpret_cast<const __m128i*>(sorted_b_.data() + i * 8);
    const auto* ng = reinterpret_cast<const __m128i*>(sorted_g_.data() + i * 8);
    const auto* nr = reinterpret_cast<const __m128i*>(sorted_r_.data() + i * 8);
    dist[i] = _mm_add_epi16(
        _mm_add_epi16(abs16(_mm_sub_epi16(_mm_load_si128(nb), vb)), abs16(_mm_sub_epi16(_mm_load_si128(ng), vg))),
        abs16(_mm_sub_epi16(_mm_load_si128(nr), vr)));
    least = _mm_min_epi16(least, dist[i]);
  }
  const __m128i nearest = _mm_set1_epi16(hmin16(least));
  const __m128i vs = _mm_set1_epi16(s);
  const __m128i none = _mm_set1_epi16(0x7FFF);
  __m128i k = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
  __m128i first = none;
  for (int i = 0; i < kVectors; ++i, k = _mm_add_epi16(k, _mm_set1_epi16(8))) {
    const __m128i offset = _mm_sub_epi16(k, vs);
    // Below the start the comparison gives -1, which turns 2(s - k) into
    // 2(s - k) - 1.
    const __m128i step = _mm_add_epi16(abs16(_mm_add_epi16(offset, offset)), _mm_cmplt_epi16(k, vs));
    const __m128i at_nearest = _mm_cmpeq_epi16(dist[i], nearest);
    first = _mm_min_epi16(first, _mm_or_si128(_mm_and_si128(at_nearest, step), _mm_andnot_si128(at_nearest, none)));
  }
  const std::int32_t walk = hmin16(first);
#else
  std::int32_t best = 0x7FFFFFFF;
  for (std::int32_t k = 0; k < kNetSize; ++k) {
    const std::int32_t d = std::abs(sorted_b_[k] - b) + std::abs(sorted_g_[k] - g) + std::abs(sorted_r_[k] - r);
    const std::int32_t step = std::abs(2 * (k - s)) - (k < s ? 1 : 0);
    best = std::min(best, (d << 9) | step);
  }
  const std::int32_t walk = best & 511;
#endif
  const std::int32_t at = (walk & 1) != 0 ? s - (walk + 1) / 2 : s + walk / 2;
  return sorted_index_[at];
}

void NeuQuant::map_range(std::span<const std::uint8_t> rgba, std::span<std::uint8_t> indices) const {
  ColourCache cache(indices.size());
  std::uint32_t last = 0xFFFFFFFFu;
  std::uint8_t last_index = 0;
  for (std::size_t i = 0; i < indices.size(); ++i) {
    const std::uint8_t* p = rgba.data() + i * 4;
    const std::uint32_t colour = (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
    if (colour != last) {
      const std::uint32_t slot = cache.slot(colour);
      if (!cache.find(slot, colour, last_index)) {
        last_index = index_of(p[0], p[1], p[2]);
        cache.store(slot, colour, last_index);
      }
      last = colour;
    }
    indices[i] = last_index;
  }
}

void NeuQuant::map_pixels(std::span<const std::uint8_t> rgba, std::span<std::uint8_t> indices) const {
  const std::size_t pixels = indices.size();
  if (pixels < kTwoThreadPixels) {
    map_range(rgba, indices);
    return;
  }
  const std::size_t half = pixels / 2;
  std::thread second;
  try {
    second = std::thread([&] { map_range(rgba.subspan(half * 4), indices.subspan(half)); });
  } catch (const std::system_error&) {
    map_range(rgba, indices);  // no second thread to be had: all on this one
    return;
  }
  map_range(rgba.first(half * 4), indices.first(half));
  second.join();
}

}  // namespace zm
