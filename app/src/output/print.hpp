#pragma once
// Printing a capture on the default printer: where the picture goes on the
// page and the order of the print job's calls are decided here; the device
// itself (PrintDlgW and GDI) is print_win.*, and tests use a fake.
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "image/image.hpp"
#include "text/error_text.hpp"

namespace zm {

// What a printer's device context reports about its page.
struct PrinterMetrics {
  std::int32_t dpi_x = 0;   // LOGPIXELSX
  std::int32_t dpi_y = 0;   // LOGPIXELSY
  std::int32_t width = 0;   // HORZRES: the printable width in dots
  std::int32_t height = 0;  // VERTRES
};

struct PrintSize {
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool operator==(const PrintSize&) const = default;
};

// The size of the picture on the page in printer dots. It keeps the size the
// picture had on a screen of screen_dpi (below 97 counts as 96), shrunk
// uniformly when it does not fit the printable area and never enlarged;
// rounded to the nearest dot, halves away from zero, clamped to 32 bits.
PrintSize print_layout(std::uint32_t width, std::uint32_t height, std::uint32_t screen_dpi,
                       const PrinterMetrics& printer);

// One printer's device context. The int results are GDI's: above 0 is
// success. Dropping the device deletes its device context.
class PrintDevice {
 public:
  virtual ~PrintDevice() = default;
  virtual PrinterMetrics metrics() = 0;
  virtual int start_doc(std::string_view document_name) = 0;
  virtual int start_page() = 0;
  // Draws the whole picture at the top-left corner of the printable area at
  // the given size (StretchDIBits: 0 and GDI_ERROR come back as 0 or less).
  virtual int stretch(const Image& image, PrintSize size) = 0;
  virtual int end_page() = 0;
  virtual int end_doc() = 0;
  virtual int abort_doc() = 0;
  // The error code the last failed call left (GetLastError, read right after
  // the call, before anything else could replace it).
  virtual std::uint32_t last_error() = 0;
  // The system's text for an HRESULT.
  virtual std::string error_text(std::uint32_t hresult) = 0;
};

// The HRESULT reported for a failed job: the Win32 code as an HRESULT, or the
// generic failure (E_FAIL) when the call left no code.
std::uint32_t print_failure_code(std::uint32_t win32_error);

// Prints the picture as one page of one document named after the product,
// at the size print_layout gives for the device. Once the document has
// started, any later failure abandons it (AbortDoc) instead of ending it, so
// no half-printed page is sent. A failure is the system's text for the
// failing call's own error. The device is dropped (its DC deleted) before
// this returns, whatever happened.
std::expected<void, ErrorText> print_job(std::unique_ptr<PrintDevice> device, const Image& image,
                                         std::uint32_t screen_dpi);

}  // namespace zm
