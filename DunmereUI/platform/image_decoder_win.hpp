#pragma once
// Raster pictures through the Windows Imaging Component: the decoder views on
// Windows install in their document (sizes for layout) and the first-frame
// pipeline the painting code turns into bitmaps.
//
// The imaging factory is one per process, made on first use on the UI
// thread. That thread enters a single-threaded apartment at the same moment
// and stays in it for as long as the factory exists: leaving COM while the
// factory is still held would let the apartment unload the code behind it.
#include <windows.h>

#include <wincodec.h>

#include <cstddef>
#include <cstdint>

#include "dom/services.hpp"
#include "win/com_win.hpp"

namespace dunmere::platform {

// The process's imaging factory, created by the first call. Null when it
// cannot be created; the last error then reads
// "WICImagingFactory failed (0x........)" with the failing HRESULT.
IWICImagingFactory* wic_factory();

// Frame 0 of the encoded picture, converted to 32-bit premultiplied BGRA
// (no dithering, no palette). The source reads `data` lazily: the bytes must
// outlive it. Empty on any failure (unknown format, corrupt data, no
// factory, a block larger than a stream can address).
zm::ComPtr<IWICFormatConverter> wic_first_frame(const std::uint8_t* data, std::size_t length);

// The decoder a view on Windows installs: sizes of whatever WIC can decode.
class WicImageDecoder final : public dom::ImageDecoder {
 public:
  bool decode_size(const std::uint8_t* data, std::size_t length, std::uint32_t& width,
                   std::uint32_t& height) override;
};

}  // namespace dunmere::platform
