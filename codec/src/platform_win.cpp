#include <mfapi.h>
#include <mferror.h>
#include <mftransform.h>
#include <windows.h>

#include <memory>

#include "platform.hpp"
#include "win/com_win.hpp"
#include "win/handles_win.hpp"

namespace zm::codec {

namespace {

// The multithreaded apartment for this object's life (Media Foundation's
// encoder enters the same one on this thread later).
class MultithreadedApartment {
 public:
  MultithreadedApartment() : entered_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {}
  ~MultithreadedApartment() {
    if (entered_) CoUninitialize();
  }
  MultithreadedApartment(const MultithreadedApartment&) = delete;
  MultithreadedApartment& operator=(const MultithreadedApartment&) = delete;

 private:
  bool entered_;
};

using MFTEnumExFunction = HRESULT(WINAPI*)(GUID, UINT32, const MFT_REGISTER_TYPE_INFO*, const MFT_REGISTER_TYPE_INFO*,
                                           IMFActivate***, UINT32*);

}  // namespace

std::optional<std::string> media_foundation_h264_missing() {
  // Loaded for this one question and let go again. Never imported: Windows
  // N editions lack it, and a component importing it would not load at all
  // there, which the program would report as a missing component instead of
  // a missing H.264 encoder.
  UniqueModule library(LoadLibraryExW(L"mfplat.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
  if (!library) return "Media Foundation is not installed (mfplat.dll is missing)";
  auto enumerate =
      reinterpret_cast<MFTEnumExFunction>(reinterpret_cast<void (*)()>(GetProcAddress(library.get(), "MFTEnumEx")));
  if (!enumerate) return "Media Foundation has no MFTEnumEx";

  MultithreadedApartment apartment;
  // The same question FFmpeg's encoder asks with hardware encoding off.
  const MFT_REGISTER_TYPE_INFO output{MFMediaType_Video, MFVideoFormat_H264};
  IMFActivate** found = nullptr;
  UINT32 count = 0;
  const HRESULT result = enumerate(MFT_CATEGORY_VIDEO_ENCODER, MFT_ENUM_FLAG_SYNCMFT | MFT_ENUM_FLAG_SORTANDFILTER,
                                   nullptr, &output, &found, &count);
  std::unique_ptr<IMFActivate*, CoTaskMemFreer> list(found);
  for (UINT32 i = 0; i < count; ++i) ComPtr<IMFActivate> release(found[i]);
  if (FAILED(result)) return "Media Foundation could not list its encoders";
  if (count == 0) return "Media Foundation lists no H.264 encoder";
  return std::nullopt;
}

}  // namespace zm::codec
