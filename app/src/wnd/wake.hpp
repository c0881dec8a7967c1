#pragma once
// What the main window does with the wake-up message (WM_APP + 1): drain every
// result slot and queue in a fixed order, each only as far as it has something.
#include <functional>
#include <string>

#include "startup/app_state.hpp"

namespace zm {

struct WakeHandlers {
  std::function<void(AppState&, OcrOutcome)> ocr;
  std::function<void(AppState&, UploadOutcome)> upload;
  std::function<void(AppState&)> recording;    // only while a recording exists
  std::function<void(AppState&)> web_session;  // only while a web session exists
  std::function<void(AppState&, NoticeOutcome)> notice;
};

void drain_wakeups(AppState& state, const WakeHandlers& handlers);

// The tray tooltip once the update check has finished: "Zelmora 4.9.0".
std::string finished_tooltip();

}  // namespace zm
