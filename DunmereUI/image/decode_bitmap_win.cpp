// Pixels of a registered picture through the process's imaging factory.
#include "image/decode_bitmap_win.hpp"

#include "platform/image_decoder_win.hpp"

namespace dunmere::image {

zm::ComPtr<IWICBitmapSource> decode_bitmap(const std::uint8_t* data, std::size_t length) {
  zm::ComPtr<IWICBitmapSource> none;
  zm::ComPtr<IWICFormatConverter> converter = platform::wic_first_frame(data, length);
  if (!converter) return none;
  IWICImagingFactory* factory = platform::wic_factory();
  if (factory == nullptr) return none;
  // Decoding now (rather than on demand) cuts the bitmap loose from the
  // stream over the caller's bytes.
  zm::ComPtr<IWICBitmap> bitmap;
  if (FAILED(factory->CreateBitmapFromSource(converter.get(), WICBitmapCacheOnLoad, bitmap.put())) || !bitmap) {
    return none;
  }
  zm::ComPtr<IWICBitmapSource> source;
  if (FAILED(bitmap->QueryInterface(IID_PPV_ARGS(source.put())))) return none;
  return source;
}

zm::ComPtr<IWICBitmapSource> decode_bitmap(const dom::ImageEntry& entry) {
  if (entry.svg != nullptr || entry.data == nullptr) return zm::ComPtr<IWICBitmapSource>();
  return decode_bitmap(entry.data, entry.length);
}

}  // namespace dunmere::image
