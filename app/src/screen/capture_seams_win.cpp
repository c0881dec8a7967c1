#include "screen/capture_seams_win.hpp"

#include <windows.h>
#include <shellscalingapi.h>

#include "grab/screen_win.hpp"
#include "overlay/area.hpp"
#include "prefs/registry_store_win.hpp"

namespace zm {

void seam_show_record_time(const std::string&) {}
void seam_show_recording(const StateHandle&, bool) {}
std::shared_ptr<PositionSource> seam_area_position_source() { return nullptr; }

void seam_send_web_capture(const StateHandle&) {}
bool seam_find_browser() { return false; }
void seam_open_web_session(const StateHandle&) {}

std::optional<Rect> seam_area_capture_rect() {
  RegistryStore store;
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
  if (!monitor || FAILED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpi_x, &dpi_y))) dpi_y = 96;
  return area_capture_rect(geometry, area_header_height(dpi_y));
}

}  // namespace zm
