#pragma once
// Everything deliver_output needs from the system. The Win32 implementation
// is in output_platform_win.*; tests use fakes.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "image/image.hpp"
#include "model/geometry.hpp"
#include "output/request.hpp"
#include "text/error_text.hpp"

namespace zm {

enum class WicFormat { Png = 0, Jpeg = 1, Gif = 2, Bmp = 3 };

// Who translates: deliver_output turns every message key and failure into
// the request's language before it calls the platform, so every text
// argument below is finished text, shown as it is. The language argument is
// for what the platform adds itself: the dialog title (the product name
// through tr_title) and, in show_capture_error, the "Capture failed." line
// above the detail (capture_error_message).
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

}  // namespace zm
