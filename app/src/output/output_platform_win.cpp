#include "output/output_platform_win.hpp"

#include <windows.h>

#include <mmsystem.h>

#include <utility>

#include "i18n/language.hpp"
#include "model/product.hpp"
#include "output/capture_sound.hpp"
#include "output/clipboard_win.hpp"
#include "output/messages.hpp"
#include "output/naming.hpp"
#include "output/print_win.hpp"
#include "output/wic_win.hpp"
#include "win/wide.hpp"

namespace zm {
namespace {

std::wstring box_title(std::string_view language) { return to_wide(tr_title(kProductName, language)); }

}  // namespace

std::expected<Bytes, ErrorText> Win32OutputPlatform::encode_with_wic(const Image& image, WicFormat format,
                                                                     std::uint32_t quality_percent) {
  return zm::encode_with_wic(image, format, quality_percent);
}

std::expected<std::string, ErrorText> Win32OutputPlatform::save_in_folder(const std::string& folder,
                                                                          FileNaming naming,
                                                                          std::string_view extension,
                                                                          const LocalStamp& stamp,
                                                                          const Bytes& bytes) {
  return zm::save_in_folder(files_, folder, naming, extension, stamp, bytes);
}

LocalStamp Win32OutputPlatform::now() { return local_stamp_now(); }

bool Win32OutputPlatform::copy_to_clipboard(const Image& image) {
  return copy_image_to_clipboard(main_window_, image);
}

std::expected<void, ErrorText> Win32OutputPlatform::print_image(const Image& image) {
  return zm::print_image(image, main_window_);
}

void Win32OutputPlatform::open_floating(Image, const Rect&) {
  // filled by the floating image windows module
}

void Win32OutputPlatform::start_text_recognition(Image, std::uint64_t, SharedSlot<OcrOutcome>) {
  // filled by the text recognition module
}

void Win32OutputPlatform::show_progress(std::string_view) {
  // filled by the progress window module
}

void Win32OutputPlatform::start_upload(Bytes, SharedSlot<UploadOutcome>) {
  // filled by the upload module
}

void Win32OutputPlatform::show_capture_error(std::string_view language, std::string_view detail) {
  show_message_box(box_title(language), to_wide(capture_error_message(language, detail)), vantlib::IconKind::Error,
                   right_to_left(language));
}

void Win32OutputPlatform::show_error(std::string_view language, std::string_view text) {
  show_message_box(box_title(language), to_wide(text), vantlib::IconKind::Error, right_to_left(language));
}

void Win32OutputPlatform::show_information(std::string_view language, std::string_view text) {
  show_message_box(box_title(language), to_wide(text), vantlib::IconKind::Information, right_to_left(language));
}

void Win32OutputPlatform::play_capture_sound() {
  // The sound lives in the program's data for the whole run, so the
  // asynchronous player may keep reading it after this returns.
  const auto wave = capture_sound_wave();
  PlaySoundW(reinterpret_cast<LPCWSTR>(wave.data()), nullptr, SND_MEMORY | SND_ASYNC | SND_NODEFAULT);
}

void Win32OutputPlatform::show_message_box(const std::wstring& title, const std::wstring& text,
                                           vantlib::IconKind icon, bool right_to_left) {
  (void)vantlib::message_box(title, text, icon, /*ok_only=*/true, /*default_no=*/false, right_to_left);
}

}  // namespace zm
