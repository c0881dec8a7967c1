#pragma once
// What the main window does with the wake-up message (WM_APP + 1): drain every
// result slot and queue in a fixed order, each only as far as it has something.
#include <functional>
#include <string>

#include "model/app_state.hpp"

namespace zm {

struct WakeHandlers {
  std::function<void(const StateHandle&, OcrOutcome)> ocr;
  std::function<void(const StateHandle&, UploadOutcome)> upload;
  std::function<void(const StateHandle&)> recording;    // only while a recording exists
  std::function<void(const StateHandle&)> web_session;  // only while a web session exists
  std::function<void(const StateHandle&, NoticeOutcome)> notice;
};

// Borrows the state only to look; every handler runs with the state free, so
// a handler may show a message box.
void drain_wakeups(const StateHandle& state, const WakeHandlers& handlers);

// The tray tooltip once the update check has finished: "Zelmora 4.9.0".
std::string finished_tooltip();

}  // namespace zm
