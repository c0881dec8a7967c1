#include "output/print_win.hpp"

#include <commdlg.h>

#include <climits>
#include <utility>

#include "win/handles_win.hpp"
#include "win/system_error_text_win.hpp"
#include "win/wide.hpp"

namespace zm {
namespace {

// HRESULT_FROM_WIN32(ERROR_INVALID_PRINTER_NAME)
constexpr DWORD kNoPrinter = 0x80070709;

class GdiPrintDevice final : public PrintDevice {
 public:
  explicit GdiPrintDevice(UniquePrinterDc dc) : dc_(std::move(dc)) {}

  PrinterMetrics metrics() override {
    return {GetDeviceCaps(dc_.get(), LOGPIXELSX), GetDeviceCaps(dc_.get(), LOGPIXELSY),
            GetDeviceCaps(dc_.get(), HORZRES), GetDeviceCaps(dc_.get(), VERTRES)};
  }

  int start_doc(std::string_view document_name) override {
    const std::wstring name = to_wide(document_name);
    DOCINFOW document{};
    document.cbSize = sizeof document;
    document.lpszDocName = name.c_str();
    return noted(StartDocW(dc_.get(), &document));
  }

  int start_page() override { return noted(StartPage(dc_.get())); }

  int stretch(const Image& image, PrintSize size) override {
    // StretchDIBits trusts the header: a picture whose buffer is shorter
    // than its size says would be read past its end.
    if (image.width > INT_MAX || image.height > INT_MAX ||
        image.pixels.size() < std::size_t{image.width} * image.height * 4) {
      error_ = ERROR_INVALID_PARAMETER;
      return 0;
    }
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = static_cast<LONG>(image.width);
    header.biHeight = -static_cast<LONG>(image.height);  // rows top to bottom, as the picture holds them
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    const int lines = StretchDIBits(dc_.get(), 0, 0, size.width, size.height, 0, 0, static_cast<int>(image.width),
                                    static_cast<int>(image.height), image.pixels.data(),
                                    reinterpret_cast<const BITMAPINFO*>(&header), DIB_RGB_COLORS, SRCCOPY);
    // Copied lines, or GDI_ERROR, which is -1 as an int.
    return noted(lines);
  }

  int end_page() override { return noted(EndPage(dc_.get())); }
  int end_doc() override { return noted(EndDoc(dc_.get())); }
  int abort_doc() override { return AbortDoc(dc_.get()); }
  std::uint32_t last_error() override { return error_; }
  std::string error_text(std::uint32_t hresult) override { return system_message_text(hresult); }

 private:
  // Keeps the thread's last error of a failed call at once: freeing the
  // document name or any later call may replace it.
  int noted(int result) {
    if (result <= 0) error_ = GetLastError();
    return result;
  }

  UniquePrinterDc dc_;
  DWORD error_ = 0;
};

}  // namespace

std::expected<std::unique_ptr<PrintDevice>, ErrorText> open_default_printer() {
  PRINTDLGW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.Flags = PD_RETURNDC | PD_RETURNDEFAULT;  // no dialog: the default printer's DC
  const BOOL ok = PrintDlgW(&dialog);
  // The printer settings are not used; only the DC is.
  const UniqueGlobal mode(dialog.hDevMode);
  const UniqueGlobal names(dialog.hDevNames);
  UniquePrinterDc dc(dialog.hDC);
  if (!ok || !dc) return std::unexpected(ErrorText::finished(system_message_text(kNoPrinter)));
  return std::make_unique<GdiPrintDevice>(std::move(dc));
}

std::expected<void, ErrorText> print_image(const Image& image, HWND main_window) {
  auto device = open_default_printer();
  if (!device) return std::unexpected(device.error());
  return print_job(std::move(*device), image, main_window ? GetDpiForWindow(main_window) : 0);
}

}  // namespace zm
