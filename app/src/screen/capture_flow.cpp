/*
 * Makes the capture flow's decisions on an AppState without touching the screen, and holds the
 * colour formatting and web-result handling. capability() sorts each pair of mode and output into
 * Records, Still or Refused. decide_capture() combines that with the recording, busy and session
 * flags to pick one step, and begin_capture() marks the state busy only for the still steps. Two
 * flags are shared across the web functions: begin_web_capture sets capture_busy and web_busy,
 * end_pending_web_capture clears both, and a delivered picture keeps capture_busy until
 * finish_web_picture. drain_web_results reads the session queue under a short borrow and calls its
 * handler with the state free.
 */
#include "screen/capture_flow.hpp"

#include <array>
#include <cstdio>

#include "i18n/language.hpp"

namespace zm {
namespace {

// These three outputs are the ones that make the colour picker record instead of pick.
bool is_recording_output(SaveTo output) {
  return output == SaveTo::Mp4 || output == SaveTo::GifVideo || output == SaveTo::WebPVideo;
}

// Needs exactly six digits of either case, most significant first: "3D84DD" builds 0x3D84DD, four
// bits per step. Any other length or character gives nullopt.
std::optional<std::uint32_t> parse_rrggbb(std::string_view text) {
  if (text.size() != 6) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : text) {
    std::uint32_t digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<std::uint32_t>(c - '0');
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<std::uint32_t>(c - 'A' + 10);
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<std::uint32_t>(c - 'a' + 10);
    } else {
      return std::nullopt;
    }
    value = value * 16 + digit;
  }
  return value;
}

// "%0*X" zero-pads to `digits` upper-case digits. The 16-byte buffer holds the eight digits of any
// 32-bit value plus the terminator.
std::string hex_digits(std::uint32_t value, int digits) {
  std::array<char, 16> buf{};
  std::snprintf(buf.data(), buf.size(), "%0*X", digits, static_cast<unsigned>(value));
  return std::string(buf.data());
}

}  // namespace

std::string web_unavailable_message(std::string_view language) {
  std::string text(tr(kWebCaptureUnavailableKey, language));
  text += "\n\n";
  text += tr(kBrowserNotInstalledKey, language);
  return text;
}

Capability capability(AreaKind area, SaveTo output) {
  // The colour picker is settled first, so the animation, floating and video rules below never
  // apply to it: ColorPicker with GifVideo records, with Floating it picks.
  if (area == AreaKind::ColorPicker) return is_recording_output(output) ? Capability::Records : Capability::Still;
  if (output == SaveTo::GifVideo || output == SaveTo::WebPVideo) {
    // Region with GifVideo records, while FullScreen with WebPVideo is refused.
    return area == AreaKind::Region ? Capability::Records : Capability::Refused;
  }
  if (output == SaveTo::Floating) return area == AreaKind::WebBrowser ? Capability::Refused : Capability::Still;
  if (output == SaveTo::Mp4) {
    return area == AreaKind::FullScreen || area == AreaKind::Region ? Capability::Records : Capability::Refused;
  }
  // Png and any output not named above is a still picture for every mode.
  return Capability::Still;
}

CaptureDecision decide_capture(const AppState& state) {
  const AreaKind area = state.prefs.area;
  // For a recording pair the running recording is stopped before capture_busy is looked at, so a
  // press ends it whatever the busy mark says.
  switch (capability(area, state.prefs.saveto)) {
    case Capability::Refused:
      return {CaptureStep::Refused};
    case Capability::Records:
      if (state.recording) return {CaptureStep::StopRecording};
      if (state.capture_busy) return {CaptureStep::Busy};
      return {CaptureStep::StartRecording};
    case Capability::Still:
      break;
  }
  // Busy comes after the refusal, so a refused pair is reported even while a capture is under way.
  if (state.capture_busy) return {CaptureStep::Busy};
  switch (area) {
    case AreaKind::FullScreen:
      return {CaptureStep::StillCapture, CaptureTarget::Kind::MonitorUnderPointer};
    case AreaKind::Region:
      return {CaptureStep::StillCapture, CaptureTarget::Kind::Explicit};
    case AreaKind::ActiveWindow:
      return {CaptureStep::StillCapture, CaptureTarget::Kind::ForegroundWindow};
    case AreaKind::WindowControl:
      return {CaptureStep::StillCapture, CaptureTarget::Kind::WindowUnderPointer};
    case AreaKind::Drag:
      return {CaptureStep::Drag};
    case AreaKind::ColorPicker:
      return {CaptureStep::ColorPick};
    case AreaKind::WebBrowser:
      // Only the session's presence is checked here; begin_web_capture also requires it to be
      // connected.
      return {state.web_session ? CaptureStep::WebRequest : CaptureStep::BrowserNotConnected};
  }
  // A value outside the enumeration (never stored: the reader keeps 0-6).
  return {CaptureStep::StillCapture, CaptureTarget::Kind::MonitorUnderPointer};
}

bool is_still_step(CaptureStep step) {
  return step == CaptureStep::StillCapture || step == CaptureStep::Drag || step == CaptureStep::ColorPick;
}

CapturePlan begin_capture(AppState& state) {
  CapturePlan plan;
  plan.decision = decide_capture(state);
  // Only StillCapture, Drag and ColorPick set the busy mark, so the caller must clear it once the
  // still step is over.
  if (is_still_step(plan.decision.step)) {
    state.capture_busy = true;
    plan.request = make_output_request(state);
  }
  return plan;
}

std::string rrggbb_of(std::uint32_t colorref) {
  // COLORREF keeps red in the low byte: 0x00DD843D gives red 3D, green 84, blue DD, printed as
  // "3D84DD".
  const std::uint32_t red = colorref & 0xFF;
  const std::uint32_t green = (colorref >> 8) & 0xFF;
  const std::uint32_t blue = (colorref >> 16) & 0xFF;
  return hex_digits((red << 16) | (green << 8) | blue, 6);
}

std::string color_text(std::string_view rrggbb, std::uint32_t color_model) {
  const std::optional<std::uint32_t> rgb = parse_rrggbb(rrggbb);
  // Text that does not parse is handed back unchanged, in every model.
  if (!rgb) return std::string(rrggbb);
  const std::uint32_t red = *rgb >> 16;
  const std::uint32_t green = (*rgb >> 8) & 0xFF;
  const std::uint32_t blue = *rgb & 0xFF;
  switch (color_model) {
    case 2:
      return std::to_string(red) + "," + std::to_string(green) + "," + std::to_string(blue);
    case 3:
      return "#" + hex_digits(*rgb, 6);
    case 4:
      // TColor puts blue highest: "3D84DD" gives 0xDD*65536 + 0x84*256 + 0x3D, shown as
      // "$00DD843D".
      return "$" + hex_digits(blue * 65536 + green * 256 + red, 8);
    default:
      return hex_digits(*rgb, 6);
  }
}

std::string_view color_model_name(std::uint32_t color_model) {
  switch (color_model) {
    case 2:
      return "RGB";
    case 3:
      return "Web";
    case 4:
      return "TColor";
    default:
      return "HEX";
  }
}

std::optional<std::string> picked_color(std::string_view current_color, std::uint32_t pixel_now) {
  // The timer's last colour wins; pixel_now is only used when none was seen.
  if (!current_color.empty()) return std::string(current_color);
  // GetPixel's CLR_INVALID is not a colour: taken as one it would pick white.
  if (pixel_now == kInvalidColorRef) return std::nullopt;
  return rrggbb_of(pixel_now);
}

void add_picked_color(AppState& state, std::string rrggbb) {
  state.picked_colors.insert(state.picked_colors.begin(), std::move(rrggbb));
  // Inserting at the front shifts every entry by one, so the held index moves with its colour.
  if (state.selected_color) ++*state.selected_color;
}

bool color_timer_wanted(const AppState& state) {
  return state.prefs.area == AreaKind::ColorPicker && !state.recording;
}

bool settle_saveto(Prefs& prefs) {
  // Only a refused pair is changed: FullScreen with GifVideo becomes Png.
  if (capability(prefs.area, prefs.saveto) != Capability::Refused) return false;
  prefs.saveto = SaveTo::Png;
  return true;
}

void settle_saveto_at_startup(const StateHandle& state, PrefStore& store) {
  bool changed = false;
  // When the state cannot be borrowed, nothing changes and nothing is written.
  if (const auto s = state->borrow()) changed = settle_saveto((*s)->prefs);
  if (changed) store.write_dword(kPrefsKey, "saveto", static_cast<std::uint32_t>(SaveTo::Png));
}

ModeChange change_mode(AppState& state, AreaKind mode) {
  // The earlier mode is remembered only on entering the web mode, so choosing it again does not
  // overwrite it with WebBrowser.
  if (mode == AreaKind::WebBrowser && state.prefs.area != AreaKind::WebBrowser) {
    state.mode_before_web = state.prefs.area;
  }
  state.prefs.area = mode;
  ModeChange change;
  // Png is a still picture for every mode, so the settle step is skipped when the output is
  // already Png.
  change.saveto_became_png = state.prefs.saveto != SaveTo::Png && settle_saveto(state.prefs);
  return change;
}

namespace {

// A web capture that was waiting for its answer no longer keeps the flow busy.
void end_pending_web_capture(AppState& state) {
  // With no web capture pending this does nothing, so the busy mark of a still capture or
  // recording is left alone.
  if (!state.web_busy) return;
  state.web_busy = false;
  state.capture_busy = false;
}

}  // namespace

std::optional<WebSession> leave_mode(AppState& state) {
  // The reset is needed because a moved-from optional still holds a value.
  std::optional<WebSession> session = std::move(state.web_session);
  state.web_session.reset();
  end_pending_web_capture(state);
  return session;
}

WebCaptureRequest begin_web_capture(AppState& state) {
  WebCaptureRequest request;
  request.language = state.language;
  // Without a connected session the request carries only the language and no flag is set.
  if (!state.web_session || !state.web_session->is_connected()) return request;
  state.capture_busy = true;
  state.web_busy = true;
  request.sender = state.web_session->requests;
  request.play_sound = state.prefs.sound == SoundTiming::Before;
  return request;
}

void web_capture_not_sent(AppState& state) { end_pending_web_capture(state); }

std::string web_error_message(std::string_view language, std::string_view key, std::string_view detail) {
  std::string text(tr(key, language));
  if (!detail.empty()) {
    text += "\n\n";
    text += detail;
  }
  return text;
}

WebResultPlan take_web_result(AppState& state, WebResult result) {
  WebResultPlan plan;
  plan.language = state.language;
  if (auto* picture = std::get_if<web_result::Picture>(&result)) {
    plan.step = WebResultPlan::Step::Deliver;
    state.web_busy = false;
    // web_busy is cleared, but capture_busy stays set until finish_web_picture after delivery.
    plan.png = std::move(picture->png);
    plan.request = make_output_request(state);
  } else if (const auto* error = std::get_if<web_result::Error>(&result)) {
    plan.step = WebResultPlan::Step::ShowError;
    end_pending_web_capture(state);
    plan.message = web_error_message(state.language, error->key, error->detail);
  } else {
    plan.step = WebResultPlan::Step::SessionEnded;
    plan.ended = std::move(state.web_session);
    state.web_session.reset();
    // The session answers every capture it took before it ends; one it never
    // took must not keep the flow busy for good.
    end_pending_web_capture(state);
    // The earlier mode is returned only if the web mode is still the current one.
    if (state.prefs.area == AreaKind::WebBrowser) plan.return_to = state.mode_before_web;
  }
  return plan;
}

// Stays busy only when delivery continues in the background.
void finish_web_picture(AppState& state, bool background) { state.capture_busy = background; }

namespace {
// One drain at a time on the UI thread; see drain_web_results.
thread_local bool draining_web_results = false;
}  // namespace

void drain_web_results(const StateHandle& state, const std::function<void(const StateHandle&, WebResult)>& handle) {
  // A nested call returns at once; the outer loop looks again after its handler.
  if (draining_web_results) return;
  draining_web_results = true;
  // The guard clears the flag on every return path out of the loop.
  struct Done {
    ~Done() { draining_web_results = false; }
  } done;
  for (;;) {
    std::optional<WebResult> result;
    {
      // The borrow ends with this block, so the handler runs with the state free.
      const auto s = state->borrow();
      if (!s || !(*s)->web_session) return;
      result = (*s)->web_session->results.try_recv();
    }
    if (!result) return;
    // This is read before the result is moved. After BrowserClosed the session is gone and the
    // loop stops.
    const bool ended = std::holds_alternative<web_result::BrowserClosed>(*result);
    handle(state, std::move(*result));
    if (ended) return;
  }
}

}  // namespace zm
