#pragma once
// Places where start-up hands over to modules that are not built yet. Each
// does nothing visible; the module named beside it replaces the body when it
// arrives. ARCHITECTURE.md lists them.
#include <windows.h>

#include <string>
#include <vector>

#include "model/app_state.hpp"
#include "wnd/operations.hpp"

namespace zm {

// Crash reporter: installed once with the product's configuration.
void seam_install_crash_reporter(const std::string& language);

// Text recognition: the recogniser's language tags.
std::vector<std::string> seam_ocr_languages();

// Main window document and custom caption (UI engine, window caption).
void seam_caption_dark_mode_off();
int seam_caption_height_css();  // CSS pixels added above the document
bool seam_attach_main_view(HWND main_window, const StateHandle& state);
void seam_release_main_view();

// The area window and the update check (their own modules). Runs with the
// state free.
void seam_finish_setup(HWND main_window, const StateHandle& state);

// The main window's operations, each the real module where it exists and a
// stand-in where it does not.
MainWindowOps main_window_ops();

}  // namespace zm
