#include "output/webp.hpp"

#include <webp/encode.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "output/messages.hpp"

namespace zm {

namespace {

struct WebpBufferFree {
  void operator()(std::uint8_t* data) const { WebPFree(data); }
};
using WebpBuffer = std::unique_ptr<std::uint8_t, WebpBufferFree>;

}  // namespace

std::expected<Bytes, ErrorText> encode_webp(const Image& image, std::uint32_t quality_percent) {
  if (image.width == 0 || image.height == 0 || image.pixels.empty()) {
    return std::unexpected(ErrorText::key(kImageEmptyKey));
  }
  // The library takes int sizes and would read past a short buffer.
  const std::size_t stride = image.stride();
  if (image.width > INT_MAX / 4 || image.height > INT_MAX || image.pixels.size() / stride < image.height) {
    return std::unexpected(ErrorText::key(kWebpEncodeFailedKey));
  }
  const int width = static_cast<int>(image.width);
  const int height = static_cast<int>(image.height);

  // The fourth byte of a capture is whatever the screen left there; read as
  // alpha it would make the picture partly transparent.
  std::vector<std::uint8_t> opaque(image.pixels.begin(),
                                   image.pixels.begin() + static_cast<std::ptrdiff_t>(stride * image.height));
  for (std::size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 255;

  std::uint8_t* out = nullptr;
  const std::size_t size =
      quality_percent < 100
          ? WebPEncodeBGRA(opaque.data(), width, height, static_cast<int>(stride), static_cast<float>(quality_percent),
                           &out)
          : WebPEncodeLosslessBGRA(opaque.data(), width, height, static_cast<int>(stride), &out);
  WebpBuffer owned(out);
  if (size == 0 || !owned) return std::unexpected(ErrorText::key(kWebpEncodeFailedKey));
  return Bytes(owned.get(), owned.get() + size);
}

}  // namespace zm
