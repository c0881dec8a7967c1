#include "startup/seams_win.hpp"

#include "screen/capture_flow_win.hpp"
#include "screen/recording_win.hpp"

namespace zm {

void seam_install_crash_reporter(const std::string&) {}
std::vector<std::string> seam_ocr_languages() { return {}; }
void seam_caption_dark_mode_off() {}
int seam_caption_height_css() { return 0; }
bool seam_attach_main_view(HWND, const StateHandle&) { return true; }
void seam_release_main_view() {}
void seam_finish_setup(HWND, const StateHandle&) {}

MainWindowOps main_window_ops() {
  MainWindowOps ops;
  ops.capture_action = capture_action;
  ops.timer = on_main_timer;
  ops.stop_recording_and_wait = stop_recording_and_wait;
  ops.recording_status = recording_status;
  // The about page, area window, settings, notice bar, text recognition and
  // upload fill their entries when they arrive; until then the entries stay
  // empty and the main window skips them.
  ops.web_session_messages = web_session_messages;
  ops.end_web_session = end_web_session;
  return ops;
}

}  // namespace zm
