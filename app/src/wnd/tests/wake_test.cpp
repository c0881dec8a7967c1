#include "wnd/wake.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zm {
namespace {

struct Recorder {
  std::vector<std::string> calls;
  WakeHandlers handlers() {
    return {
        [this](AppState&, OcrOutcome o) { calls.push_back(o ? "ocr:" + o->front() : "ocr-error:" + o.error()); },
        [this](AppState&, UploadOutcome o) { calls.push_back("upload:" + (o ? *o : o.error())); },
        [this](AppState&) { calls.push_back("recording"); },
        [this](AppState&) { calls.push_back("web"); },
        [this](AppState&, NoticeOutcome n) { calls.push_back(n == NoticeOutcome::Done ? "notice" : "notice+quit"); },
    };
  }
};

TEST(DrainWakeups, RunsInTheFixedOrderAndOnlyWhatHasSomething) {
  AppState s;
  Recorder r;
  s.notice_slot->put(NoticeOutcome::DoneAndQuit);
  s.upload_slot->put(UploadOutcome{"addr"});
  s.ocr_slot->put(OcrOutcome{std::vector<std::string>{"line"}});
  s.recording.emplace();
  s.web_session.emplace();
  drain_wakeups(s, r.handlers());
  EXPECT_EQ(r.calls, (std::vector<std::string>{"ocr:line", "upload:addr", "recording", "web", "notice+quit"}));

  r.calls.clear();
  s.recording.reset();
  s.web_session.reset();
  drain_wakeups(s, r.handlers());
  EXPECT_TRUE(r.calls.empty()) << "slots are empty after a drain";

  s.upload_slot->put(std::unexpected(std::string("failed")));
  drain_wakeups(s, r.handlers());
  EXPECT_EQ(r.calls, (std::vector<std::string>{"upload:failed"}));
}

TEST(DrainWakeups, TooltipAfterTheUpdateCheck) { EXPECT_EQ(finished_tooltip(), "Zelmora 4.9.0"); }

}  // namespace
}  // namespace zm
