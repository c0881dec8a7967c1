// The imaging component behind `image_set` on Windows: one factory for the
// process, and per picture a stream over the caller's bytes, a decoder, its
// first frame and a converter to premultiplied BGRA.
#include "platform/image_decoder_win.hpp"

#include <new>

#include "dom/alloc.hpp"
#include "dom/last_error.hpp"
#include "platform/image_decoder.hpp"

namespace dunmere::platform {
namespace {

// The factory together with the apartment that keeps it usable. Members go
// in reverse order: the factory is released before the thread leaves COM.
struct ProcessImaging {
  zm::ComApartment apartment;
  zm::ComPtr<IWICImagingFactory> factory;
  HRESULT result = S_OK;

  ProcessImaging() {
    result = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(factory.put()));
    if (SUCCEEDED(result) && !factory) result = E_POINTER;
    if (FAILED(result)) factory.reset();
  }
};

}  // namespace

IWICImagingFactory* wic_factory() {
  // Made once; a failure is not retried, since the same thread in the same
  // state would fail the same way.
  static ProcessImaging imaging;
  if (!imaging.factory) {
    dom::set_last_error("WICImagingFactory failed (0x%08lx)", static_cast<unsigned long>(imaging.result));
    return nullptr;
  }
  return imaging.factory.get();
}

zm::ComPtr<IWICFormatConverter> wic_first_frame(const std::uint8_t* data, std::size_t length) {
  zm::ComPtr<IWICFormatConverter> none;
  // A memory stream addresses at most 4 GiB - 1 bytes.
  if (data == nullptr || length == 0 || length > 0xFFFFFFFFu) return none;
  IWICImagingFactory* factory = wic_factory();
  if (factory == nullptr) return none;

  zm::ComPtr<IWICStream> stream;
  if (FAILED(factory->CreateStream(stream.put())) || !stream) return none;
  // The stream only reads the block; WIC's signature is not const-correct.
  if (FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(data), static_cast<DWORD>(length)))) return none;

  zm::ComPtr<IWICBitmapDecoder> decoder;
  if (FAILED(factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                              decoder.put())) ||
      !decoder) {
    return none;
  }
  // Animated formats show their first frame only.
  zm::ComPtr<IWICBitmapFrameDecode> frame;
  if (FAILED(decoder->GetFrame(0, frame.put())) || !frame) return none;

  zm::ComPtr<IWICFormatConverter> converter;
  if (FAILED(factory->CreateFormatConverter(converter.put())) || !converter) return none;
  if (FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom))) {
    return none;
  }
  return converter;
}

bool WicImageDecoder::decode_size(const std::uint8_t* data, std::size_t length, std::uint32_t& width,
                                  std::uint32_t& height) {
  zm::ComPtr<IWICFormatConverter> converter = wic_first_frame(data, length);
  if (!converter) return false;
  UINT frame_width = 0;
  UINT frame_height = 0;
  if (FAILED(converter->GetSize(&frame_width, &frame_height))) return false;
  // A picture of no pixels lays out as nothing and cannot be drawn.
  if (frame_width == 0 || frame_height == 0) return false;
  width = frame_width;
  height = frame_height;
  return true;
}

dom::ImageDecoder* create_view_image_decoder() {
  // From the engine's allocator, so the failure hook reaches it like the
  // view's other services. The factory itself waits for the first picture.
  void* block = dom::heap_allocate(sizeof(WicImageDecoder));
  return block != nullptr ? new (block) WicImageDecoder() : nullptr;
}

void destroy_view_image_decoder(dom::ImageDecoder* decoder) {
  if (decoder == nullptr) return;
  decoder->~ImageDecoder();
  dom::heap_free(decoder);
}

}  // namespace dunmere::platform
