#pragma once
// The decoder of documents without an imaging component: it reads only the
// picture's size from the header of PNG, BMP, GIF and JPEG data, so layout
// works the same in windowless views and tests. Every read is checked
// against the length; data whose header is cut short, sizes that are zero
// or too large, and JPEG segments that would not move the scan on are
// refused.
#include <cstddef>
#include <cstdint>

#include "dom/services.hpp"

namespace dunmere::platform {

class HeaderProbe final : public dom::ImageDecoder {
 public:
  bool decode_size(const std::uint8_t* data, std::size_t length, std::uint32_t& width,
                   std::uint32_t& height) override;
};

}  // namespace dunmere::platform
