#pragma once
// The default printer as a PrintDevice (PrintDlgW without a dialog, then
// GDI), and printing a capture on it.
#include <windows.h>

#include <expected>
#include <memory>

#include "image/image.hpp"
#include "output/print.hpp"
#include "text/error_text.hpp"

namespace zm {

// The system's text for an invalid printer name when there is no default
// printer (or it cannot be opened).
std::expected<std::unique_ptr<PrintDevice>, ErrorText> open_default_printer();

// Prints the picture on the default printer at the size it had on the main
// window's screen. Reports nothing itself; the failure is the system's text.
std::expected<void, ErrorText> print_image(const Image& image, HWND main_window);

}  // namespace zm
