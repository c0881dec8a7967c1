/*
 * Windows bodies for the capture flow's hand-over points. A web capture is prepared from the state
 * and sent to the browser session, and a new session posts its wake-ups to the main window. The
 * Region hole is computed from the stored area geometry, with a header sized for the DPI of the
 * monitor at the stored corner. The state is borrowed only around reads and writes, so sending,
 * the sound and the message box run with it free.
 */
#include "screen/capture_seams_win.hpp"

#include <windows.h>
#include <shellscalingapi.h>

#include <utility>

#include "grab/screen_win.hpp"
#include "i18n/language.hpp"
#include "model/product.hpp"
#include "output/output_platform_win.hpp"
#include "overlay/area.hpp"
#include "prefs/registry_store_win.hpp"
#include "screen/capture_flow.hpp"
#include "web/web_session_win.hpp"
#include "wnd/ui_globals_win.hpp"

namespace zm {

void seam_show_record_time(const std::string&) {}
void seam_show_recording(const StateHandle&, bool) {}
std::shared_ptr<PositionSource> seam_area_position_source() { return nullptr; }

void seam_send_web_capture(const StateHandle& state) {
  WebCaptureRequest request;
  {
    const auto s = state->borrow();
    if (!s) return;
    // begin_web_capture marks the flow busy only when it returns a sender. The borrow ends with
    // this block, so the send and any box below run with the state free.
    request = begin_web_capture(**s);
  }
  Win32OutputPlatform platform(ui().main_window);
  if (request.sender) {
    if (request.play_sound) platform.play_capture_sound();
    // A successful send returns here, and the picture comes back later through the wake-up. A
    // failed send clears the busy flags and falls through to the not-connected box, as a missing
    // sender does.
    if (request.sender->send(session_message::Capture{})) return;
    // The session's thread has stopped reading: its end is on the way.
    if (const auto s = state->borrow()) web_capture_not_sent(**s);
  }
  platform.show_information(request.language, tr(kBrowserNotConnectedKey, request.language));
}

bool seam_find_browser() { return !find_browsers().empty(); }

void seam_open_web_session(const StateHandle& state) {
  const HWND window = ui().main_window;
  WebSessionSettings settings;
  settings.start_url = std::string(kWebStartUrl);
  // The session's threads wake the UI by posting to the main window, whose handle is captured by
  // value.
  settings.wake = [window] { post_wakeup(window); };
  WebSession session = open_web_session(std::move(settings));
  if (const auto s = state->borrow()) (*s)->web_session = std::move(session);
  // Otherwise the session is dropped here, with the state free.
}

std::optional<Rect> seam_area_capture_rect() {
  RegistryStore store;
  // This always yields a rectangle, so a Region capture has a hole even before any area window
  // exists.
  return stored_area_capture_rect(store);
}
void seam_flash_area_window() {}
void seam_show_area_window(const StateHandle&, bool) {}
void seam_hide_area_window() {}

void seam_show_colors(const StateHandle&) {}

Rect stored_area_capture_rect(PrefStore& store) {
  const AreaGeometry geometry = initial_area_geometry(read_stored_area(store), GetSystemMetrics(SM_CXSCREEN),
                                                      GetSystemMetrics(SM_CYSCREEN), virtual_screen_rect());
  UINT dpi_x = 96;
  UINT dpi_y = 96;
  const HMONITOR monitor = MonitorFromPoint(POINT{geometry.left, geometry.top}, MONITOR_DEFAULTTONEAREST);
  // Without a monitor or a successful query, the header is sized for 96 DPI. Only the vertical DPI
  // feeds the header height.
  if (!monitor || FAILED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpi_x, &dpi_y))) dpi_y = 96;
  return area_capture_rect(geometry, area_header_height(dpi_y));
}

}  // namespace zm
