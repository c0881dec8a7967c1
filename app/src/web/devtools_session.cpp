#include "web/devtools_session.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "web/base64.hpp"
#include "web/messages.hpp"

namespace zm {

namespace {

using Json = nlohmann::json;

// Member access that never throws: a member of the wrong type counts as
// absent, and so does any member of something that is not an object.
const Json* member(const Json& object, std::string_view name) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(name);
  return it == object.end() ? nullptr : &*it;
}

const Json* object_member(const Json& object, std::string_view name) {
  const Json* value = member(object, name);
  return value && value->is_object() ? value : nullptr;
}

std::optional<std::string> string_member(const Json& object, std::string_view name) {
  const Json* value = member(object, name);
  if (!value || !value->is_string()) return std::nullopt;
  return value->get_ref<const std::string&>();
}

std::optional<double> number_member(const Json& object, std::string_view name) {
  const Json* value = member(object, name);
  if (!value || !value->is_number()) return std::nullopt;
  return value->get<double>();
}

const Json& empty_object() {
  static const Json empty = Json::object();
  return empty;
}

// An answer's "result"; absent or not an object reads as empty.
const Json& result_of(const Json& answer) {
  const Json* result = object_member(answer, "result");
  return result ? *result : empty_object();
}

web_result::Error error(std::string_view key, std::string detail = {}) {
  return web_result::Error{std::string(key), std::move(detail)};
}

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

constexpr std::string_view kEvaluation =
    "({v:document.visibilityState,f:document.hasFocus(),d:window.devicePixelRatio})";

// Pixel sizes are doubles until known to be sane: a page may claim
// anything, and a product of two 32-bit sizes does not fit 32 bits.
constexpr double kMaxPixelSide = 2147483648.0;  // 2^31

// A pixel size as a whole number ("inf" when it overflowed).
std::string pixels_text(double pixels) {
  char text[400];
  std::snprintf(text, sizeof text, "%.0f", pixels);
  return text;
}

}  // namespace

std::string answer_detail(std::string_view text) {
  if (text.size() <= kMaxDetailBytes) return std::string(text);
  std::size_t cut = kMaxDetailBytes;
  // Back off to the start of the character that would be split.
  for (int k = 0; k < 3 && cut > 0 && is_continuation(text[cut]); ++k) --cut;
  std::string detail(text.substr(0, cut));
  detail += "\xE2\x80\xA6";
  return detail;
}

DevToolsSession::DevToolsSession(std::function<SessionClock::time_point()> now) : now_(std::move(now)) {}

void DevToolsSession::send(SessionOutput& out, std::string_view method, const Json* params,
                           std::string_view session_id) {
  Json command = Json::object();
  command["id"] = next_id_++;
  command["method"] = method;
  if (params) command["params"] = *params;
  if (!session_id.empty()) command["sessionId"] = session_id;
  // Every text here came from parsed JSON or from us, so it is valid UTF-8;
  // replacing instead of throwing keeps a mistake from ending the program.
  out.commands.push_back(command.dump(-1, ' ', false, Json::error_handler_t::replace));
}

void DevToolsSession::send_tracked(SessionOutput& out, Kind kind, std::string_view method, const Json* params,
                                   std::string target_id, std::string session_id) {
  const std::uint64_t id = next_id_;
  send(out, method, params, session_id);
  pending_[id] = Pending{kind, capture_number_, std::move(target_id), std::move(session_id)};
}

void DevToolsSession::send_evaluation(SessionOutput& out, const std::string& session_id,
                                      const std::string& target_id) {
  const Json params = {{"expression", kEvaluation}, {"returnByValue", true}};
  send_tracked(out, Kind::Evaluate, "Runtime.evaluate", &params, target_id, session_id);
}

void DevToolsSession::finish(SessionOutput& out, WebResult result) {
  capturing_ = false;
  retry_at_.reset();
  raise_pending_ = false;
  for (const auto& [session_id, target_id] : attached_) {
    const Json params = {{"sessionId", session_id}};
    send(out, "Target.detachFromTarget", &params, {});
  }
  attached_.clear();
  out.result = std::move(result);
}

SessionOutput DevToolsSession::done(SessionOutput out) {
  if (!out.result) check_timers(out);
  out.raise_window = raise_pending_;
  raise_pending_ = false;
  return out;
}

void DevToolsSession::check_timers(SessionOutput& out) {
  if (!capturing_) return;
  const auto now = now_();
  if (now >= deadline_) {
    finish(out, error(kCaptureTimedOutKey));
    return;
  }
  if (retry_at_ && now >= *retry_at_) {
    retry_at_.reset();
    reports_.clear();
    tally_.clear();
    outstanding_ = static_cast<int>(attached_.size());
    for (const auto& [session_id, target_id] : attached_) send_evaluation(out, session_id, target_id);
  }
}

SessionOutput DevToolsSession::on_capture() {
  SessionOutput out;
  if (capturing_) {
    out.result = error(kCaptureInProgressKey);
    return done(std::move(out));
  }
  // Answers still owed to earlier captures would only be ignored; forget
  // them, except attaches, whose tabs are to be let go when they come.
  std::erase_if(pending_, [](const auto& entry) { return entry.second.kind != Kind::Attach; });
  ++capture_number_;
  capturing_ = true;
  deadline_ = now_() + kCaptureDeadline;
  attached_.clear();
  reports_.clear();
  tally_.clear();
  outstanding_ = 0;
  attach_failures_ = 0;
  retry_count_ = 0;
  retry_at_.reset();
  raise_result_ = RaiseResult::NotTried;
  scale_ = 1.0;
  tab_chosen_ = false;
  send_tracked(out, Kind::GetTargets, "Target.getTargets", nullptr, {}, {});
  return done(std::move(out));
}

SessionOutput DevToolsSession::on_oversized() {
  SessionOutput out;
  if (capturing_) finish(out, error(kScreenshotNotReceivedKey, "size"));
  return done(std::move(out));
}

SessionOutput DevToolsSession::on_tick() { return done(SessionOutput{}); }

void DevToolsSession::on_raise_outcome(RaiseOutcome outcome) {
  raise_result_ = outcome == RaiseOutcome::Raised ? RaiseResult::Raised : RaiseResult::NoneFound;
}

SessionOutput DevToolsSession::on_loop_end() {
  SessionOutput out;
  if (capturing_) finish(out, error(kBrowserNotConnectedKey));
  out.commands.clear();
  return out;
}

SessionOutput DevToolsSession::on_text(std::string_view text) {
  SessionOutput out;
  // A screenshot's base64 is read from the text itself rather than through
  // a parsed copy: the JSON library only sees the rest. The rest is valid
  // JSON exactly when the whole text is.
  const CutText cut = cut_long_strings(text, cut_limits_);
  const std::string_view parsed = cut.cut() ? std::string_view(cut.skeleton) : text;
  Json answer = Json::parse(parsed.begin(), parsed.end(), nullptr, false);
  if (answer.is_discarded()) {
    if (capturing_) finish(out, error(kBrowserResponseFailedKey, "JSON"));
    return done(std::move(out));
  }
  const Json* id = member(answer, "id");
  if (!id || !id->is_number_unsigned()) return done(std::move(out));
  auto it = pending_.find(id->get<std::uint64_t>());
  if (it == pending_.end()) return done(std::move(out));
  const Pending pending = std::move(it->second);
  pending_.erase(it);
  // Other answers read their strings from the parsed value, so a long one
  // there (rare: a tab whose address is a long data: URL) costs a second
  // parse of the whole text.
  if (cut.cut() && pending.kind != Kind::Screenshot) answer = Json::parse(text.begin(), text.end(), nullptr, false);

  const Json& result = result_of(answer);
  if (!capturing_ || pending.capture != capture_number_) {
    // The browser attached a tab for a capture that is over: let it go.
    if (pending.kind == Kind::Attach) {
      if (auto session_id = string_member(result, "sessionId")) {
        const Json params = {{"sessionId", *session_id}};
        send(out, "Target.detachFromTarget", &params, {});
      }
    }
    return done(std::move(out));
  }
  switch (pending.kind) {
    case Kind::GetTargets: on_targets(out, result, text); break;
    case Kind::Attach: on_attach(out, result, pending); break;
    case Kind::Evaluate: on_evaluation(out, result, pending); break;
    case Kind::Layout: on_layout(out, result, pending); break;
    case Kind::Screenshot: on_screenshot(out, result, text, cut, pending); break;
  }
  return done(std::move(out));
}

void DevToolsSession::on_targets(SessionOutput& out, const Json& result, std::string_view text) {
  const Json* infos = member(result, "targetInfos");
  if (!infos || !infos->is_array()) {
    finish(out, error(kNoPageTabKey, answer_detail(text)));
    return;
  }
  // Only tabs: the browser also lists its own UI, workers and extensions.
  std::vector<std::string> pages;
  for (const Json& info : *infos) {
    if (string_member(info, "type") != "page") continue;
    pages.push_back(string_member(info, "targetId").value_or(std::string()));
  }
  if (pages.empty()) {
    finish(out, error(kNoPageTabKey));
    return;
  }
  outstanding_ = static_cast<int>(pages.size());
  for (std::string& target_id : pages) {
    const Json params = {{"targetId", target_id}, {"flatten", true}};
    send_tracked(out, Kind::Attach, "Target.attachToTarget", &params, std::move(target_id), {});
  }
}

void DevToolsSession::on_attach(SessionOutput& out, const Json& result, const Pending& pending) {
  auto session_id = string_member(result, "sessionId");
  if (!session_id) {
    ++attach_failures_;
    decide(out);
    return;
  }
  attached_.emplace_back(*session_id, pending.target_id);
  send_evaluation(out, *session_id, pending.target_id);
}

void DevToolsSession::on_evaluation(SessionOutput& out, const Json& result, const Pending& pending) {
  // Runtime.evaluate answers {"result": {"type": "object", "value": {...}}}.
  const Json* remote = object_member(result, "result");
  const Json* value = remote ? object_member(*remote, "value") : nullptr;
  const Json& fields = value ? *value : empty_object();
  const std::string state = string_member(fields, "v").value_or("?");
  const Json* focus = member(fields, "f");
  const bool focused = focus && focus->is_boolean() && focus->get<bool>();
  const double ratio = number_member(fields, "d").value_or(1.0);

  auto counted = std::find_if(tally_.begin(), tally_.end(), [&](const auto& entry) { return entry.first == state; });
  if (counted == tally_.end()) {
    tally_.emplace_back(state, 1);
  } else {
    ++counted->second;
  }
  reports_.push_back(TabReport{pending.session_id, pending.target_id, state == "visible", focused, ratio});
  decide(out);
}

void DevToolsSession::decide(SessionOutput& out) {
  const int before = outstanding_;
  outstanding_ = std::max(outstanding_ - 1, 0);
  if (before > 1 || tab_chosen_) return;

  const TabReport* chosen = nullptr;
  for (const TabReport& report : reports_) {
    if (report.visible && report.focused) {
      chosen = &report;
      break;
    }
  }
  if (!chosen) {
    for (const TabReport& report : reports_) {
      if (report.visible) {
        chosen = &report;
        break;
      }
    }
  }
  if (chosen) {
    tab_chosen_ = true;
    scale_ = std::isfinite(chosen->scale) && chosen->scale > 0 ? chosen->scale : 1.0;
    send_tracked(out, Kind::Layout, "Page.getLayoutMetrics", nullptr, chosen->target_id, chosen->session_id);
    return;
  }
  if (retry_count_ < kMaxRetries && !attached_.empty()) {
    if (retry_count_ == 0) raise_pending_ = true;
    ++retry_count_;
    retry_at_ = now_() + kRetryInterval;
    return;
  }
  finish(out, error(kNoVisibleTabKey, no_visible_tab_detail()));
}

std::string DevToolsSession::no_visible_tab_detail() const {
  std::vector<std::string> parts;
  for (const auto& [state, count] : tally_) parts.push_back(state + "=" + std::to_string(count));
  if (attach_failures_ > 0) parts.push_back("attach-fail=" + std::to_string(attach_failures_));
  if (raise_result_ == RaiseResult::NoneFound) parts.push_back("window=none");
  if (raise_result_ == RaiseResult::Raised) parts.push_back("window=raised, retry=" + std::to_string(retry_count_));
  std::string detail;
  for (const std::string& part : parts) {
    if (!detail.empty()) detail += ", ";
    detail += part;
  }
  return detail;
}

void DevToolsSession::on_layout(SessionOutput& out, const Json& result, const Pending& pending) {
  const Json* size = object_member(result, "cssContentSize");
  if (!size) size = object_member(result, "contentSize");
  if (size) {
    const auto width = number_member(*size, "width");
    const auto height = number_member(*size, "height");
    if (width && height) {
      const double w = std::nearbyint(*width * scale_);
      const double h = std::nearbyint(*height * scale_);
      const auto huge = [](double v) { return !std::isfinite(v) || v >= kMaxPixelSide; };
      const bool too_large = huge(w) || huge(h) || (w >= 1 && h >= 1 && w * h > kMaxPagePixels);
      if (too_large) {
        finish(out, error(kPageTooLargeKey, pixels_text(w) + "x" + pixels_text(h)));
        return;
      }
    }
  }
  // An unknown or empty size is left to the browser to sort out.
  const Json params = {{"format", "png"}, {"captureBeyondViewport", true}};
  send_tracked(out, Kind::Screenshot, "Page.captureScreenshot", &params, pending.target_id, pending.session_id);
  deadline_ = now_() + kScreenshotDeadline;
}

void DevToolsSession::on_screenshot(SessionOutput& out, const Json& result, std::string_view text,
                                    const CutText& cut, const Pending& pending) {
  const Json* data = member(result, "data");
  if (!data || !data->is_string() || data->get_ref<const std::string&>().empty()) {
    finish(out, error(kScreenshotNotReceivedKey, answer_detail(text)));
    return;
  }
  const std::string& value = data->get_ref<const std::string&>();
  auto png = decode_base64_strict(cut_string(cut, value).value_or(value));
  if (!png) {
    finish(out, error(kScreenshotNotReceivedKey, "base64"));
    return;
  }
  // Hand the tab back to the user the way they left it.
  const Json params = {{"targetId", pending.target_id}};
  send(out, "Target.activateTarget", &params, {});
  finish(out, web_result::Picture{std::move(*png)});
}

}  // namespace zm
