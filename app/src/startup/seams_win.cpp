#include "startup/seams_win.hpp"

namespace zm {

void seam_install_crash_reporter(const std::string&) {}
std::vector<std::string> seam_ocr_languages() { return {}; }
void seam_caption_dark_mode_off() {}
int seam_caption_height_css() { return 0; }
bool seam_attach_main_view(void*, AppState&) { return true; }
void seam_release_main_view() {}
void seam_finish_setup(void*, AppState&) {}
void seam_show_area_window(AppState&) {}
void seam_set_tray_tooltip(const std::string&) {}
void seam_close_notice_bar() {}
void seam_end_web_session(AppState& state) { state.web_session.reset(); }
void seam_capture_action(AppState&) {}
void seam_open_about(AppState&) {}
void seam_recording_status(AppState&) {}
void seam_stop_recording_and_wait(AppState&) {}
void seam_web_session_messages(AppState&) {}
void seam_ocr_outcome(AppState&, OcrOutcome) {}
void seam_upload_outcome(AppState&, UploadOutcome) {}

}  // namespace zm
