#pragma once
// The DevTools side of a web session as a pure object: the session thread
// feeds it what happened (a capture request, an answer from the browser, a
// dropped oversized message, the passing of time, the outcome of bringing
// the browser's window to the front, the end of the loop) and gets back the
// commands to send, at most one result for the UI and whether the window is
// to be raised. Nothing here blocks, reads a clock of its own or throws on
// anything the browser sends.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "model/web_session.hpp"
#include "web/long_strings.hpp"

namespace zm {

using SessionClock = std::chrono::steady_clock;

// Time before a capture gives up, up to the screenshot request...
inline constexpr auto kCaptureDeadline = std::chrono::seconds(10);
// ...and for the screenshot itself, counted from its request.
inline constexpr auto kScreenshotDeadline = std::chrono::seconds(30);
// A minimised or covered window reports its tabs hidden for a moment after
// it is raised: ask again this often, this many times.
inline constexpr auto kRetryInterval = std::chrono::milliseconds(300);
inline constexpr int kMaxRetries = 6;
// Keeps the decoded picture below about 80 MB.
inline constexpr double kMaxPagePixels = 20'000'000.0;
// Answer texts quoted in a detail are cut to this many bytes.
inline constexpr std::size_t kMaxDetailBytes = 512;

// The answer's raw text for a detail: at most kMaxDetailBytes bytes, cut at
// a UTF-8 character boundary, with "…" when something was cut.
std::string answer_detail(std::string_view text);

// What one event asks of the session thread, in this order: raise the
// window (then report the outcome), send the commands, deliver the result.
struct SessionOutput {
  std::vector<std::string> commands;
  std::optional<WebResult> result;
  bool raise_window = false;
};

enum class RaiseOutcome { NoneFound, Raised };

class DevToolsSession {
 public:
  explicit DevToolsSession(std::function<SessionClock::time_point()> now);

  SessionOutput on_capture();
  SessionOutput on_text(std::string_view text);
  // A message over the receiver's cap was dropped: most likely the running
  // capture's screenshot, which will therefore never come.
  SessionOutput on_oversized();
  // The session thread's periodic wake-up.
  SessionOutput on_tick();
  void on_raise_outcome(RaiseOutcome outcome);
  // The socket closed, the browser went or shutdown was asked for: a capture
  // still running gets its answer here (the thread reports the browser's end
  // after it). Commands are no longer sent then.
  SessionOutput on_loop_end();

  bool capturing() const { return capturing_; }

  // Which answers have their long strings cut out before parsing (see
  // long_strings.hpp); lowered by tests so small answers take that path.
  void set_cut_limits(const CutLimits& limits) { cut_limits_ = limits; }

 private:
  enum class Kind { GetTargets, Attach, Evaluate, Layout, Screenshot };
  struct Pending {
    Kind kind;
    std::uint64_t capture;
    std::string target_id;
    std::string session_id;
  };
  struct TabReport {
    std::string session_id;
    std::string target_id;
    bool visible = false;
    bool focused = false;
    double scale = 1.0;
  };
  enum class RaiseResult { NotTried, NoneFound, Raised };

  using Json = nlohmann::json;

  void send(SessionOutput& out, std::string_view method, const Json* params, std::string_view session_id);
  void send_tracked(SessionOutput& out, Kind kind, std::string_view method, const Json* params,
                    std::string target_id, std::string session_id);
  void send_evaluation(SessionOutput& out, const std::string& session_id, const std::string& target_id);
  void finish(SessionOutput& out, WebResult result);
  void check_timers(SessionOutput& out);
  void decide(SessionOutput& out);
  std::string no_visible_tab_detail() const;
  SessionOutput done(SessionOutput out);

  void on_targets(SessionOutput& out, const Json& result, std::string_view text);
  void on_attach(SessionOutput& out, const Json& result, const Pending& pending);
  void on_evaluation(SessionOutput& out, const Json& result, const Pending& pending);
  void on_layout(SessionOutput& out, const Json& result, const Pending& pending);
  void on_screenshot(SessionOutput& out, const Json& result, std::string_view text, const CutText& cut,
                     const Pending& pending);

  std::function<SessionClock::time_point()> now_;
  CutLimits cut_limits_;
  std::uint64_t next_id_ = 1;
  std::map<std::uint64_t, Pending> pending_;
  std::uint64_t capture_number_ = 0;
  bool capturing_ = false;
  SessionClock::time_point deadline_{};
  std::vector<std::pair<std::string, std::string>> attached_;  // (session id, target id)
  std::vector<TabReport> reports_;
  std::vector<std::pair<std::string, int>> tally_;
  int outstanding_ = 0;
  int attach_failures_ = 0;
  int retry_count_ = 0;
  std::optional<SessionClock::time_point> retry_at_;
  bool raise_pending_ = false;
  RaiseResult raise_result_ = RaiseResult::NotTried;
  double scale_ = 1.0;
  bool tab_chosen_ = false;
};

}  // namespace zm
