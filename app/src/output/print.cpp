#include "output/print.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "model/product.hpp"

namespace zm {
namespace {

std::int32_t to_dots(double value) {
  const double rounded = std::round(value);  // halves away from zero
  if (!(rounded > std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
  if (rounded >= std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(rounded);
}

}  // namespace

PrintSize print_layout(std::uint32_t width, std::uint32_t height, std::uint32_t screen_dpi,
                       const PrinterMetrics& printer) {
  // Screens report 96 or more; anything less is a window that gave no answer.
  const double dpi = screen_dpi < 97 ? 96.0 : double(screen_dpi);
  const double w1 = double(printer.dpi_x) * double(width) / dpi;
  const double h1 = double(printer.dpi_y) * double(height) / dpi;
  if (w1 <= 0 || h1 <= 0) return {};
  const double scale = std::min({double(printer.width) / w1, double(printer.height) / h1, 1.0});
  return {to_dots(w1 * scale), to_dots(h1 * scale)};
}

std::uint32_t print_failure_code(std::uint32_t win32_error) {
  constexpr std::uint32_t kGenericFailure = 0x80004005;  // E_FAIL
  if (win32_error == 0) return kGenericFailure;
  // Already an HRESULT (some drivers leave one): keep it.
  if ((win32_error & 0x80000000u) != 0) return win32_error;
  return (win32_error & 0xFFFFu) | 0x80070000u;
}

std::expected<void, ErrorText> print_job(std::unique_ptr<PrintDevice> device, const Image& image,
                                         std::uint32_t screen_dpi) {
  const PrintSize size = print_layout(image.width, image.height, screen_dpi, device->metrics());

  // The failing call's error is taken before anything else runs: AbortDoc,
  // EndDoc and DeleteDC all leave codes of their own.
  std::optional<std::uint32_t> failure;
  if (device->start_doc(kProductName) <= 0) {
    failure = device->last_error();
  } else if (device->start_page() <= 0 || device->stretch(image, size) <= 0 || device->end_page() <= 0 ||
             device->end_doc() <= 0) {
    failure = device->last_error();
    // A document that failed on its way must not reach the printer as an
    // empty or partial page; after a failed EndDoc this removes the job
    // the spooler may still hold.
    device->abort_doc();
  }

  std::expected<void, ErrorText> result;
  if (failure) result = std::unexpected(ErrorText::finished(device->error_text(print_failure_code(*failure))));
  device.reset();
  return result;
}

}  // namespace zm
