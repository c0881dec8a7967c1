#pragma once
// Where the capture flow hands over to other modules: the browser session
// (real: the web module), and the area window, the tray's recording look and
// the main window's document, which are not built yet. Those do nothing
// visible until their module arrives and fills the body; ARCHITECTURE.md
// lists them. The area window's hole is the exception: it is computed
// already, from the stored geometry, so Region captures work before the
// window exists.
#include <memory>
#include <optional>
#include <string>

#include "grab/frame_source.hpp"
#include "model/app_state.hpp"
#include "model/geometry.hpp"
#include "model/modes.hpp"
#include "prefs/store.hpp"

namespace zm {

// What a recording shows besides its file: the elapsed time in the main
// window's card and the area window's header; the tray icon's recording look
// and the refreshed main window while it runs (`recording`) and after it has
// ended (the header's text cleared, the card back at zero).
void seam_show_record_time(const std::string& text);
void seam_show_recording(const StateHandle& state, bool recording);
// The area window's capture rectangle, followed while a Region is recorded
// so that moving the window moves the recording; nothing until the window
// exists.
std::shared_ptr<PositionSource> seam_area_position_source();

// Web page capture: ask the connected browser for the page; without a
// connected browser the user is told so. The answer comes back through the
// wake-up message (web_session_messages).
void seam_send_web_capture(const StateHandle& state);
// Whether Microsoft Edge or Google Chrome is installed.
bool seam_find_browser();
// Launches the browser on the start page and connects to it; the session is
// kept in the state.
void seam_open_web_session(const StateHandle& state);

// The area window.
// The hole a Region capture takes; nothing when there is no area window.
std::optional<Rect> seam_area_capture_rect();
// The frame lights up for a moment after a capture.
void seam_flash_area_window();
// Shown in place of the main window (activated when the user chose the mode).
void seam_show_area_window(const StateHandle& state, bool activate);
void seam_hide_area_window();

// The main window's colour card (the colour under the pointer) and the list
// of picked colours.
void seam_show_colors(const StateHandle& state);

// The hole the area window has when it is created from the stored geometry
// on this display: the stored corner and size (defaults where missing or off
// the screen, the size clamped), below a header band sized for the DPI of
// the monitor at the stored corner.
Rect stored_area_capture_rect(PrefStore& store);

}  // namespace zm
