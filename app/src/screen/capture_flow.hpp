#pragma once
// The capture flow's decisions: which pairs of mode and output record, take a
// still picture or are refused; what the capture action does in each state
// of the application; the colour texts of the colour picker; how the stored
// output is settled for the stored mode. Everything that touches the screen,
// windows or boxes is in capture_flow_win.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "grab/target.hpp"
#include "model/app_state.hpp"
#include "model/modes.hpp"
#include "model/web_session.hpp"
#include "output/request.hpp"
#include "prefs/store.hpp"
#include "web/messages.hpp"

namespace zm {

// ---------------------------------------------------------------- messages

inline constexpr std::string_view kNotCapableKey = "지원하지 않는 캡쳐영역입니다.";
// The browser's own texts ("The browser is not connected.", no browser
// installed) are the web module's (web/messages.hpp).
inline constexpr std::string_view kWebCaptureUnavailableKey = "웹페이지 캡쳐를 사용할 수 없습니다.";

// "Web page capture is not available.", a blank line, and why: no browser.
std::string web_unavailable_message(std::string_view language);

// ---------------------------------------------------------------- the pairs

// The stored numbers.
enum class Capability : std::uint8_t { Records = 0, Still = 1, Refused = 2 };

// The colour picker records with the recording outputs and otherwise picks;
// animations record only a region; nothing floats out of a browser; video
// records the full screen or a region; everything else is a still picture.
Capability capability(AreaKind area, SaveTo output);

// ---------------------------------------------------------------- the capture action

enum class CaptureStep : std::uint8_t {
  Refused,              // the pair cannot work: tell the user
  StopRecording,        // a recording runs: this press ends it
  StartRecording,       // a recording pair and nothing under way
  Busy,                 // a capture, recognition or upload is under way: nothing
  BrowserNotConnected,  // the web mode without a browser session: tell the user
  WebRequest,           // ask the browser for the page
  StillCapture,         // one picture of `target`
  Drag,                 // the user drags out a rectangle on the frozen screen
  ColorPick,            // the colour under the pointer
};

struct CaptureDecision {
  CaptureStep step = CaptureStep::Busy;
  // StillCapture only. Explicit stands for the area window's hole; where
  // there is none the monitor under the pointer is taken instead.
  CaptureTarget::Kind target = CaptureTarget::Kind::MonitorUnderPointer;
  bool operator==(const CaptureDecision&) const = default;
};

// What the capture action does in this state. Reads only.
CaptureDecision decide_capture(const AppState& state);

// A still capture begins by marking the state busy and taking the snapshot
// its delivery needs; the other steps change nothing here.
struct CapturePlan {
  CaptureDecision decision;
  std::optional<OutputRequest> request;  // the still steps only
};
CapturePlan begin_capture(AppState& state);

// Whether the step ends with deliver_output-like work on the UI thread, after
// which the state must be given the result and the busy mark cleared.
bool is_still_step(CaptureStep step);

// ---------------------------------------------------------------- colours

// COLORREF as the system gives it: red in the lowest byte.
inline constexpr std::uint32_t kInvalidColorRef = 0xFFFFFFFF;

// Six upper-case hexadecimal digits, red, green, blue ("3D84DD").
std::string rrggbb_of(std::uint32_t colorref);

// The colour in the format of `color_model`: 1 HEX "3D84DD", 2 RGB
// "61,132,221", 3 Web "#3D84DD", 4 TColor "$00DD843D" (blue, green, red as one
// number). Any other model is taken as HEX; text that is not six hexadecimal
// digits comes back as it is.
std::string color_text(std::string_view rrggbb, std::uint32_t color_model);

// The format's name ("HEX", "RGB", "Web", "TColor"); HEX for any other model.
std::string_view color_model_name(std::uint32_t color_model);

// What a pick takes: the colour the timer last saw, else the pixel under the
// pointer now; nothing when neither is known (the screen cannot be read).
std::optional<std::string> picked_color(std::string_view current_color, std::uint32_t pixel_now);

// The newest pick goes first; a held selection keeps pointing at its entry.
void add_picked_color(AppState& state, std::string rrggbb);

// The colour timer runs exactly while the colour picker is the mode and no
// recording runs.
bool color_timer_wanted(const AppState& state);

// ---------------------------------------------------------------- modes

// The stored output refused for the stored mode becomes PNG. True when it
// changed (the caller writes 0 to the store).
bool settle_saveto(Prefs& prefs);
// Start-up: the same on the state, and the PNG written back to the store.
void settle_saveto_at_startup(const StateHandle& state, PrefStore& store);

// The main window's choice of a mode, on the state: the mode before the web
// mode is remembered, the new mode stored, and an output the new mode refuses
// becomes PNG. Says what the store must be told; applying the mode to the
// overlays is the caller's.
struct ModeChange {
  bool saveto_became_png = false;
};
ModeChange change_mode(AppState& state, AreaKind mode);

// Leaving a mode: the browser session goes, and a web capture that was still
// waiting for its answer no longer keeps the flow busy. The session is handed
// back so that the caller drops it once the state is free again: dropping
// waits for the session's thread, which closes the browser first.
std::optional<WebSession> leave_mode(AppState& state);

// ---------------------------------------------------------------- the web mode

// The web capture request on the state. Without a connected browser nothing
// changes and `sender` is empty; otherwise the flow is busy with a web
// capture, and the caller plays the sound when asked and sends Capture over
// `sender` with the state free.
struct WebCaptureRequest {
  std::optional<Sender<SessionMessage>> sender;
  bool play_sound = false;
  std::string language;
};
WebCaptureRequest begin_web_capture(AppState& state);
// Capture could not be sent (the session's thread has stopped reading): the
// capture is not pending after all.
void web_capture_not_sent(AppState& state);

// What one result of the browser session does to the state, and what is left
// to do with the state free.
struct WebResultPlan {
  enum class Step {
    Deliver,        // decode `png`, deliver it as `request` says, then finish_web_picture
    ShowError,      // show `message` (finished text) in an error box
    SessionEnded,   // drop `ended`; go back to `return_to` when there is one
  };
  Step step = Step::ShowError;
  std::vector<std::uint8_t> png;
  std::optional<OutputRequest> request;
  std::string language;
  std::string message;
  std::optional<WebSession> ended;
  std::optional<AreaKind> return_to;
};
WebResultPlan take_web_result(AppState& state, WebResult result);
// The picture has been delivered (or could not be): the flow stays busy only
// while its output goes on in the background.
void finish_web_picture(AppState& state, bool background);

// The key's text, and when there is a detail a blank line and the detail.
std::string web_error_message(std::string_view language, std::string_view key, std::string_view detail);

// Hands the session's results to `handle` in the order they came, one at a
// time with the state free (a handler may show a box), looking again after
// each until none is left, the session is gone or it has ended. A call made
// while a drain is under way (a wake-up during a handler's box) returns at
// once: the drain under way looks again after its box.
void drain_web_results(const StateHandle& state, const std::function<void(const StateHandle&, WebResult)>& handle);

}  // namespace zm
