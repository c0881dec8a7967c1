#pragma once
// The Windows side of whole-page capture as the rest of the program sees it:
// which browsers are installed, starting a session with one of them, and its
// main window.
#include <windows.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "model/web_session.hpp"
#include "web/message_assembly.hpp"

namespace zm {

// The installed browser executables, best first (UTF-8 paths).
std::vector<std::string> find_browsers();

struct WebSessionSettings {
  std::string start_url;
  // Tells the UI thread that a result is waiting (posts the wake-up message
  // to the main window); called after every result.
  std::function<void()> wake;
  // The longest WebSocket message accepted; tests lower it.
  std::size_t message_cap = kMaxMessageBytes;
};

// Starts the session thread at once: it launches the first browser that
// works with a private profile and serves captures until the browser goes,
// its connection closes or the session is dropped.
[[nodiscard]] WebSession open_web_session(WebSessionSettings settings);

// The browser's main window: the first visible, unowned top-level window of
// the process whose class is exactly "Chrome_WidgetWin_1"; null if none.
HWND find_browser_window(DWORD process_id);

}  // namespace zm
