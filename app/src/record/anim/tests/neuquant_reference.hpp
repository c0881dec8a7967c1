/*
 * Trains a 256-row colour network from RGBA pixels and then maps pixels to palette indices. The
 * constructor runs three steps in a fixed order. learn samples pixels at a prime stride and pulls
 * the winning row and its neighbours toward each sample. unbiasnet scales rows back to 0..255 and
 * numbers them. inxbuild sorts rows by green and builds a green lookup that inxsearch walks from.
 * pixels_ is a non-owning span that indices() reads again after construction, so the caller's
 * buffer must outlive the object.
 */
#pragma once
// NeuQuant as Dekker published it, kept plain: one loop per step, the network
// as 256 rows of four integers, the index search walking out from the green
// start with its early exits. The project's quantiser must agree with it on
// every palette entry and every index.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "record/anim/neuquant.hpp"

namespace zm::reference {

class PlainNeuQuant {
 public:
  static constexpr int netsize = 256;
  static constexpr int prime1 = 499, prime2 = 491, prime3 = 487, prime4 = 503;
  static constexpr int maxnetpos = netsize - 1;
  static constexpr int netbiasshift = 4;
  static constexpr int ncycles = 100;
  static constexpr int intbiasshift = 16;
  static constexpr int intbias = 1 << intbiasshift;
  static constexpr int gammashift = 10;
  static constexpr int betashift = 10;
  static constexpr int beta = intbias >> betashift;
  static constexpr int betagamma = intbias << (gammashift - betashift);
  static constexpr int initrad = netsize >> 3;
  static constexpr int radiusbiasshift = 6;
  static constexpr int radiusbias = 1 << radiusbiasshift;
  static constexpr int initradius = initrad * radiusbias;
  static constexpr int radiusdec = 30;
  static constexpr int alphabiasshift = 10;
  static constexpr int initalpha = 1 << alphabiasshift;
  static constexpr int radbiasshift = 8;
  static constexpr int radbias = 1 << radbiasshift;
  static constexpr int alpharadbshift = alphabiasshift + radbiasshift;
  static constexpr int alpharadbias = 1 << alpharadbshift;

  // `rgba`: red, green, blue, alpha per pixel. The network keeps Dekker's
  // channel order (blue, green, red).
  PlainNeuQuant(std::span<const std::uint8_t> rgba, int samplefac) : pixels_(rgba), samplefac_(samplefac) {
    for (int i = 0; i < netsize; i++) {
      int* p = network_[i];
      // Row i starts as a grey of (i << 12) / 256 = 16 * i in the 4-bit scaled units that learn
      // uses, so row 255 starts at 4080. Every frequency starts at 65536 / 256 = 256.
      p[0] = p[1] = p[2] = (i << (netbiasshift + 8)) / netsize;
      freq_[i] = intbias / netsize;
      bias_[i] = 0;
    }
    // unbiasnet must run before inxbuild: it stamps each row's position into p[3] before sorting
    // moves the rows, and that number is what inxsearch and colour report.
    learn();
    unbiasnet();
    inxbuild();
  }

  // Scans for the row whose stored number is i and returns it as red, green, blue by reading the
  // row back to front. A number outside 0..255 matches no row and gives the zero colour.
  Rgb colour(int i) const {
    for (int k = 0; k < netsize; k++) {
      if (network_[k][3] == i) {
        return Rgb{static_cast<std::uint8_t>(network_[k][2]), static_cast<std::uint8_t>(network_[k][1]),
                   static_cast<std::uint8_t>(network_[k][0])};
      }
    }
    return {};
  }

  // Starts at the row that netindex_ picks for this green and walks up and down at once. Because
  // rows are sorted by green, a direction stops once the green gap alone reaches bestd. Any full
  // distance is at most 765, so the starting bestd of 1000 lets the first row checked win.
  int inxsearch(int b, int g, int r) const {
    int bestd = 1000;
    int best = -1;
    int i = netindex_[g];
    int j = i - 1;
    while ((i < netsize) || (j >= 0)) {
      if (i < netsize) {
        const int* p = network_[i];
        int dist = p[1] - g;
        if (dist >= bestd) {
          i = netsize;
        } else {
          i++;
          if (dist < 0) dist = -dist;
          int a = p[0] - b;
          if (a < 0) a = -a;
          dist += a;
          // Red is added only while the partial sum still beats bestd, which skips rows that are
          // already worse.
          if (dist < bestd) {
            a = p[2] - r;
            if (a < 0) a = -a;
            dist += a;
            if (dist < bestd) {
              bestd = dist;
              best = p[3];
            }
          }
        }
      }
      if (j >= 0) {
        const int* p = network_[j];
        int dist = g - p[1];
        if (dist >= bestd) {
          j = -1;
        } else {
          j--;
          if (dist < 0) dist = -dist;
          int a = p[0] - b;
          if (a < 0) a = -a;
          dist += a;
          if (dist < bestd) {
            a = p[2] - r;
            if (a < 0) a = -a;
            dist += a;
            if (dist < bestd) {
              bestd = dist;
              best = p[3];
            }
          }
        }
      }
    }
    return best;
  }

  std::vector<std::uint8_t> indices() const {
    std::vector<std::uint8_t> out;
    // Pixels are read as red, green, blue, alpha; alpha is ignored. A trailing partial pixel is
    // dropped.
    for (std::size_t i = 0; i + 3 < pixels_.size(); i += 4) {
      out.push_back(static_cast<std::uint8_t>(inxsearch(pixels_[i + 2], pixels_[i + 1], pixels_[i])));
    }
    return out;
  }

 private:
  void unbiasnet() {
    for (int i = 0; i < netsize; i++) {
      for (int j = 0; j < 3; j++) network_[i][j] >>= netbiasshift;
      network_[i][3] = i;
    }
  }

  // Selection sort on green. When green value v has run through rows start..i-1, netindex_[v] gets
  // their midpoint; for example, rows 3 to 6 give (3 + 7) >> 1 = 5. Green values with no row point
  // to the first row of the next larger green.
  void inxbuild() {
    int previouscol = 0;
    int startpos = 0;
    for (int i = 0; i < netsize; i++) {
      int* p = network_[i];
      int smallpos = i;
      int smallval = p[1];
      for (int j = i + 1; j < netsize; j++) {
        int* q = network_[j];
        if (q[1] < smallval) {
          smallpos = j;
          smallval = q[1];
        }
      }
      int* q = network_[smallpos];
      if (i != smallpos) {
        for (int k = 0; k < 4; k++) std::swap(q[k], p[k]);
      }
      if (smallval != previouscol) {
        netindex_[previouscol] = (startpos + i) >> 1;
        for (int j = previouscol + 1; j < smallval; j++) netindex_[j] = i;
        previouscol = smallval;
        startpos = i;
      }
    }
    // Closes the last run against row 255 and sends every larger green to row 255.
    netindex_[previouscol] = (startpos + maxnetpos) >> 1;
    for (int j = previouscol + 1; j < 256; j++) netindex_[j] = maxnetpos;
  }

  // Returns the row with the lowest biased distance, but rewards the nearest unbiased row. Every
  // row's frequency decays by freq >> 10 while its bias grows; the nearest row gains 64 frequency
  // and loses 65536 bias, so rows that win often get pushed away.
  int contest(int b, int g, int r) {
    int bestd = ~(1 << 31);
    int bestbiasd = bestd;
    int bestpos = -1;
    int bestbiaspos = bestpos;
    for (int i = 0; i < netsize; i++) {
      const int* n = network_[i];
      int dist = n[0] - b;
      if (dist < 0) dist = -dist;
      int a = n[1] - g;
      if (a < 0) a = -a;
      dist += a;
      a = n[2] - r;
      if (a < 0) a = -a;
      dist += a;
      if (dist < bestd) {
        bestd = dist;
        bestpos = i;
      }
      // bias is in 16-bit fixed point and distances carry the 4-bit scale, so a shift of 12 brings
      // them together.
      const int biasdist = dist - ((bias_[i]) >> (intbiasshift - netbiasshift));
      if (biasdist < bestbiasd) {
        bestbiasd = biasdist;
        bestbiaspos = i;
      }
      const int betafreq = (freq_[i] >> betashift);
      freq_[i] -= betafreq;
      bias_[i] += (betafreq << gammashift);
    }
    freq_[bestpos] += beta;
    bias_[bestpos] -= betagamma;
    return bestbiaspos;
  }

  // Moves the row toward the sample by alpha / 1024 of the gap. At the starting alpha of 1024 the
  // row jumps straight onto the sample; at alpha 512, a value of 100 against a sample of 200
  // becomes 150.
  void altersingle(int alpha, int i, int b, int g, int r) {
    int* n = network_[i];
    n[0] -= (alpha * (n[0] - b)) / initalpha;
    n[1] -= (alpha * (n[1] - g)) / initalpha;
    n[2] -= (alpha * (n[2] - r)) / initalpha;
  }

  // Updates rows i ± d for d from 1 up to rad - 1, clamped at both ends of the network. Both sides
  // use the weight radpower_[d]; the pre-increment skips radpower_[0].
  void alterneigh(int rad, int i, int b, int g, int r) {
    int lo = i - rad;
    if (lo < -1) lo = -1;
    int hi = i + rad;
    if (hi > netsize) hi = netsize;
    int j = i + 1;
    int k = i - 1;
    const int* q = radpower_.data();
    while ((j < hi) || (k > lo)) {
      const int a = (*(++q));
      if (j < hi) {
        int* p = network_[j];
        p[0] -= (a * (p[0] - b)) / alpharadbias;
        p[1] -= (a * (p[1] - g)) / alpharadbias;
        p[2] -= (a * (p[2] - r)) / alpharadbias;
        j++;
      }
      if (k > lo) {
        int* p = network_[k];
        p[0] -= (a * (p[0] - b)) / alpharadbias;
        p[1] -= (a * (p[1] - g)) / alpharadbias;
        p[2] -= (a * (p[2] - r)) / alpharadbias;
        k--;
      }
    }
  }

  void learn() {
    // Lengths in bytes of a 4-byte pixel; Dekker's code counts 3.
    const int lengthcount = static_cast<int>(pixels_.size());
    // A sampling factor of 1 gives 30; a factor of 10 gives 33.
    const int alphadec = 30 + ((samplefac_ - 1) / 3);
    // For example, 1000×1000 RGBA is 4,000,000 bytes; with factor 10 that is 100,000 samples and a
    // delta of 1000.
    const int samplepixels = lengthcount / (4 * samplefac_);
    int delta = samplepixels / ncycles;
    if (delta == 0) delta = 1;  // the mended fault: fewer than 100 samples
    int alpha = initalpha;
    int radius = initradius;
    int rad = radius >> radiusbiasshift;
    if (rad <= 1) rad = 0;
    // Weights fall off quadratically with distance. Initially rad is 32, so d = 0 gives 1024 * 256
    // = 262144, the full step at alpharadbias, and d = 16 gives 1024 * 192 = 196608.
    for (int i = 0; i < rad; i++) radpower_[i] = alpha * (((rad * rad - i * i) * radbias) / (rad * rad));
    int step;
    // Picks the first of four primes that does not divide the pixel count, so the stride does not
    // fall into a short cycle. The last prime is used without that check.
    if ((lengthcount / 4) % prime1 != 0) {
      step = 4 * prime1;
    } else if ((lengthcount / 4) % prime2 != 0) {
      step = 4 * prime2;
    } else if ((lengthcount / 4) % prime3 != 0) {
      step = 4 * prime3;
    } else {
      step = 4 * prime4;
    }
    int p = 0;
    int i = 0;
    while (i < samplepixels) {
      const int b = pixels_[p + 2] << netbiasshift;
      const int g = pixels_[p + 1] << netbiasshift;
      const int r = pixels_[p] << netbiasshift;
      const int j = contest(b, g, r);
      altersingle(alpha, j, b, g, r);
      if (rad) alterneigh(rad, j, b, g, r);
      p += step;
      while (p >= lengthcount) p -= lengthcount;
      i++;
      // Every delta samples, alpha shrinks by 1/alphadec and radius by 1/30. Once rad falls below
      // 2 it becomes 0, and neighbours stop being moved.
      if (i % delta == 0) {
        alpha -= alpha / alphadec;
        radius -= radius / radiusdec;
        rad = radius >> radiusbiasshift;
        if (rad <= 1) rad = 0;
        for (int k = 0; k < rad; k++) radpower_[k] = alpha * (((rad * rad - k * k) * radbias) / (rad * rad));
      }
    }
  }

  std::span<const std::uint8_t> pixels_;
  int samplefac_;
  // Each row holds blue, green and red, kept 16 times larger until unbiasnet, followed by the
  // row's number.
  int network_[netsize][4] = {};
  std::array<int, 256> netindex_{};
  std::array<int, netsize> bias_{};
  std::array<int, netsize> freq_{};
  // Sized for the starting rad of 32; radius only shrinks, so the index never goes past it.
  std::array<int, initrad> radpower_{};
};

}  // namespace zm::reference
