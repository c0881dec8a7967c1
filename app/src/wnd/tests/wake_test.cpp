#include "wnd/wake.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zm {
namespace {

struct Recorder {
  std::vector<std::string> calls;
  // Every handler also checks that the state is free while it runs: each
  // may show a message box.
  WakeHandlers handlers() {
    const auto note = [this](const StateHandle& state, std::string call) {
      calls.push_back(state->borrowed() ? call + " (state borrowed!)" : std::move(call));
    };
    return {
        [note](const StateHandle& s, OcrOutcome o) { note(s, o ? "ocr:" + o->front() : "ocr-error:" + o.error().raw()); },
        [note](const StateHandle& s, UploadOutcome o) { note(s, "upload:" + (o ? *o : o.error().raw())); },
        [note](const StateHandle& s) { note(s, "recording"); },
        [note](const StateHandle& s) { note(s, "web"); },
        [note](const StateHandle& s, NoticeOutcome n) { note(s, n == NoticeOutcome::Done ? "notice" : "notice+quit"); },
    };
  }
};

TEST(DrainWakeups, RunsInTheFixedOrderOnlyWhatHasSomethingWithTheStateFree) {
  const StateHandle state = make_state();
  {
    auto s = state->borrow();
    (*s)->notice_slot->put(NoticeOutcome::DoneAndQuit);
    (*s)->upload_slot->put(UploadOutcome{"addr"});
    (*s)->ocr_slot->put(OcrOutcome{std::vector<std::string>{"line"}});
    (*s)->recording.emplace();
    (*s)->web_session.emplace();
  }
  Recorder r;
  drain_wakeups(state, r.handlers());
  EXPECT_EQ(r.calls, (std::vector<std::string>{"ocr:line", "upload:addr", "recording", "web", "notice+quit"}));

  r.calls.clear();
  {
    auto s = state->borrow();
    (*s)->recording.reset();
    (*s)->web_session.reset();
  }
  drain_wakeups(state, r.handlers());
  EXPECT_TRUE(r.calls.empty()) << "slots are empty after a drain";

  state->borrow().value()->upload_slot->put(std::unexpected(ErrorText::finished("failed")));
  drain_wakeups(state, r.handlers());
  EXPECT_EQ(r.calls, (std::vector<std::string>{"upload:failed"}));
}

// A handler that ends the recording (its status says it has finished) must
// not have the recording's status asked for again, and one that swaps a slot
// in the state must not make the drain lose what the old slot held.
TEST(DrainWakeups, LooksAtTheStateAfterEachHandler) {
  const StateHandle state = make_state();
  const auto old_notice = state->borrow().value()->notice_slot;
  {
    auto s = state->borrow();
    (*s)->ocr_slot->put(OcrOutcome{std::vector<std::string>{"x"}});
    (*s)->recording.emplace();
    (*s)->web_session.emplace();
  }
  old_notice->put(NoticeOutcome::Done);
  std::vector<std::string> calls;
  WakeHandlers h;
  h.ocr = [&](const StateHandle& s, OcrOutcome) {
    calls.push_back("ocr");
    auto b = s->borrow();
    (*b)->web_session.reset();
    (*b)->notice_slot = make_slot<NoticeOutcome>();
  };
  h.recording = [&](const StateHandle&) { calls.push_back("recording"); };
  h.web_session = [&](const StateHandle&) { calls.push_back("web"); };
  h.notice = [&](const StateHandle&, NoticeOutcome) { calls.push_back("notice"); };
  drain_wakeups(state, h);
  EXPECT_EQ(calls, (std::vector<std::string>{"ocr", "recording", "notice"}));
}

TEST(DrainWakeups, TooltipAfterTheUpdateCheck) { EXPECT_EQ(finished_tooltip(), "Zelmora 4.9.0"); }

}  // namespace
}  // namespace zm
