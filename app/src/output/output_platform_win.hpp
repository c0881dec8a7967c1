#pragma once
// deliver_output's view of Windows: WIC encoding, the save folder, the local
// clock, the clipboard, the default printer, the capture sound and the
// product's message boxes. The outputs of modules still to come are
// stand-ins that do nothing visible.
#include <windows.h>

#include <string>

#include "dialog/message_box_win.hpp"
#include "output/file_system_win.hpp"
#include "output/platform.hpp"

namespace zm {

class Win32OutputPlatform : public OutputPlatform {
 public:
  // The main window owns what is put on the clipboard, and its screen's DPI
  // sets the printed size.
  explicit Win32OutputPlatform(HWND main_window) : main_window_(main_window) {}

  std::expected<Bytes, ErrorText> encode_with_wic(const Image& image, WicFormat format,
                                                  std::uint32_t quality_percent) override;
  std::expected<std::string, ErrorText> save_in_folder(const std::string& folder, FileNaming naming,
                                                       std::string_view extension, const LocalStamp& stamp,
                                                       const Bytes& bytes) override;
  LocalStamp now() override;
  bool copy_to_clipboard(const Image& image) override;
  std::expected<void, ErrorText> print_image(const Image& image) override;
  void open_floating(Image image, const Rect& rect) override;
  void start_text_recognition(Image image, std::uint64_t language, SharedSlot<OcrOutcome> slot) override;
  void show_progress(std::string_view text) override;
  void start_upload(Bytes png, SharedSlot<UploadOutcome> slot) override;
  void show_capture_error(std::string_view language, std::string_view detail) override;
  void show_error(std::string_view language, std::string_view text) override;
  void show_information(std::string_view language, std::string_view text) override;
  // Starts the built-in click and returns at once; silence when the system
  // has no sound device.
  void play_capture_sound() override;

 protected:
  // Every box of this module ends here: modal, OK button only, read right
  // to left when the language does. Its failure is ignored, as for every
  // message box of the program.
  virtual void show_message_box(const std::wstring& title, const std::wstring& text, vantlib::IconKind icon,
                                bool right_to_left);

 private:
  HWND main_window_;
  Win32FileSystem files_;
};

}  // namespace zm
