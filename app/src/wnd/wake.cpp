#include "wnd/wake.hpp"

#include <utility>

#include "model/product.hpp"

namespace zm {
namespace {

// Whether the state has a recording / web session now; false when the state
// cannot be borrowed.
template <typename Member>
bool state_has(const StateHandle& state, Member member) {
  const auto s = state->borrow();
  return s && ((**s).*member).has_value();
}

}  // namespace

void drain_wakeups(const StateHandle& state, const WakeHandlers& h) {
  // The slots are shared with the workers: holding them keeps them alive even
  // if a handler replaces them in the state.
  SharedSlot<OcrOutcome> ocr;
  SharedSlot<UploadOutcome> upload;
  SharedSlot<NoticeOutcome> notice;
  {
    const auto s = state->borrow();
    if (!s) return;
    ocr = (*s)->ocr_slot;
    upload = (*s)->upload_slot;
    notice = (*s)->notice_slot;
  }

  if (auto v = ocr->take(); v && h.ocr) h.ocr(state, std::move(*v));
  if (auto v = upload->take(); v && h.upload) h.upload(state, std::move(*v));
  if (h.recording && state_has(state, &AppState::recording)) h.recording(state);
  if (h.web_session && state_has(state, &AppState::web_session)) h.web_session(state);
  if (auto v = notice->take(); v && h.notice) h.notice(state, *v);
}

std::string finished_tooltip() {
  return std::string(kProductName) + " " + std::string(kProductVersion);
}

}  // namespace zm
