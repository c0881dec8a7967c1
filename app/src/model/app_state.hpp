#pragma once
// The application state: one record, owned by the UI thread, reached by
// window procedures and handlers through a shared cell (state_cell.hpp).
#include <cstddef>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/modes.hpp"
#include "model/preferences.hpp"
#include "model/recording.hpp"
#include "model/result_slot.hpp"
#include "model/state_cell.hpp"
#include "model/web_session.hpp"
#include "text/error_text.hpp"

namespace zm {

enum class NoticeOutcome { Done, DoneAndQuit };
// Recognised text lines, or why there are none.
using OcrOutcome = std::expected<std::vector<std::string>, ErrorText>;
// The uploaded picture's address, or why there is none.
using UploadOutcome = std::expected<std::string, ErrorText>;

struct AppState {
  std::optional<std::size_t> selected_color;
  std::optional<std::size_t> ocr_language;
  std::optional<WebSession> web_session;
  std::string language;
  Prefs prefs;
  std::string current_color;
  std::vector<std::string> picked_colors;
  std::vector<std::string> ocr_languages;
  std::string record_time_text;
  std::optional<RecordingSession> recording;
  SharedSlot<NoticeOutcome> notice_slot = make_slot<NoticeOutcome>();
  SharedSlot<OcrOutcome> ocr_slot = make_slot<OcrOutcome>();
  SharedSlot<UploadOutcome> upload_slot = make_slot<UploadOutcome>();
  AreaKind mode_before_web = AreaKind::FullScreen;
  bool autostart = false;
  bool quitting = false;
  bool folder_dialog_open = false;
  bool capture_busy = false;
  bool web_busy = false;
};

// How handlers hold the state: shared, single-threaded, borrowed briefly.
using StateHandle = std::shared_ptr<StateCell<AppState>>;

inline StateHandle make_state(AppState state = {}) { return std::make_shared<StateCell<AppState>>(std::move(state)); }

}  // namespace zm
