#include "wnd/wake.hpp"

#include "startup/product.hpp"

namespace zm {

void drain_wakeups(AppState& state, const WakeHandlers& h) {
  // Keep the slots alive even if a handler replaces them in the state.
  const auto ocr = state.ocr_slot;
  const auto upload = state.upload_slot;
  const auto notice = state.notice_slot;

  if (auto v = ocr->take(); v && h.ocr) h.ocr(state, std::move(*v));
  if (auto v = upload->take(); v && h.upload) h.upload(state, std::move(*v));
  if (state.recording && h.recording) h.recording(state);
  if (state.web_session && h.web_session) h.web_session(state);
  if (auto v = notice->take(); v && h.notice) h.notice(state, *v);
}

std::string finished_tooltip() {
  return std::string(kProductName) + " " + std::string(kProductVersion);
}

}  // namespace zm
