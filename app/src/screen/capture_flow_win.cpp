#include "screen/capture_flow_win.hpp"

#include <optional>
#include <string>
#include <utility>

#include "grab/capture.hpp"
#include "grab/screen_win.hpp"
#include "i18n/language.hpp"
#include "output/clipboard_win.hpp"
#include "output/deliver.hpp"
#include "output/output_platform_win.hpp"
#include "output/wic_win.hpp"
#include "overlay/drag_win.hpp"
#include "overlay/guide_win.hpp"
#include "prefs/load.hpp"
#include "prefs/registry_store_win.hpp"
#include "screen/capture_seams_win.hpp"
#include "screen/recording_win.hpp"
#include "web/devtools_session.hpp"
#include "web/messages.hpp"
#include "wnd/ui_globals_win.hpp"

namespace zm {
namespace {

static_assert(kInvalidColorRef == CLR_INVALID);

HWND main_window() { return ui().main_window; }

void show_information(std::string_view language, std::string_view text) {
  Win32OutputPlatform(main_window()).show_information(language, text);
}

// Presses of the hotkey that queued up while the UI thread was encoding or
// writing belong to the capture just taken: the user pressed twice because
// nothing seemed to happen, not to take two pictures. (Presses that arrive
// during a nested loop, the drag overlay or a box, are dispatched there and
// find the flow busy.)
void drop_waiting_hotkeys() {
  MSG msg;
  while (PeekMessageW(&msg, main_window(), WM_HOTKEY, WM_HOTKEY, PM_REMOVE)) {
  }
}

bool capture_by_drag(const OutputRequest& request) {
  const DragOutcome outcome = run_drag_selection(main_window());
  Win32OutputPlatform platform(main_window());
  switch (outcome.kind) {
    case DragOutcome::Kind::Cancelled:
      return false;
    case DragOutcome::Kind::ScreenUnreadable: {
      const ErrorText error = outcome.error.value_or(ErrorText::key(kCannotReadScreen));
      platform.show_capture_error(request.language, translate_error(error, request.language));
      return false;
    }
    case DragOutcome::Kind::Selected:
      break;
  }
  // The screen was frozen before the user chose; the click marks the choice.
  if (request.sound == SoundTiming::Before) platform.play_capture_sound();
  return deliver_output(request, outcome.image, outcome.rect, platform);
}

void pick_color(const StateHandle& state, const OutputRequest& request) {
  Win32OutputPlatform platform(main_window());
  if (request.sound != SoundTiming::None) platform.play_capture_sound();

  std::string current;
  if (const auto s = state->borrow()) current = (*s)->current_color;
  const std::uint32_t pixel = current.empty() ? pixel_at_cursor() : kInvalidColorRef;
  const std::optional<std::string> picked = picked_color(current, pixel);
  if (!picked) {
    platform.show_capture_error(request.language, tr(kCannotReadScreen, request.language));
    return;
  }

  std::uint32_t model = 1;
  {
    const auto s = state->borrow();
    if (!s) return;
    add_picked_color(**s, *picked);
    model = (*s)->prefs.color_model;
  }
  copy_text_to_clipboard(main_window(), color_text(*picked, model), request.language);
  seam_show_colors(state);
}

// The still steps; true when the output goes on in the background.
bool run_still(const StateHandle& state, const CaptureDecision& decision, const OutputRequest& request) {
  switch (decision.step) {
    case CaptureStep::Drag:
      return capture_by_drag(request);
    case CaptureStep::ColorPick:
      pick_color(state, request);
      return false;
    default:
      break;
  }
  if (decision.target != CaptureTarget::Kind::Explicit) return capture_region(request, {decision.target, {}});
  const std::optional<Rect> hole = seam_area_capture_rect();
  const bool background = capture_region(
      request, hole ? CaptureTarget::explicit_rect(*hole) : CaptureTarget::monitor_under_pointer());
  if (hole) seam_flash_area_window();
  return background;
}

struct ModeNotice {
  std::string language;
  std::string text;
};

std::optional<ModeNotice> apply_mode_quietly(const StateHandle& state, bool from_user) {
  AreaKind mode = AreaKind::FullScreen;
  std::optional<WebSession> ending;
  {
    const auto s = state->borrow();
    if (!s) return std::nullopt;
    ending = leave_mode(**s);
    mode = (*s)->prefs.area;
  }
  // Waits for the session's thread, which closes the browser: with the state
  // free, so that nothing the UI thread does meanwhile finds it borrowed.
  ending.reset();
  seam_hide_area_window();
  destroy_guide();

  std::optional<ModeNotice> notice;
  switch (mode) {
    case AreaKind::Region:
      seam_show_area_window(state, from_user);
      break;
    case AreaKind::WindowControl:
      show_guide(main_window());
      break;
    case AreaKind::WebBrowser:
      if (seam_find_browser()) {
        seam_open_web_session(state);
      } else if (const auto s = state->borrow()) {
        // For this run only: the stored value is left as it is.
        (*s)->prefs.area = AreaKind::FullScreen;
        notice = ModeNotice{(*s)->language, web_unavailable_message((*s)->language)};
      }
      break;
    default:
      break;
  }
  update_color_timer(state);
  return notice;
}

// The picture's size as the browser's own refusal of a page reads it.
constexpr PixelLimit kWebPictureLimit{static_cast<std::uint64_t>(kMaxPagePixels), kPageTooLargeKey};

// Decodes and delivers the browser's picture; true when the output goes on
// in the background.
bool deliver_web_picture(WebResultPlan& plan) {
  Win32OutputPlatform platform(main_window());
  const std::string& language = plan.language;
  auto image = decode_png_with_wic(plan.png, kWebPictureLimit);
  // The file is not needed any more: a long page's PNG is tens of megabytes.
  std::vector<std::uint8_t>().swap(plan.png);
  if (!image) {
    const DecodeFailure& failure = image.error();
    if (failure.text.is_key()) {
      // Too large: told the way the browser's own refusal of the page is.
      platform.show_error(language, web_error_message(language, failure.text.raw(), failure.detail));
    } else {
      platform.show_capture_error(language, translate_error(failure.text, language));
    }
    return false;
  }
  const Rect rect{0, 0, static_cast<std::int32_t>(image->width), static_cast<std::int32_t>(image->height)};
  return deliver_output(*plan.request, *image, rect, platform);
}

}  // namespace

void set_mode(const StateHandle& state, AreaKind mode, bool from_user) {
  ModeChange change;
  {
    const auto s = state->borrow();
    if (!s) return;
    change = change_mode(**s, mode);
  }
  RegistryStore store;
  store_area(store, mode);
  if (change.saveto_became_png) store.write_dword(kPrefsKey, "saveto", static_cast<std::uint32_t>(SaveTo::Png));
  apply_mode(state, from_user);
}

void web_session_messages(const StateHandle& state) { drain_web_results(state, on_web_result); }

void on_web_result(const StateHandle& state, WebResult result) {
  WebResultPlan plan;
  {
    const auto s = state->borrow();
    if (!s) return;
    plan = take_web_result(**s, std::move(result));
  }
  switch (plan.step) {
    case WebResultPlan::Step::Deliver: {
      const bool background = deliver_web_picture(plan);
      if (const auto s = state->borrow()) finish_web_picture(**s, background);
      return;
    }
    case WebResultPlan::Step::ShowError:
      Win32OutputPlatform(main_window()).show_error(plan.language, plan.message);
      return;
    case WebResultPlan::Step::SessionEnded:
      // The thread has sent its last result; waiting for it is short.
      plan.ended.reset();
      if (plan.return_to) set_mode(state, *plan.return_to, false);
      return;
  }
}

void end_web_session(const StateHandle& state) {
  std::optional<WebSession> ending;
  if (const auto s = state->borrow()) ending = leave_mode(**s);
  ending.reset();
}

bool capture_region(const OutputRequest& request, const CaptureTarget& target) {
  Win32OutputPlatform platform(main_window());
  if (request.sound == SoundTiming::Before) platform.play_capture_sound();
  const auto captured = capture_once(target, request.mouse);
  if (!captured) {
    platform.show_capture_error(request.language, translate_error(captured.error(), request.language));
    return false;
  }
  return deliver_output(request, captured->image, captured->rect, platform);
}

void capture_action(const StateHandle& state) {
  CapturePlan plan;
  AreaKind area = AreaKind::FullScreen;
  SaveTo save_to = SaveTo::Png;
  std::string language;
  {
    const auto s = state->borrow();
    if (!s) return;
    plan = begin_capture(**s);
    area = (*s)->prefs.area;
    save_to = (*s)->prefs.saveto;
    language = (*s)->language;
  }
  switch (plan.decision.step) {
    case CaptureStep::Busy:
      return;
    case CaptureStep::Refused:
      show_information(language, tr(kNotCapableKey, language));
      return;
    case CaptureStep::BrowserNotConnected:
      show_information(language, tr(kBrowserNotConnectedKey, language));
      return;
    case CaptureStep::StopRecording:
      stop_recording(state);
      return;
    case CaptureStep::StartRecording:
      start_recording(state, area, save_to);
      return;
    case CaptureStep::WebRequest:
      seam_send_web_capture(state);
      return;
    case CaptureStep::StillCapture:
    case CaptureStep::Drag:
    case CaptureStep::ColorPick:
      break;
  }
  const bool background = run_still(state, plan.decision, *plan.request);
  // Still busy meanwhile: a command sent during the capture, answered here,
  // finds the flow busy like the presses dropped here.
  drop_waiting_hotkeys();
  if (const auto s = state->borrow()) (*s)->capture_busy = background;
}

void on_main_timer(const StateHandle& state, unsigned timer_id) {
  if (timer_id == kRecordTimerId) {
    on_record_timer(state);
    return;
  }
  if (timer_id != kColorTimerId) return;
  bool wanted = false;
  if (const auto s = state->borrow()) wanted = color_timer_wanted(**s);
  if (!wanted) {
    KillTimer(main_window(), kColorTimerId);
    return;
  }
  const std::uint32_t pixel = pixel_at_cursor();
  if (pixel == kInvalidColorRef) return;
  const std::string colour = rrggbb_of(pixel);
  bool changed = false;
  if (const auto s = state->borrow(); s && (*s)->current_color != colour) {
    (*s)->current_color = colour;
    changed = true;
  }
  if (changed) seam_show_colors(state);
}

void update_color_timer(const StateHandle& state) {
  bool wanted = false;
  if (const auto s = state->borrow()) wanted = color_timer_wanted(**s);
  if (wanted) {
    SetTimer(main_window(), kColorTimerId, kColorTimerMs, nullptr);
  } else {
    KillTimer(main_window(), kColorTimerId);
  }
}

void apply_mode(const StateHandle& state, bool from_user) {
  if (const std::optional<ModeNotice> notice = apply_mode_quietly(state, from_user)) {
    show_information(notice->language, notice->text);
  }
}

std::function<void()> apply_mode_at_startup(const StateHandle& state) {
  std::optional<ModeNotice> notice = apply_mode_quietly(state, false);
  if (!notice) return {};
  return [notice = std::move(*notice)] { show_information(notice.language, notice.text); };
}

}  // namespace zm
