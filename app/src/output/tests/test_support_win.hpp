#pragma once
// What the output tests share: a structured test picture, reading files back
// through a real WIC decoder, a private temporary folder, a stand-in for the
// main window, the real platform with its boxes caught, and reading the
// clipboard back as another program would (also once another program has
// written it).
#include <windows.h>

#include <shlwapi.h>
#include <wincodec.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "image/image.hpp"
#include "output/deliver.hpp"
#include "output/file_system_win.hpp"
#include "output/naming.hpp"
#include "output/output_platform_win.hpp"
#include "sys/tree_delete_win.hpp"
#include "win/com_win.hpp"
#include "win/handles_win.hpp"
#include "win/wide.hpp"
#include "win/window_class_win.hpp"
#include "win_test_support.hpp"

namespace zm::test {

// Gradients on the left (thousands of colours), flat blocks of pure colours
// on the right, and a fourth byte that takes every value, 0 and 255 included.
// The odd width makes 24-bit rows need padding.
inline Image structured_image(std::uint32_t width = 131, std::uint32_t height = 67) {
  Image image;
  image.width = width;
  image.height = height;
  image.pixels.resize(static_cast<std::size_t>(width) * height * 4);
  static constexpr std::uint8_t kBlocks[6][3] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0},
                                                 {255, 255, 255}, {0, 0, 0}, {40, 120, 200}};
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * width + x) * 4];
      if (x < width * 2 / 3) {
        p[0] = static_cast<std::uint8_t>(60 + x * 120 / width);
        p[1] = static_cast<std::uint8_t>(y * 255 / (height - 1));
        p[2] = static_cast<std::uint8_t>(x * 255 / (width - 1));
      } else {
        const std::uint8_t* c = kBlocks[(y * 6 / height) % 6];
        p[0] = c[0];
        p[1] = c[1];
        p[2] = c[2];
      }
      p[3] = static_cast<std::uint8_t>(x * 37 + y * 11);
    }
  }
  return image;
}

struct Decoded {
  GUID container{};
  WICPixelFormatGUID frame_format{};  // what the file holds, before conversion
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::optional<std::uint32_t> palette_colors;  // for indexed frames
  std::vector<std::uint8_t> bgrx;               // converted to 32bppBGR, stride width * 4
};

// Reads a whole file as a WIC decoder does; nullopt (with a test failure)
// when any step fails.
inline std::optional<Decoded> decode(const Bytes& file) {
  const ComApartment apartment;
  ComPtr<IWICImagingFactory> factory;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                              factory.put_void()))) {
    ADD_FAILURE() << "no imaging factory";
    return std::nullopt;
  }
  ComPtr<IStream> stream;
  *stream.put() = SHCreateMemStream(file.data(), static_cast<UINT>(file.size()));
  ComPtr<IWICBitmapDecoder> decoder;
  ComPtr<IWICBitmapFrameDecode> frame;
  ComPtr<IWICFormatConverter> converter;
  Decoded out;
  UINT width = 0;
  UINT height = 0;
  HRESULT hr = stream ? S_OK : E_OUTOFMEMORY;
  if (SUCCEEDED(hr)) hr = factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnLoad, decoder.put());
  if (SUCCEEDED(hr)) hr = decoder->GetContainerFormat(&out.container);
  if (SUCCEEDED(hr)) hr = decoder->GetFrame(0, frame.put());
  if (SUCCEEDED(hr)) hr = frame->GetPixelFormat(&out.frame_format);
  if (SUCCEEDED(hr)) hr = frame->GetSize(&width, &height);
  if (FAILED(hr)) {
    ADD_FAILURE() << "decoding failed: 0x" << std::hex << static_cast<unsigned long>(hr);
    return std::nullopt;
  }
  out.width = width;
  out.height = height;
  if (out.frame_format == GUID_WICPixelFormat8bppIndexed) {
    ComPtr<IWICPalette> palette;
    UINT count = 0;
    if (SUCCEEDED(factory->CreatePalette(palette.put())) && SUCCEEDED(frame->CopyPalette(palette.get())) &&
        SUCCEEDED(palette->GetColorCount(&count))) {
      out.palette_colors = count;
    }
  }
  out.bgrx.resize(static_cast<std::size_t>(width) * height * 4);
  hr = factory->CreateFormatConverter(converter.put());
  if (SUCCEEDED(hr)) {
    hr = converter->Initialize(frame.get(), GUID_WICPixelFormat32bppBGR, WICBitmapDitherTypeNone, nullptr, 0.0,
                               WICBitmapPaletteTypeCustom);
  }
  if (SUCCEEDED(hr)) {
    hr = converter->CopyPixels(nullptr, width * 4, static_cast<UINT>(out.bgrx.size()), out.bgrx.data());
  }
  if (FAILED(hr)) {
    ADD_FAILURE() << "reading pixels failed: 0x" << std::hex << static_cast<unsigned long>(hr);
    return std::nullopt;
  }
  return out;
}

// Peak signal-to-noise ratio over blue, green and red; the fourth byte does
// not count.
inline double psnr(const Image& original, const std::vector<std::uint8_t>& bgrx) {
  double squared = 0;
  std::size_t samples = 0;
  for (std::size_t i = 0; i + 3 < original.pixels.size() && i + 3 < bgrx.size(); i += 4) {
    for (std::size_t c = 0; c < 3; ++c) {
      const double d = double(original.pixels[i + c]) - double(bgrx[i + c]);
      squared += d * d;
      ++samples;
    }
  }
  if (samples == 0) return 0;
  if (squared == 0) return 99;
  return 10 * std::log10(255.0 * 255.0 / (squared / double(samples)));
}

// Whether blue, green and red of every pixel are the same.
inline bool same_colours(const Image& original, const std::vector<std::uint8_t>& bgrx) {
  if (original.pixels.size() != bgrx.size()) return false;
  for (std::size_t i = 0; i < bgrx.size(); i += 4) {
    if (original.pixels[i] != bgrx[i] || original.pixels[i + 1] != bgrx[i + 1] ||
        original.pixels[i + 2] != bgrx[i + 2]) {
      return false;
    }
  }
  return true;
}

// A new empty folder under the user's temporary folder, deleted afterwards.
class TempFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t base[MAX_PATH + 1] = {};
    const DWORD n = GetTempPathW(MAX_PATH, base);
    ASSERT_GT(n, 0u);
    static int counter = 0;
    root_ = std::wstring(base, n) + L"zm-output-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(++counter);
    delete_tree(root_);
    ASSERT_TRUE(CreateDirectoryW(root_.c_str(), nullptr));
  }
  void TearDown() override { delete_tree(root_); }

  // UTF-8 path below the folder, as the output code takes paths.
  std::string path(std::wstring_view relative = {}) const {
    return from_wide(relative.empty() ? root_ : root_ + L"\\" + std::wstring(relative));
  }

  static void write_file(const std::string& path, const std::string& content) {
    const HANDLE file = CreateFileW(to_wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    DWORD written = 0;
    const BOOL ok = WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    CloseHandle(file);
    ASSERT_TRUE(ok && written == content.size()) << path;
  }

  static std::optional<Bytes> read_file(const std::string& path) { return read_whole_file(to_wide(path)); }

  static bool is_directory(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(to_wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  }

 private:
  std::wstring root_;
};

// A hidden top-level window of this thread, standing in for the main window:
// the clipboard's owner and the source of the screen's DPI.
inline UniqueWindow make_test_window() {
  EXPECT_TRUE(register_window_class(GetModuleHandleW(nullptr), L"ZelmoraOutputTestWindow", DefWindowProcW, IDC_ARROW));
  UniqueWindow window(CreateWindowExW(0, L"ZelmoraOutputTestWindow", L"output test", WS_OVERLAPPEDWINDOW, 0, 0, 200,
                                      100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr));
  EXPECT_NE(window.get(), nullptr);
  return window;
}

struct Box {
  std::wstring title;
  std::wstring text;
  vantlib::IconKind icon;
  bool right_to_left;
};

// The real platform, with message boxes caught before they appear (a modal
// box would block the test) and the outputs that finish a capture recorded.
class ObservedPlatform : public Win32OutputPlatform {
 public:
  explicit ObservedPlatform(HWND main_window) : Win32OutputPlatform(main_window) {}

  std::vector<std::string> events;
  std::vector<Box> boxes;
  std::string expected_file;  // must exist when the sound plays
  bool file_existed_at_sound = false;

  bool copy_to_clipboard(const Image& image) override {
    events.push_back("copy");
    return Win32OutputPlatform::copy_to_clipboard(image);
  }
  void play_capture_sound() override {
    events.push_back("sound");
    file_existed_at_sound = !expected_file.empty() && Win32FileSystem().exists(expected_file);
    Win32OutputPlatform::play_capture_sound();
  }

 protected:
  void show_message_box(const std::wstring& title, const std::wstring& text, vantlib::IconKind icon,
                        bool right_to_left) override {
    boxes.push_back({title, text, icon, right_to_left});
  }
};

// The clipboard's data in one format, read as another program reads it
// (opened without an owner); nullopt when it holds none or cannot be opened.
inline std::optional<Bytes> clipboard_bytes(UINT format) {
  const OpenedClipboard clipboard(nullptr);
  if (!clipboard) return std::nullopt;
  const HANDLE data = GetClipboardData(format);
  if (data == nullptr) return std::nullopt;
  const LockedGlobal memory(data);
  if (!memory) return std::nullopt;
  const auto* begin = static_cast<const std::uint8_t*>(memory.get());
  return Bytes(begin, begin + GlobalSize(data));
}

// Whether the clipboard's data in the format is `expected`. The system may
// round a block up, so anything after the expected bytes does not count.
inline ::testing::AssertionResult clipboard_holds(UINT format, const Bytes& expected) {
  const auto held = clipboard_bytes(format);
  if (!held) return ::testing::AssertionFailure() << "no data of format " << format;
  if (held->size() < expected.size()) {
    return ::testing::AssertionFailure() << held->size() << " bytes held, " << expected.size() << " expected";
  }
  const auto differs = std::mismatch(expected.begin(), expected.end(), held->begin());
  if (differs.first != expected.end()) {
    return ::testing::AssertionFailure() << "first difference at byte " << (differs.first - expected.begin());
  }
  return ::testing::AssertionSuccess();
}

// The clipboard's text, up to its first zero unit.
inline std::optional<std::wstring> clipboard_unicode_text() {
  const auto bytes = clipboard_bytes(CF_UNICODETEXT);
  if (!bytes) return std::nullopt;
  std::wstring text(bytes->size() / 2, L'\0');
  std::memcpy(text.data(), bytes->data(), text.size() * 2);
  return text.substr(0, text.find(L'\0'));
}

// Waits until another program has put data in the format on the clipboard;
// false after a few seconds. The clipboard is opened only once the format is
// announced: holding it open earlier would make the writer's one attempt
// fail (and the program would tell its user so).
inline bool wait_for_clipboard(UINT format) {
  return wait_until([format] { return IsClipboardFormatAvailable(format) && clipboard_bytes(format).has_value(); });
}

// Counts the clipboard's changes as the system announces them to a listening
// window (one WM_CLIPBOARDUPDATE per change that was closed).
class ClipboardChanges {
 public:
  ClipboardChanges() : window_(make_test_window()) {
    EXPECT_TRUE(AddClipboardFormatListener(window_.get()));
  }
  ~ClipboardChanges() { RemoveClipboardFormatListener(window_.get()); }
  ClipboardChanges(const ClipboardChanges&) = delete;
  ClipboardChanges& operator=(const ClipboardChanges&) = delete;

  // The changes announced since the last call.
  int take() {
    int count = 0;
    MSG message;
    while (PeekMessageW(&message, window_.get(), WM_CLIPBOARDUPDATE, WM_CLIPBOARDUPDATE, PM_REMOVE)) ++count;
    return count;
  }

 private:
  UniqueWindow window_;
};

}  // namespace zm::test
