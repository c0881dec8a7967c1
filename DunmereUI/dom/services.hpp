#pragma once
// What a document needs from the platform, as small interfaces: the view
// installs implementations (DirectWrite or the fixed-metric measurer, the
// system or an in-memory clipboard, a steady clock), so everything above
// runs the same with or without a window.
#include <cstddef>
#include <cstdint>

#include "dom/status.hpp"

namespace dunmere::dom {

struct FontSpec {
  const char* family = nullptr;  // UTF-8, may be null for the default
  std::size_t family_length = 0;
  float size = 16;  // device-independent pixels
  std::int32_t weight = 400;
  bool italic = false;
  float letter_spacing = 0;
};

struct TextMetrics {
  float width = 0;
  float ascent = 0;
  float descent = 0;
};

class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  virtual TextMetrics measure(const char* text, std::size_t length, const FontSpec& font) = 0;
  // The byte offset of the character boundary nearest to `x` from the run's
  // start (carets).
  virtual std::size_t hit_test(const char* text, std::size_t length, const FontSpec& font, float x) = 0;
};

// Text in and out as UTF-8. read returns false when there is no text.
class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // Hands the text to `sink`; the bytes are valid only during the call.
  virtual bool read(void (*sink)(void* context, const char* text, std::size_t length), void* context) = 0;
  virtual EngineStatus write(const char* text, std::size_t length) = 0;
};

// Sizes of raster pictures. Views on Windows install the imaging
// component's decoder; windowless documents a header probe that reads only
// the sizes of PNG, BMP, GIF and JPEG.
class ImageDecoder {
 public:
  virtual ~ImageDecoder() = default;
  // False when the data is not a picture this decoder understands.
  virtual bool decode_size(const std::uint8_t* data, std::size_t length, std::uint32_t& width,
                           std::uint32_t& height) = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds from an arbitrary start, never going back.
  virtual double now_ms() = 0;
};

}  // namespace dunmere::dom
