#pragma once
// What happens to a finished still capture: encode and save it, or hand it to
// the clipboard, the printer, an upload, text recognition or a floating
// window, then the shared finishing steps. The decisions are here, portable;
// everything that touches the system goes through OutputPlatform.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "grab/geometry.hpp"
#include "image/image.hpp"
#include "prefs/prefs.hpp"
#include "startup/app_state.hpp"

namespace zm {

using Bytes = std::vector<std::uint8_t>;
// A failure travels as text: a message key (Korean, translated when shown) or
// a finished text (a system message, a path and an error on two lines).
using ErrorText = std::string;

// A snapshot of what a capture needs from the application state.
struct OutputRequest {
  bool ocr_ready = false;
  std::uint64_t ocr_language = 0;
  std::string language;
  std::string folder;
  SharedSlot<OcrOutcome> ocr_slot;
  SharedSlot<UploadOutcome> upload_slot;
  AreaKind area = AreaKind::FullScreen;
  SaveTo save_to = SaveTo::Png;
  std::uint32_t jpeg_quality = 1;
  std::uint32_t webp_quality = 1;
  bool mouse = true;
  bool autocopy = false;
  SoundTiming sound = SoundTiming::Before;
  FileNaming file_naming = FileNaming::Sequence1;
};

OutputRequest make_output_request(const AppState& state);

enum class WicFormat { Png = 0, Jpeg = 1, Gif = 2, Bmp = 3 };

// Quality index to percent: 100, 90, 80, 70, 60; above 4 gives 90.
std::uint32_t quality_percent(std::uint32_t index);

// File extension of a still-image output ("png", "jpg", "gif", "bmp", "webp"); empty for the others.
std::string_view image_extension(SaveTo save_to);

struct LocalStamp {
  std::uint16_t year = 0;
  std::uint16_t millisecond = 0;
  std::uint8_t month = 0;
  std::uint8_t day = 0;
  std::uint8_t hour = 0;
  std::uint8_t minute = 0;
  std::uint8_t second = 0;
};

// Message keys this module shows (the Korean text is the key).
inline constexpr std::string_view kCaptureFailedKey = "캡쳐가 실패하였습니다.";
inline constexpr std::string_view kImageEmptyKey = "저장할 이미지가 비어 있습니다.";
inline constexpr std::string_view kWebpEncodeFailedKey = "WebP 인코딩에 실패하였습니다.";
inline constexpr std::string_view kNoOcrLanguageKey = "사용할 수 있는 문자 인식 언어가 없습니다.";
inline constexpr std::string_view kClipboardBlockedKey = "클립보드 사용을 방지하는 프로그램이 실행중입니다.";
inline constexpr std::string_view kUploadFailedKey = "이미지 업로드를 실패하였습니다.";
inline constexpr std::string_view kUploadingKey = "업로드 중입니다.";
inline constexpr std::string_view kProductNameKey = "Zelmora";

// The capture error box's text: "Capture failed." in the language, a blank
// line, then the detail as given (already translated).
std::string capture_error_message(std::string_view language, std::string_view detail);

// Everything deliver_output needs from the system. The Win32 implementation
// is in output_platform_win.*; tests use fakes.
//
// Who translates: deliver_output looks every message key up in the request's
// language before it calls the platform, so every text argument below is
// finished text, shown as it is. The language argument is for what the
// platform adds itself: the dialog title (the product name through tr_title)
// and, in show_capture_error, the "Capture failed." line above the detail
// (capture_error_message).
class OutputPlatform {
 public:
  virtual ~OutputPlatform() = default;
  virtual std::expected<Bytes, ErrorText> encode_with_wic(const Image& image, WicFormat format,
                                                          std::uint32_t quality_percent) = 0;
  virtual std::expected<std::string, ErrorText> save_in_folder(const std::string& folder, FileNaming naming,
                                                               std::string_view extension, const LocalStamp& stamp,
                                                               const Bytes& bytes) = 0;
  virtual LocalStamp now() = 0;
  // Clipboard and printing (their own module); false on failure / the failure text.
  virtual bool copy_to_clipboard(const Image& image) = 0;
  virtual std::expected<void, ErrorText> print_image(const Image& image) = 0;
  // Floating window, text recognition, upload, progress strip (their own modules).
  virtual void open_floating(Image image, const Rect& rect) = 0;
  virtual void start_text_recognition(Image image, std::uint64_t language, SharedSlot<OcrOutcome> slot) = 0;
  virtual void show_progress(std::string_view text) = 0;
  virtual void start_upload(Bytes png, SharedSlot<UploadOutcome> slot) = 0;
  // Dialogs and sound. All three are the product's message box with an OK
  // button: show_capture_error with the error icon and capture_error_message;
  // show_error with the error icon and the text alone (a failed upload);
  // show_information with the information icon.
  virtual void show_capture_error(std::string_view language, std::string_view detail) = 0;
  virtual void show_error(std::string_view language, std::string_view text) = 0;
  virtual void show_information(std::string_view language, std::string_view text) = 0;
  virtual void play_capture_sound() = 0;
};

// Still WebP through libwebp: lossy below 100, lossless at 100. Fails with a
// message key.
std::expected<Bytes, ErrorText> encode_webp(const Image& image, std::uint32_t quality_percent);

// Returns true when a background job (text recognition or upload) started;
// the caller then sets capture_busy.
bool deliver_output(const OutputRequest& request, const Image& image, const Rect& rect, OutputPlatform& platform);

}  // namespace zm
