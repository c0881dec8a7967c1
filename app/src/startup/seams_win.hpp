#pragma once
// Places where start-up and the main window hand over to modules that are not
// built yet. Each does nothing visible; the module named beside it replaces the
// body when it arrives. ARCHITECTURE.md lists them.
#include <string>
#include <vector>

#include "startup/app_state.hpp"
#include "startup/cmdline.hpp"

namespace zm {

// Crash reporter: installed once with the product's configuration.
void seam_install_crash_reporter(const std::string& language);

// Text recognition: the recogniser's language tags.
std::vector<std::string> seam_ocr_languages();

// Main window document and custom caption (UI engine, window caption).
void seam_caption_dark_mode_off();
int seam_caption_height_css();  // CSS pixels added above the document
bool seam_attach_main_view(void* main_window, AppState& state);
void seam_release_main_view();

// Area window, hotkey, tray icon and update check (their own modules).
void seam_finish_setup(void* main_window, AppState& state);
void seam_show_area_window(AppState& state);
void seam_set_tray_tooltip(const std::string& text);
void seam_close_notice_bar();
void seam_end_web_session(AppState& state);

// Capture flow and the about page, behind WM_COPYDATA commands.
void seam_capture_action(AppState& state);
void seam_open_about(AppState& state);

// Recording: the session's status on wake-up; raising the stop flag and
// waiting for the encoder when the system ends the session.
void seam_recording_status(AppState& state);
void seam_stop_recording_and_wait(AppState& state);
// Web capture: the session's messages on wake-up.
void seam_web_session_messages(AppState& state);
// Text recognition and upload outcomes.
void seam_ocr_outcome(AppState& state, OcrOutcome outcome);
void seam_upload_outcome(AppState& state, UploadOutcome outcome);

}  // namespace zm
