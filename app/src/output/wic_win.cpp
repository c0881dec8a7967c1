#include "output/wic_win.hpp"

#include <windows.h>

#include <oleauto.h>
#include <shlwapi.h>
#include <wincodec.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <climits>
#include <new>
#include <optional>
#include <utility>

#include "output/com_error_text_win.hpp"
#include "output/decoded_size.hpp"
#include "win/com_win.hpp"

namespace zm {
namespace {

using Failure = std::unexpected<ErrorText>;

Failure failure(HRESULT hr) { return Failure(ErrorText::finished(com_error_text(hr))); }
// For failures that are not a COM call's own.
Failure system_failure(DWORD code) { return Failure(ErrorText::finished(system_message_text(code))); }

const GUID& container_format(WicFormat format) {
  switch (format) {
    case WicFormat::Jpeg:
      return GUID_ContainerFormatJpeg;
    case WicFormat::Gif:
      return GUID_ContainerFormatGif;
    case WicFormat::Bmp:
      return GUID_ContainerFormatBmp;
    case WicFormat::Png:
      break;
  }
  return GUID_ContainerFormatPng;
}

// What the frame is asked to store. PNG and JPEG get no alpha channel: the
// fourth byte of a capture is not an alpha value.
WICPixelFormatGUID frame_pixel_format(WicFormat format) {
  switch (format) {
    case WicFormat::Bmp:
      return GUID_WICPixelFormat32bppBGR;
    case WicFormat::Gif:
      return GUID_WICPixelFormat8bppIndexed;
    case WicFormat::Png:
    case WicFormat::Jpeg:
      break;
  }
  return GUID_WICPixelFormat24bppBGR;
}

// A successful call that hands back no interface is a failure too.
template <typename T>
HRESULT require(HRESULT hr, const ComPtr<T>& result) {
  if (SUCCEEDED(hr) && !result) return E_POINTER;
  return hr;
}

HRESULT write_jpeg_quality(IPropertyBag2& options, std::uint32_t quality_percent) {
  wchar_t name[] = L"ImageQuality";
  PROPBAG2 option{};
  option.pstrName = name;
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_R4;
  value.fltVal = static_cast<float>(quality_percent) / 100.0f;
  return options.Write(1, &option, &value);
}

HRESULT write_gif_frame(IWICImagingFactory& factory, IWICBitmapSource& source, IWICBitmapFrameEncode& frame,
                        WICRect& whole) {
  ComPtr<IWICPalette> palette;
  HRESULT hr = require(factory.CreatePalette(palette.put()), palette);
  if (FAILED(hr)) return hr;
  hr = palette->InitializeFromBitmap(&source, 256, FALSE);
  if (FAILED(hr)) return hr;
  ComPtr<IWICFormatConverter> converter;
  hr = require(factory.CreateFormatConverter(converter.put()), converter);
  if (FAILED(hr)) return hr;
  hr = converter->Initialize(&source, GUID_WICPixelFormat8bppIndexed, WICBitmapDitherTypeErrorDiffusion,
                             palette.get(), 0.0, WICBitmapPaletteTypeCustom);
  if (FAILED(hr)) return hr;
  hr = frame.SetPalette(palette.get());
  if (FAILED(hr)) return hr;
  return frame.WriteSource(converter.get(), &whole);
}

std::expected<Bytes, ErrorText> read_all(IStream& stream) {
  const LARGE_INTEGER start{};
  ULARGE_INTEGER end{};
  HRESULT hr = stream.Seek(start, STREAM_SEEK_END, &end);
  if (FAILED(hr)) return failure(hr);
  if (end.QuadPart > SIZE_MAX) return system_failure(static_cast<DWORD>(E_OUTOFMEMORY));
  hr = stream.Seek(start, STREAM_SEEK_SET, nullptr);
  if (FAILED(hr)) return failure(hr);
  Bytes bytes(static_cast<std::size_t>(end.QuadPart));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ULONG want = static_cast<ULONG>(std::min<std::size_t>(bytes.size() - done, ULONG_MAX));
    ULONG got = 0;
    hr = stream.Read(bytes.data() + done, want, &got);
    if (FAILED(hr)) return failure(hr);
    if (got == 0) return system_failure(static_cast<DWORD>(STG_E_READFAULT));
    done += got;
  }
  return bytes;
}

// The picture as WIC reads it, straight from the Image's own buffer.
// CreateBitmapFromMemory would copy the whole picture first, one more screen
// of memory for every capture; the encoders only ever read rows through
// CopyPixels, which this answers from the buffer itself. The Image outlives
// the encoding (the object is released before encode_in_apartment returns).
class PixelSource final : public IWICBitmapSource {
 public:
  explicit PixelSource(const Image& image) : image_(image) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == __uuidof(IUnknown) || iid == __uuidof(IWICBitmapSource)) {
      *out = static_cast<IWICBitmapSource*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT STDMETHODCALLTYPE GetSize(UINT* width, UINT* height) override {
    if (!width || !height) return E_INVALIDARG;
    *width = image_.width;
    *height = image_.height;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetPixelFormat(WICPixelFormatGUID* format) override {
    if (!format) return E_INVALIDARG;
    // The fourth byte of a capture is not an alpha value.
    *format = GUID_WICPixelFormat32bppBGR;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetResolution(double* x, double* y) override {
    if (!x || !y) return E_INVALIDARG;
    *x = 96.0;
    *y = 96.0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE CopyPalette(IWICPalette*) override { return WINCODEC_ERR_PALETTEUNAVAILABLE; }
  HRESULT STDMETHODCALLTYPE CopyPixels(const WICRect* rect, UINT stride, UINT size, BYTE* buffer) override {
    if (!buffer) return E_INVALIDARG;
    const WICRect whole{0, 0, static_cast<INT>(image_.width), static_cast<INT>(image_.height)};
    const WICRect r = rect ? *rect : whole;
    if (r.X < 0 || r.Y < 0 || r.Width < 0 || r.Height < 0 || r.X > whole.Width - r.Width ||
        r.Y > whole.Height - r.Height) {
      return E_INVALIDARG;
    }
    if (r.Width == 0 || r.Height == 0) return S_OK;
    const std::size_t row = static_cast<std::size_t>(r.Width) * 4;
    if (stride < row) return E_INVALIDARG;
    // The last row needs only its own bytes, not a whole stride.
    const std::size_t needed = static_cast<std::size_t>(stride) * (static_cast<std::size_t>(r.Height) - 1) + row;
    if (size < needed) return E_INVALIDARG;
    const std::uint8_t* source = image_.pixels.data() + static_cast<std::size_t>(r.Y) * image_.stride() +
                                 static_cast<std::size_t>(r.X) * 4;
    for (INT y = 0; y < r.Height; ++y) {
      std::memcpy(buffer + static_cast<std::size_t>(y) * stride, source + static_cast<std::size_t>(y) * image_.stride(),
                  row);
    }
    return S_OK;
  }

 private:
  ~PixelSource() = default;

  const Image& image_;
  std::atomic<ULONG> references_{1};
};

// Everything that holds interfaces lives in here, so that all of them are
// released before the caller leaves the apartment.
std::expected<Bytes, ErrorText> encode_in_apartment(const Image& image, WicFormat format,
                                                    std::uint32_t quality_percent,
                                                    const EncoderOptionsProbe& probe) {
  // The encoders trust the source's size: a buffer shorter than the
  // picture would be read past its end.
  if (image.empty() || image.width > INT_MAX / 4 || image.height > INT_MAX ||
      image.pixels.size() / image.stride() < image.height) {
    return system_failure(static_cast<DWORD>(E_INVALIDARG));
  }
  // A description left behind by an earlier failure on this thread must not
  // be taken for ours.
  SetErrorInfo(0, nullptr);
  ComPtr<IWICImagingFactory> factory;
  HRESULT hr = require(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                        IID_IWICImagingFactory, factory.put_void()),
                       factory);
  if (FAILED(hr)) return failure(hr);

  const ComPtr<IWICBitmapSource> source(new PixelSource(image));

  ComPtr<IStream> stream;
  *stream.put() = SHCreateMemStream(nullptr, 0);
  if (!stream) return system_failure(GetLastError());

  ComPtr<IWICBitmapEncoder> encoder;
  hr = require(factory->CreateEncoder(container_format(format), nullptr, encoder.put()), encoder);
  if (FAILED(hr)) return failure(hr);
  hr = encoder->Initialize(stream.get(), WICBitmapEncoderNoCache);
  if (FAILED(hr)) return failure(hr);

  ComPtr<IWICBitmapFrameEncode> frame;
  ComPtr<IPropertyBag2> options;
  hr = require(encoder->CreateNewFrame(frame.put(), options.put()), frame);
  if (FAILED(hr)) return failure(hr);
  if (format == WicFormat::Jpeg && options) {
    hr = write_jpeg_quality(*options.get(), quality_percent);
    if (FAILED(hr)) return failure(hr);
  }
  if (probe && options) probe(*options.get());
  hr = frame->Initialize(options.get());
  if (FAILED(hr)) return failure(hr);
  hr = frame->SetSize(image.width, image.height);
  if (FAILED(hr)) return failure(hr);
  // The encoder may answer with a format of its own; it converts to it.
  WICPixelFormatGUID pixel_format = frame_pixel_format(format);
  hr = frame->SetPixelFormat(&pixel_format);
  if (FAILED(hr)) return failure(hr);

  WICRect whole{0, 0, static_cast<INT>(image.width), static_cast<INT>(image.height)};
  if (format == WicFormat::Gif) {
    hr = write_gif_frame(*factory.get(), *source.get(), *frame.get(), whole);
  } else {
    hr = frame->WriteSource(source.get(), &whole);
  }
  if (FAILED(hr)) return failure(hr);
  hr = frame->Commit();
  if (FAILED(hr)) return failure(hr);
  hr = encoder->Commit();
  if (FAILED(hr)) return failure(hr);
  return read_all(*stream.get());
}

using DecodeResult = std::expected<Image, DecodeFailure>;

std::unexpected<DecodeFailure> decode_failure(HRESULT hr) {
  return std::unexpected(DecodeFailure{ErrorText::finished(com_error_text(hr)), {}});
}

// Everything that holds interfaces lives in here, so that all of them are
// released before the caller leaves the apartment.
std::optional<std::unexpected<DecodeFailure>> refused_size(std::uint32_t width, std::uint32_t height,
                                                           const PixelLimit& limit) {
  switch (judge_decoded_size(width, height, limit.max_pixels)) {
    case DecodedSize::Empty:
      return decode_failure(WINCODEC_ERR_IMAGESIZEOUTOFRANGE);
    case DecodedSize::TooLarge:
      return std::unexpected(DecodeFailure{ErrorText::key(limit.too_large_key), decoded_size_text(width, height)});
    case DecodedSize::Fits:
      break;
  }
  return std::nullopt;
}

DecodeResult decode_in_apartment(std::span<const std::uint8_t> bytes, const PixelLimit& limit) {
  if (bytes.size() > UINT_MAX) return decode_failure(WINCODEC_ERR_IMAGESIZEOUTOFRANGE);
  // The decoder may unpack the picture as soon as it opens the file (see
  // png_header_size): a PNG's own claim is judged before it gets the bytes.
  if (const std::optional<PictureSize> claimed = png_header_size(bytes)) {
    if (auto refused = refused_size(claimed->width, claimed->height, limit)) return *refused;
  }
  SetErrorInfo(0, nullptr);
  ComPtr<IWICImagingFactory> factory;
  HRESULT hr = require(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                        IID_IWICImagingFactory, factory.put_void()),
                       factory);
  if (FAILED(hr)) return decode_failure(hr);

  // A stream over the caller's bytes, not a copy of them (SHCreateMemStream
  // copies): a long page's PNG is tens of megabytes, held while the picture
  // it unpacks into is allocated. The decoder only reads through it, and the
  // bytes outlive it.
  ComPtr<IWICStream> stream;
  hr = require(factory->CreateStream(stream.put()), stream);
  if (FAILED(hr)) return decode_failure(hr);
  hr = stream->InitializeFromMemory(const_cast<BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()));
  if (FAILED(hr)) return decode_failure(hr);

  ComPtr<IWICBitmapDecoder> decoder;
  hr = require(factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                                decoder.put()),
               decoder);
  if (FAILED(hr)) return decode_failure(hr);
  ComPtr<IWICBitmapFrameDecode> frame;
  hr = require(decoder->GetFrame(0, frame.put()), frame);
  if (FAILED(hr)) return decode_failure(hr);
  ComPtr<IWICFormatConverter> converter;
  hr = require(factory->CreateFormatConverter(converter.put()), converter);
  if (FAILED(hr)) return decode_failure(hr);
  hr = converter->Initialize(frame.get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                             WICBitmapPaletteTypeCustom);
  if (FAILED(hr)) return decode_failure(hr);

  UINT width = 0;
  UINT height = 0;
  hr = converter->GetSize(&width, &height);
  if (FAILED(hr)) return decode_failure(hr);
  if (auto refused = refused_size(width, height, limit)) return *refused;

  Image image;
  image.width = width;
  image.height = height;
  try {
    image.pixels.resize(image.stride() * height);
  } catch (const std::bad_alloc&) {
    return decode_failure(E_OUTOFMEMORY);
  }
  // judge_decoded_size keeps the stride and the whole buffer within UINT.
  hr = converter->CopyPixels(nullptr, static_cast<UINT>(image.stride()), static_cast<UINT>(image.pixels.size()),
                             image.pixels.data());
  if (FAILED(hr)) return decode_failure(hr);
  return image;
}

}  // namespace

std::expected<Image, DecodeFailure> decode_png_with_wic(std::span<const std::uint8_t> bytes, const PixelLimit& limit) {
  const ComApartment apartment;
  return decode_in_apartment(bytes, limit);
}

std::expected<Bytes, ErrorText> encode_with_wic(const Image& image, WicFormat format, std::uint32_t quality_percent) {
  return encode_with_wic(image, format, quality_percent, nullptr);
}

std::expected<Bytes, ErrorText> encode_with_wic(const Image& image, WicFormat format, std::uint32_t quality_percent,
                                                const EncoderOptionsProbe& probe) {
  const ComApartment apartment;
  return encode_in_apartment(image, format, quality_percent, probe);
}

}  // namespace zm
