// The DevTools session driven through whole captures on a fake clock, with
// answers shaped like a real chromium's.
#include "web/devtools_session.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "web/messages.hpp"
#include "web/tests/encode_base64.hpp"

namespace zm {
namespace {

using Json = nlohmann::json;
using namespace std::chrono_literals;

// The whole-capture test checks that decoding kPngBase64 gives exactly these eight bytes, and
// describe reports such a picture as 8 bytes.
const std::string kPng = "\x89PNG\r\n\x1a\n";
const std::string kPngBase64 = "iVBORw0KGgo=";

// Target.getTargets of a browser with two tabs, its own UI and a worker.
const char* const kTargets = R"({"id":1,"result":{"targetInfos":[
  {"targetId":"7A1F","type":"page","title":"Long page","url":"http://127.0.0.1:8000/long.html","attached":false,"canAccessOpener":false,"browserContextId":"B0C1"},
  {"targetId":"UI01","type":"browser_ui","title":"","url":"chrome://newtab-footer/","attached":false,"canAccessOpener":false,"browserContextId":"B0C1"},
  {"targetId":"9C2E","type":"page","title":"New Tab","url":"chrome://newtab/","attached":false,"canAccessOpener":false,"browserContextId":"B0C1"},
  {"targetId":"SW01","type":"service_worker","title":"sw","url":"http://127.0.0.1:8000/sw.js","attached":false,"canAccessOpener":false}]}})";

// Builds a command answer as raw text: result is inserted unparsed, so callers pass JSON text, and
// sessionId is added only when non-empty; answer(2, {"sessionId":"S1"}) gives
// {"id":2,"result":{"sessionId":"S1"}}.
std::string answer(std::uint64_t id, const std::string& result, const std::string& session = "") {
  std::string text = R"({"id":)" + std::to_string(id) + R"(,"result":)" + result;
  if (!session.empty()) text += R"(,"sessionId":")" + session + R"(")";
  return text + "}";
}

// The message is pasted between quotes without escaping, so it must hold no quote or backslash;
// the error answer carries no sessionId.
std::string error_answer(std::uint64_t id, const std::string& message) {
  return R"({"id":)" + std::to_string(id) + R"(,"error":{"code":-32000,"message":")" + message + R"("}})";
}

// Wraps value the way Runtime.evaluate with returnByValue answers, under result.result.value,
// inside the given session.
std::string evaluation(std::uint64_t id, const std::string& value, const std::string& session) {
  return answer(id, R"({"result":{"type":"object","value":)" + value + "}}", session);
}

// The viewports and contentSize are fixed at 1000 by 800; the css_size text is appended after
// contentSize, so a row can pass other members or a wrongly typed cssContentSize instead.
std::string layout(std::uint64_t id, const std::string& css_size, const std::string& session) {
  return answer(id,
                R"({"layoutViewport":{"pageX":0,"pageY":0,"clientWidth":1000,"clientHeight":800},)"
                R"("visualViewport":{"offsetX":0,"offsetY":0,"pageX":0,"pageY":0,"clientWidth":1000,"clientHeight":800,"scale":1,"zoom":1},)"
                R"("contentSize":{"x":0,"y":0,"width":1000,"height":800},)" +
                    css_size + "}",
                session);
}

// Width and height are text, so rows can pass quoted strings, exponents or values beyond any
// integer type.
std::string css_size(const std::string& width, const std::string& height) {
  return R"("cssContentSize":{"x":0,"y":0,"width":)" + width + R"(,"height":)" + height + "}";
}

web_result::Error error(std::string_view key, std::string detail = {}) {
  return web_result::Error{std::string(key), std::move(detail)};
}

// Reduces a result to one line so EXPECT_EQ compares and prints outcomes; anything that is neither
// Picture nor Error is reported as BrowserClosed.
std::string describe(const std::optional<WebResult>& result) {
  if (!result) return "no result";
  if (auto* picture = std::get_if<web_result::Picture>(&*result)) return "Picture of " + std::to_string(picture->png.size()) + " bytes";
  if (auto* e = std::get_if<web_result::Error>(&*result)) return "Error [" + e->key + "] [" + e->detail + "]";
  return "BrowserClosed";
}

// A session on a fake clock, remembering every command it sent.
class Harness {
 public:
  // The fake clock moves only when a test changes now or calls advance. The session's clock lambda
  // captures this, so a Harness must stay where it was built.
  SessionClock::time_point now = SessionClock::time_point{} + 1000s;
  DevToolsSession session{[this] { return now; }};
  std::vector<Json> sent;
  std::optional<WebResult> last_result;
  bool raise_window = false;

  // Every command must parse as JSON. last_result and raise_window are overwritten on each call,
  // so they describe only the most recent step, and tests check them right after it.
  SessionOutput take(SessionOutput out) {
    for (const std::string& command : out.commands) {
      Json parsed = Json::parse(command, nullptr, false);
      EXPECT_FALSE(parsed.is_discarded()) << command;
      sent.push_back(parsed);
    }
    last_result = out.result;
    raise_window = out.raise_window;
    return out;
  }
  SessionOutput capture() { return take(session.on_capture()); }
  SessionOutput text(const std::string& message) { return take(session.on_text(message)); }
  SessionOutput tick() { return take(session.on_tick()); }
  // Deadlines and retry timers are seen only when the session is called, here through on_tick.
  SessionOutput advance(std::chrono::milliseconds by) {
    now += by;
    return tick();
  }

  // The commands sent since `from`, by method.
  std::vector<Json> sent_since(std::size_t from, std::string_view method) const {
    std::vector<Json> found;
    for (std::size_t i = from; i < sent.size(); ++i)
      if (sent[i]["method"] == method) found.push_back(sent[i]);
    return found;
  }
  std::uint64_t last_id() const { return sent.back()["id"].get<std::uint64_t>(); }

  // A capture up to the evaluations: both tabs attached as S1 and S2.
  void to_evaluations() {
    // Commands are numbered from 1: getTargets is 1, and the two page targets of kTargets are
    // attached as 2 and 3, after which evaluations 4 and 5 are out.
    capture();
    text(kTargets);
    text(answer(2, R"({"sessionId":"S1"})"));
    text(answer(3, R"({"sessionId":"S2"})"));
  }
  // ...and the first tab chosen (visible and focused): layout is id 6.
  void to_layout() {
    to_evaluations();
    text(evaluation(4, R"({"v":"visible","f":true,"d":1})", "S1"));
    text(evaluation(5, R"({"v":"hidden","f":false,"d":1})", "S2"));
  }
  // ...and the layout answered: the screenshot is id 7.
  void to_screenshot() {
    to_layout();
    // 1000 by 15000 at ratio 1 is 15 000 000 pixels, under the 20 000 000 limit, so the screenshot
    // is asked for.
    text(layout(6, css_size("1000", "15000"), "S1"));
  }
};

TEST(DevToolsSession, WholeCaptureSendsTheCommandsInOrderAndDeliversThePicture) {
  Harness h;
  h.to_screenshot();
  EXPECT_FALSE(h.last_result.has_value());
  // Until this answer arrives no result exists; the picture ends the capture.
  h.text(answer(7, R"({"data":")" + kPngBase64 + R"("})", "S1"));

  ASSERT_EQ(describe(h.last_result), "Picture of 8 bytes");
  EXPECT_EQ(std::get<web_result::Picture>(*h.last_result).png, std::vector<std::uint8_t>(kPng.begin(), kPng.end()));
  EXPECT_FALSE(h.session.capturing());

  const Json expression = "({v:document.visibilityState,f:document.hasFocus(),d:window.devicePixelRatio})";
  // After the picture, the chosen tab is activated and then every attached session is detached in
  // attach order, each on the browser connection without a top-level sessionId.
  const std::vector<Json> expected = {
      {{"id", 1}, {"method", "Target.getTargets"}},
      // Only the two pages: the browser's own UI and the worker are skipped.
      {{"id", 2}, {"method", "Target.attachToTarget"}, {"params", {{"targetId", "7A1F"}, {"flatten", true}}}},
      {{"id", 3}, {"method", "Target.attachToTarget"}, {"params", {{"targetId", "9C2E"}, {"flatten", true}}}},
      {{"id", 4}, {"method", "Runtime.evaluate"}, {"params", {{"expression", expression}, {"returnByValue", true}}}, {"sessionId", "S1"}},
      {{"id", 5}, {"method", "Runtime.evaluate"}, {"params", {{"expression", expression}, {"returnByValue", true}}}, {"sessionId", "S2"}},
      {{"id", 6}, {"method", "Page.getLayoutMetrics"}, {"sessionId", "S1"}},
      {{"id", 7}, {"method", "Page.captureScreenshot"}, {"params", {{"format", "png"}, {"captureBeyondViewport", true}}}, {"sessionId", "S1"}},
      {{"id", 8}, {"method", "Target.activateTarget"}, {"params", {{"targetId", "7A1F"}}}},
      {{"id", 9}, {"method", "Target.detachFromTarget"}, {"params", {{"sessionId", "S1"}}}},
      {{"id", 10}, {"method", "Target.detachFromTarget"}, {"params", {{"sessionId", "S2"}}}},
  };
  ASSERT_EQ(h.sent.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(h.sent[i], expected[i]) << "command " << i;

  // The next capture goes on counting.
  h.capture();
  // Ids are not reset between captures: the tenth command was the last detach.
  EXPECT_EQ(h.sent.back(), (Json{{"id", 11}, {"method", "Target.getTargets"}}));
}

// A tab counts as visible only when its state is visible, so prerender and hidden lose; among
// visible tabs a focused one wins, otherwise the first in target order. The ratio d is used only
// when it is a positive number, else 1. The probe reads the scale from the refusal: at d 2, a 1000
// by 100000 page becomes 2000x200000, far above the limit.
TEST(DevToolsSession, ChoosesTheFocusedVisibleTabFirst) {
  struct Row {
    const char* name;
    const char* first;
    const char* second;
    const char* chosen;  // session of the layout request
    double scale_probe;  // the width the 1000 CSS pixel page gets, seen through the refusal detail
  };
  const Row rows[] = {
      {"second focused", R"({"v":"visible","f":false,"d":1})", R"({"v":"visible","f":true,"d":2})", "S2", 2000},
      {"neither focused: first visible", R"({"v":"visible","f":false,"d":1.5})", R"({"v":"visible","f":false,"d":2})", "S1", 1500},
      {"focused but hidden loses", R"({"v":"hidden","f":true,"d":3})", R"({"v":"visible","f":false,"d":1})", "S2", 1000},
      {"prerender is not visible", R"({"v":"prerender","f":true,"d":1})", R"({"v":"visible","f":true,"d":1})", "S2", 1000},
      {"ratio not positive reads 1", R"({"v":"visible","f":true,"d":0})", R"({"v":"hidden","f":false,"d":1})", "S1", 1000},
      {"ratio negative reads 1", R"({"v":"visible","f":true,"d":-2})", R"({"v":"hidden","f":false,"d":1})", "S1", 1000},
      // Wrongly typed members count as absent: "?" state, not focused, ratio 1.
      {"wrong types", R"({"v":1,"f":"yes","d":"2"})", R"({"v":"visible","f":1,"d":null})", "S2", 1000},
      {"value not an object", R"("visible")", R"({"v":"visible"})", "S2", 1000},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Harness h;
    h.to_evaluations();
    h.text(evaluation(4, row.first, "S1"));
    EXPECT_TRUE(h.sent_since(0, "Page.getLayoutMetrics").empty()) << "decided before every tab answered";
    h.text(evaluation(5, row.second, "S2"));
    auto layouts = h.sent_since(0, "Page.getLayoutMetrics");
    ASSERT_EQ(layouts.size(), 1u);
    EXPECT_EQ(layouts[0]["sessionId"], row.chosen);
    // A page far too tall shows the scale applied to its width.
    h.text(layout(6, css_size("1000", "100000"), row.chosen));
    // Height is 100 times the width, so the expected detail is the scaled width and its
    // hundredfold, such as 1500x150000 at d 1.5.
    ASSERT_EQ(describe(h.last_result), describe(error(kPageTooLargeKey, std::to_string(static_cast<int>(row.scale_probe)) + "x" +
                                                                           std::to_string(static_cast<int>(row.scale_probe * 100)))));
  }
}

// Two tabs attach and the third fails. With every attached tab hidden, the first retry sets
// raise_window, and each of six retries evaluates both sessions again 300 ms later. After the
// sixth, the capture ends with the counts in the detail, where retry=6 appears only when the
// window was raised. Both sessions are then detached and no timer is left running.
TEST(DevToolsSession, HiddenTabsAreRetriedSixTimesRaisingTheWindowOnce) {
  struct Row {
    const char* name;
    std::optional<RaiseOutcome> outcome;
    const char* detail;
  };
  const Row rows[] = {
      {"window raised", RaiseOutcome::Raised, "hidden=2, attach-fail=1, window=raised, retry=6"},
      {"no window", RaiseOutcome::NoneFound, "hidden=2, attach-fail=1, window=none"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Harness h;
    h.capture();
    // Three tabs; the third cannot be attached.
    h.text(R"({"id":1,"result":{"targetInfos":[{"targetId":"A","type":"page"},{"targetId":"B","type":"page"},{"targetId":"C","type":"page"}]}})");
    h.text(answer(2, R"({"sessionId":"S1"})"));
    h.text(answer(3, R"({"sessionId":"S2"})"));
    // The failed attach is counted but never evaluated or retried.
    h.text(error_answer(4, "No target with given id found"));
    h.text(evaluation(5, R"({"v":"hidden","f":false,"d":1})", "S1"));
    h.text(evaluation(6, R"({"v":"hidden","f":false,"d":1})", "S2"));
    ASSERT_TRUE(h.raise_window) << "the first retry raises the window";
    h.session.on_raise_outcome(*row.outcome);
    for (int retry = 1; retry <= 6; ++retry) {
      SCOPED_TRACE(retry);
      const std::size_t before = h.sent.size();
      h.advance(299ms);
      EXPECT_EQ(h.sent.size(), before) << "asked again too early";
      h.advance(1ms);
      auto evaluations = h.sent_since(before, "Runtime.evaluate");
      ASSERT_EQ(evaluations.size(), 2u);
      EXPECT_EQ(evaluations[0]["sessionId"], "S1");
      EXPECT_EQ(evaluations[1]["sessionId"], "S2");
      const std::uint64_t id = evaluations[0]["id"].get<std::uint64_t>();
      h.text(evaluation(id, R"({"v":"hidden","f":false,"d":1})", "S1"));
      h.text(evaluation(id + 1, R"({"v":"hidden","f":false,"d":1})", "S2"));
      EXPECT_FALSE(h.raise_window) << "only the first retry raises";
    }
    ASSERT_EQ(describe(h.last_result), describe(error(kNoVisibleTabKey, row.detail)));
    // Both attached tabs are let go.
    EXPECT_EQ(h.sent_since(0, "Target.detachFromTarget").size(), 2u);
    // Ten more seconds bring no command and no result, so the session has gone idle.
    const std::size_t after = h.sent.size();
    h.advance(10s);
    EXPECT_EQ(h.sent.size(), after);
    EXPECT_FALSE(h.last_result.has_value());
  }
}

// With no tab attached there is nothing to evaluate or retry, so the capture ends at once without
// raising the window. An error answer, an answer without sessionId and one whose sessionId is not
// a string all count as attach failures.
TEST(DevToolsSession, NoVisibleTabDetails) {
  struct Row {
    const char* name;
    std::vector<std::string> answers;  // ids 2.. after the targets
    const char* targets;
    const char* detail;
  };
  const Row rows[] = {
      // Nothing attached: nothing to retry.
      {"every attach failed",
       {error_answer(2, "Not allowed"), answer(3, "{}")},
       R"({"id":1,"result":{"targetInfos":[{"targetId":"A","type":"page"},{"targetId":"B","type":"page"}]}})",
       "attach-fail=2"},
      {"wrongly typed session id",
       {answer(2, R"({"sessionId":7})")},
       R"({"id":1,"result":{"targetInfos":[{"targetId":"A","type":"page"}]}})",
       "attach-fail=1"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Harness h;
    h.capture();
    h.text(row.targets);
    for (const auto& text : row.answers) h.text(text);
    EXPECT_FALSE(h.raise_window);
    EXPECT_EQ(describe(h.last_result), describe(error(kNoVisibleTabKey, row.detail)));
  }
}

// After the raise, the retry 300 ms later finds S1 visible; the retry used evaluations 6 and 7, so
// the layout request takes id 8.
TEST(DevToolsSession, MinimisedWindowIsCapturedOnTheRetryAfterRaising) {
  Harness h;
  h.to_evaluations();
  h.text(evaluation(4, R"({"v":"hidden","f":false,"d":1})", "S1"));
  h.text(evaluation(5, R"({"v":"hidden","f":false,"d":1})", "S2"));
  ASSERT_TRUE(h.raise_window);
  h.session.on_raise_outcome(RaiseOutcome::Raised);
  h.advance(300ms);
  h.text(evaluation(6, R"({"v":"visible","f":true,"d":1})", "S1"));
  h.text(evaluation(7, R"({"v":"hidden","f":false,"d":1})", "S2"));
  auto layouts = h.sent_since(0, "Page.getLayoutMetrics");
  ASSERT_EQ(layouts.size(), 1u);
  EXPECT_EQ(layouts[0]["sessionId"], "S1");
  EXPECT_EQ(layouts[0]["id"], 8);
}

// Each side is the css size times the ratio, rounded half to even, and the page is refused when
// the product exceeds 20 000 000 or a side reaches 2^31. Worked: 1000 by 15000 at 1.25 is 1250 by
// 18750, which is 23 437 500 pixels. 4000 by 5000.5 rounds to 5000 and stays at exactly 20 000
// 000, while 5001.5 rounds to 5002 and is refused. Rows with zero or negative width, or with css
// sizes absent or as strings, end with the screenshot asked for.
TEST(DevToolsSession, PageSizeLimit) {
  struct Row {
    const char* name;
    std::string size;  // members of the layout answer after contentSize
    const char* ratio;
    std::optional<std::string> refused;  // the detail, or empty when the screenshot is asked for
  };
  const Row rows[] = {
      {"1000 x 15000 at 1", css_size("1000", "15000"), "1", std::nullopt},
      {"1000 x 15000 at 1.25", css_size("1000", "15000"), "1.25", "1250x18750"},
      // 1002 x 1.25 = 1252.5 rounds to even.
      {"ties to even down", css_size("1002", "16000"), "1.25", "1252x20000"},
      {"ties to even up", css_size("1006", "16000"), "1.25", "1258x20000"},
      {"exactly 20 000 000", css_size("4000", "5000"), "1", std::nullopt},
      {"20 000 001", css_size("20000001", "1"), "1", "20000001x1"},
      {"fraction rounds into the limit", css_size("4000", "5000.4"), "1", std::nullopt},
      {"tie rounds to even, staying at the limit", css_size("4000", "5000.5"), "1", std::nullopt},
      {"tie rounds to even, over the limit", css_size("4000", "5001.5"), "1", "4000x5002"},
      {"side of 2^31 with no height", css_size("2147483648", "0"), "1", "2147483648x0"},
      {"side below 2^31 with no height", css_size("2147483647", "0"), "1", std::nullopt},
      {"1e308 tall", css_size("1000", "1e308"), "1", std::nullopt /* checked by key below */},
      {"no width", css_size("0", "30000000"), "1", std::nullopt},
      {"negative", css_size("-1000", "30000000"), "1", std::nullopt},
      {"string sizes count as absent", css_size("\"5000\"", "\"5000\""), "1", std::nullopt},
      {"css size absent: device size used", "\"absent\":1", "1", std::nullopt},
      {"css size wrongly typed: device size used", "\"cssContentSize\":[1000,15000]", "1", std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Harness h;
    h.to_evaluations();
    h.text(evaluation(4, std::string(R"({"v":"visible","f":true,"d":)") + row.ratio + "}", "S1"));
    h.text(evaluation(5, R"({"v":"hidden","f":false,"d":1})", "S2"));
    h.text(layout(6, row.size, "S1"));
    // For 1e308 only the key and the start of the detail are checked, not the whole number.
    const bool huge = std::string(row.name) == "1e308 tall";
    if (huge) {
      ASSERT_TRUE(h.last_result.has_value());
      EXPECT_EQ(std::get<web_result::Error>(*h.last_result).key, kPageTooLargeKey);
      EXPECT_TRUE(std::get<web_result::Error>(*h.last_result).detail.starts_with("1000x1000000000000000"));
    } else if (row.refused) {
      EXPECT_EQ(describe(h.last_result), describe(error(kPageTooLargeKey, *row.refused)));
      EXPECT_TRUE(h.sent_since(0, "Page.captureScreenshot").empty());
    } else {
      EXPECT_FALSE(h.last_result.has_value()) << describe(h.last_result);
      EXPECT_EQ(h.sent_since(0, "Page.captureScreenshot").size(), 1u);
    }
  }
}

// Without cssContentSize, the device-pixel contentSize is taken as the page size: 1250 by 18750 is
// 23 437 500 pixels and is refused.
TEST(DevToolsSession, DeviceSizeIsUsedWithoutCssSize) {
  // The deprecated device-pixel size of an older browser, 1250 x 18750 at ratio 1.
  Harness h;
  h.to_layout();
  h.text(answer(6, R"({"contentSize":{"x":0,"y":0,"width":1250,"height":18750}})", "S1"));
  EXPECT_EQ(describe(h.last_result), describe(error(kPageTooLargeKey, "1250x18750")));
}

// Only padded standard base64 in a non-empty data string yields a picture. Bad base64 gives the
// detail base64, and any other unusable answer gives the answer text itself as the detail. Every
// row ends the capture and detaches both sessions.
TEST(DevToolsSession, ScreenshotAnswers) {
  struct Row {
    const char* name;
    std::string answer;
    std::string result;
  };
  const std::string missing = answer(7, "{}", "S1");
  const std::string error_text = error_answer(7, "Unable to capture screenshot");
  const std::string numeric = answer(7, R"({"data":5})", "S1");
  const std::string empty = answer(7, R"({"data":""})", "S1");
  const std::string null_result = R"({"id":7,"result":null,"sessionId":"S1"})";
  const Row rows[] = {
      {"picture", answer(7, R"({"data":"iVBORw0KGgo="})", "S1"), "Picture of 8 bytes"},
      {"URL-safe base64", answer(7, R"({"data":"-_8="})", "S1"), describe(error(kScreenshotNotReceivedKey, "base64"))},
      {"unpadded base64", answer(7, R"({"data":"iVBORw0KGgo"})", "S1"), describe(error(kScreenshotNotReceivedKey, "base64"))},
      {"data absent", missing, describe(error(kScreenshotNotReceivedKey, missing))},
      {"error answer", error_text, describe(error(kScreenshotNotReceivedKey, error_text))},
      {"data not a string", numeric, describe(error(kScreenshotNotReceivedKey, numeric))},
      {"data empty", empty, describe(error(kScreenshotNotReceivedKey, empty))},
      {"result null", null_result, describe(error(kScreenshotNotReceivedKey, null_result))},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Harness h;
    h.to_screenshot();
    h.text(row.answer);
    EXPECT_EQ(describe(h.last_result), row.result);
    EXPECT_FALSE(h.session.capturing());
    EXPECT_EQ(h.sent_since(0, "Target.detachFromTarget").size(), 2u);
  }
}

// A list that is present but holds no page gives an empty detail. A missing or non-array list, an
// error, or a result that is not an object gives the answer text. Entries that are not objects, or
// whose type is not a string, are skipped.
TEST(DevToolsSession, TargetListAnswers) {
  struct Row {
    const char* name;
    std::string answer;
    std::optional<std::string> detail;  // absent: the answer's own text
  };
  const Row rows[] = {
      {"only the browser's own UI",
       R"({"id":1,"result":{"targetInfos":[{"targetId":"UI01","type":"browser_ui"},{"targetId":"W","type":"worker"}]}})", ""},
      {"empty list", R"({"id":1,"result":{"targetInfos":[]}})", ""},
      {"type wrongly typed", R"({"id":1,"result":{"targetInfos":[{"targetId":"A","type":1},"page",5,null]}})", ""},
      {"list absent", R"({"id":1,"result":{}})", std::nullopt},
      {"list not an array", R"({"id":1,"result":{"targetInfos":{"type":"page"}}})", std::nullopt},
      {"error answer", error_answer(1, "Not allowed"), std::nullopt},
      {"result a number", R"({"id":1,"result":5})", std::nullopt},
      {"result null", R"({"id":1,"result":null})", std::nullopt},
      {"result an array", R"({"id":1,"result":[{"targetInfos":[]}]})", std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Harness h;
    h.capture();
    h.text(row.answer);
    EXPECT_EQ(describe(h.last_result), describe(error(kNoPageTabKey, row.detail.value_or(row.answer))));
    EXPECT_FALSE(h.session.capturing());
  }
}

// A page whose targetId is missing or not a string is still attached, with an empty id.
TEST(DevToolsSession, PageWithoutTargetIdIsAttachedWithAnEmptyId) {
  Harness h;
  h.capture();
  h.text(R"({"id":1,"result":{"targetInfos":[{"type":"page"},{"targetId":42,"type":"page"}]}})");
  auto attaches = h.sent_since(0, "Target.attachToTarget");
  ASSERT_EQ(attaches.size(), 2u);
  EXPECT_EQ(attaches[0]["params"]["targetId"], "");
  EXPECT_EQ(attaches[1]["params"]["targetId"], "");
}

// The detail is answer_detail applied to the whole answer text, JSON prefix included, so it holds
// at most 512 bytes plus the three-byte ellipsis.
TEST(DevToolsSession, LongAnswerTextIsCutForTheDetail) {
  Harness h;
  h.capture();
  // An error answer quoting a long text with a Korean character across the cut.
  std::string message = std::string(480, 'x') + "\xED\x95\x9C\xED\x95\x9C" + std::string(100000, 'y');
  const std::string text = error_answer(1, message);
  h.text(text);
  ASSERT_TRUE(h.last_result.has_value());
  const auto& detail = std::get<web_result::Error>(*h.last_result).detail;
  EXPECT_EQ(detail, answer_detail(text));
  EXPECT_LE(detail.size(), 512u + 3u);
  EXPECT_TRUE(detail.ends_with("\xE2\x80\xA6"));
}

// answer_detail keeps at most 512 bytes, drops any UTF-8 character that would cross that mark, and
// appends U+2026 only when it cut something. 509 a's and a three-byte character end exactly at 512
// and are kept; with 510 a's the character would end at 513 and is dropped.
TEST(AnswerDetail, CutsAtACharacterBoundary) {
  const std::string han = "\xED\x95\x9C";
  const std::string ellipsis = "\xE2\x80\xA6";
  struct Row {
    const char* name;
    std::string text;
    std::string expected;
  };
  const Row rows[] = {
      {"short", "abc", "abc"},
      {"empty", "", ""},
      {"exactly 512", std::string(512, 'a'), std::string(512, 'a')},
      {"513", std::string(513, 'a'), std::string(512, 'a') + ellipsis},
      {"character ends at 512", std::string(509, 'a') + han + "b", std::string(509, 'a') + han + ellipsis},
      {"character across 512 by one", std::string(510, 'a') + han + "b", std::string(510, 'a') + ellipsis},
      {"character across 512 by two", std::string(511, 'a') + han + "b", std::string(511, 'a') + ellipsis},
      {"four-byte character across", std::string(510, 'a') + "\xF0\x9F\x98\x80" + "b", std::string(510, 'a') + ellipsis},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(answer_detail(row.text), row.expected);
  }
}

// Events, ids that are not non-negative integers, ids no request used, ids past the 64-bit range,
// and texts that are not objects are all ignored: there is no result and no command, and the
// pending getTargets still accepts its answer.
TEST(DevToolsSession, MessagesThatAreNotTrackedAnswersAreIgnored) {
  const char* rows[] = {
      R"({"method":"Target.targetCreated","params":{"targetInfo":{"targetId":"X","type":"page"}}})",
      R"({"id":-1,"result":{}})",
      R"({"id":1.0,"result":{}})",
      R"({"id":"1","result":{}})",
      R"({"id":null,"result":{}})",
      R"({"id":true,"result":{}})",
      R"({"id":99,"result":{}})",
      R"({"id":18446744073709551616,"result":{}})",
      R"([{"id":1}])",
      R"(5)",
      R"("text")",
      R"(null)",
  };
  for (const char* text : rows) {
    SCOPED_TRACE(text);
    Harness h;
    h.capture();
    h.text(text);
    EXPECT_FALSE(h.last_result.has_value()) << describe(h.last_result);
    EXPECT_EQ(h.sent.size(), 1u);
    // The real answer still counts.
    h.text(kTargets);
    EXPECT_EQ(h.sent_since(0, "Target.attachToTarget").size(), 2u);
  }
}

// While idle, broken text fails nothing; during a capture it ends the capture with the detail JSON
// and detaches both sessions. The last row is well-formed apart from the byte 0xFF inside a
// string, which is not valid UTF-8.
TEST(DevToolsSession, InvalidJson) {
  const char* rows[] = {"{", "", "not json", "{\"id\":1,}", "{\"id\":1,\"result\":{\"data\":\"\xFF\"}}"};
  for (const char* text : rows) {
    SCOPED_TRACE(text);
    Harness idle;
    idle.text(text);
    EXPECT_FALSE(idle.last_result.has_value()) << "nothing to fail while idle";

    Harness h;
    h.to_layout();
    h.text(text);
    EXPECT_EQ(describe(h.last_result), describe(error(kBrowserResponseFailedKey, "JSON")));
    EXPECT_EQ(h.sent_since(0, "Target.detachFromTarget").size(), 2u);
  }
}

// Everything before the screenshot must finish within 10 s of on_capture, and the screenshot gets
// 30 s from its own request. In stage 3 the layout answer comes at 8 s, so the timeout falls 38 s
// after the capture started.
TEST(DevToolsSession, Deadlines) {
  struct Row {
    const char* name;
    int stage;  // 0 targets asked, 1 evaluations asked, 2 layout asked, 3 screenshot asked
    std::chrono::milliseconds survives;
  };
  const Row rows[] = {
      {"targets never answered", 0, 9999ms},
      {"evaluations never answered", 1, 9999ms},
      {"layout never answered", 2, 9999ms},
      // The screenshot gets 30 s from its request, beyond the first 10 s.
      {"screenshot never answered", 3, 29999ms},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Harness g;
    g.capture();
    if (row.stage >= 1) {
      g.text(kTargets);
      g.text(answer(2, R"({"sessionId":"S1"})"));
      g.text(answer(3, R"({"sessionId":"S2"})"));
    }
    if (row.stage >= 2) {
      g.text(evaluation(4, R"({"v":"visible","f":true,"d":1})", "S1"));
      g.text(evaluation(5, R"({"v":"hidden","f":false,"d":1})", "S2"));
    }
    if (row.stage >= 3) {
      g.now += 8s;  // the layout answer arrives late in the first 10 s
      g.text(layout(6, css_size("1000", "15000"), "S1"));
    }
    g.advance(row.survives);
    EXPECT_FALSE(g.last_result.has_value()) << describe(g.last_result);
    g.advance(1ms);
    EXPECT_EQ(describe(g.last_result), describe(error(kCaptureTimedOutKey)));
    EXPECT_FALSE(g.session.capturing());
    // A late answer afterwards changes nothing.
    g.text(answer(7, R"({"data":"iVBORw0KGgo="})", "S1"));
    EXPECT_FALSE(g.last_result.has_value());
  }
}

// The deadline is checked on every incoming text as well, so a message that answers nothing can
// still end an expired capture.
TEST(DevToolsSession, DeadlineIsAlsoCheckedAfterAnAnswerWithoutResult) {
  Harness h;
  h.capture();
  h.now += 10s;
  // An event arrives instead of a tick.
  h.text(R"({"method":"Target.targetInfoChanged","params":{}})");
  EXPECT_EQ(describe(h.last_result), describe(error(kCaptureTimedOutKey)));
}

// A second on_capture during a capture only reports kCaptureInProgressKey; no new getTargets is
// sent, and the running capture ends normally.
TEST(DevToolsSession, SecondCaptureWhileOneRunsIsRefusedAndTheFirstGoesOn) {
  Harness h;
  h.to_layout();
  h.capture();
  EXPECT_EQ(describe(h.last_result), describe(error(kCaptureInProgressKey)));
  EXPECT_TRUE(h.session.capturing());
  EXPECT_TRUE(h.sent_since(0, "Target.getTargets").size() == 1u);
  h.text(layout(6, css_size("1000", "15000"), "S1"));
  h.text(answer(7, R"({"data":"iVBORw0KGgo="})", "S1"));
  EXPECT_EQ(describe(h.last_result), "Picture of 8 bytes");
}

// The timed-out capture used ids 1 to 3, so the new getTargets is 4. A late successful attach for
// id 2 is detached at once with id 5, sent without a top-level sessionId, while a late failure for
// id 3 adds no detach and no result. The new attach is therefore 6, the evaluation 7, the layout 8
// and the screenshot 9.
TEST(DevToolsSession, StaleAnswersOfAnEarlierCapture) {
  Harness h;
  h.capture();
  h.text(kTargets);  // attaches 2 and 3 asked
  h.now += 10s;
  h.tick();
  ASSERT_EQ(describe(h.last_result), describe(error(kCaptureTimedOutKey)));

  h.capture();  // id 4
  const std::size_t before = h.sent.size();
  // A late attach of the first capture is let go at once; a late failure is not counted.
  h.text(answer(2, R"({"sessionId":"OLD"})"));
  h.text(error_answer(3, "gone"));
  auto detaches = h.sent_since(before, "Target.detachFromTarget");
  ASSERT_EQ(detaches.size(), 1u);
  EXPECT_EQ(detaches[0]["params"]["sessionId"], "OLD");
  EXPECT_FALSE(detaches[0].contains("sessionId"));
  EXPECT_FALSE(h.last_result.has_value());

  // The current capture is unaffected.
  h.text(R"({"id":4,"result":{"targetInfos":[{"targetId":"A","type":"page"}]}})");
  // The detach took id 5.
  h.text(answer(6, R"({"sessionId":"NEW"})"));
  h.text(evaluation(7, R"({"v":"visible","f":true,"d":1})", "NEW"));
  auto layouts = h.sent_since(before, "Page.getLayoutMetrics");
  ASSERT_EQ(layouts.size(), 1u);
  EXPECT_EQ(layouts[0]["sessionId"], "NEW");
  // Only the current session is detached at the end.
  h.text(layout(8, css_size("100", "100"), "NEW"));
  h.text(answer(9, R"({"data":"iVBORw0KGgo="})", "NEW"));
  EXPECT_EQ(describe(h.last_result), "Picture of 8 bytes");
  auto end_detaches = h.sent_since(before, "Target.detachFromTarget");
  ASSERT_EQ(end_detaches.size(), 2u);
  EXPECT_EQ(end_detaches[1]["params"]["sessionId"], "NEW");
}

// After a timeout, answers carrying the old layout and evaluation ids are dropped: nothing is
// sent, and the new capture keeps waiting for its own targets.
TEST(DevToolsSession, LateAnswersOfAnEarlierCaptureAreIgnored) {
  Harness h;
  h.to_layout();  // layout asked as id 6
  h.now += 10s;
  h.tick();
  ASSERT_EQ(describe(h.last_result), describe(error(kCaptureTimedOutKey)));
  h.capture();
  const std::size_t before = h.sent.size();
  h.text(layout(6, css_size("1000", "1000"), "S1"));
  h.text(evaluation(5, R"({"v":"visible","f":true,"d":1})", "S2"));
  EXPECT_EQ(h.sent.size(), before);
  EXPECT_FALSE(h.last_result.has_value());
  EXPECT_TRUE(h.session.capturing());
}

// 100 000 nested brackets must not break parsing. The top-level array ends nothing, and a
// targetInfos made of nested lists holds no page, so the detail is empty.
TEST(DevToolsSession, DeeplyNestedAnswerIsIgnored) {
  Harness h;
  h.capture();
  h.text(std::string(100000, '[') + std::string(100000, ']'));
  h.text(R"({"id":1,"result":{"targetInfos":)" + std::string(100000, '[') + std::string(100000, ']') + "}}");
  // A list of lists holds no page.
  EXPECT_EQ(describe(h.last_result), describe(error(kNoPageTabKey)));
}

// on_oversized does nothing while idle. During a capture it ends the capture with the detail size
// and detaches both sessions, leaving the session ready for the next capture.
TEST(DevToolsSession, OversizedMessageFinishesARunningCapture) {
  Harness idle;
  idle.take(idle.session.on_oversized());
  EXPECT_FALSE(idle.last_result.has_value());

  Harness h;
  h.to_screenshot();
  h.take(h.session.on_oversized());
  EXPECT_EQ(describe(h.last_result), describe(error(kScreenshotNotReceivedKey, "size")));
  EXPECT_EQ(h.sent_since(0, "Target.detachFromTarget").size(), 2u);
  // The next capture works.
  h.capture();
  EXPECT_TRUE(h.session.capturing());
}

// on_loop_end ends a running capture with kBrowserNotConnectedKey and, unlike the other failures,
// sends no detach commands.
TEST(DevToolsSession, LoopEndFinishesARunningCapture) {
  Harness idle;
  idle.take(idle.session.on_loop_end());
  EXPECT_FALSE(idle.last_result.has_value());

  Harness h;
  h.to_layout();
  auto out = h.take(h.session.on_loop_end());
  EXPECT_EQ(describe(h.last_result), describe(error(kBrowserNotConnectedKey)));
  EXPECT_TRUE(out.commands.empty()) << "nothing can be sent any more";
  EXPECT_FALSE(h.session.capturing());
}

// Large answers have their long strings cut out before parsing. With the
// limits at their lowest every string of every answer is cut, and the
// session must still send the same commands and give the same result as
// when it parses each answer whole.
TEST(DevToolsSession, CuttingLongStringsChangesNoCommandOrResult) {
  struct Case {
    const char* name;
    std::string screenshot;
    std::string expected;
  };
  const std::string data_as_name = answer(7, R"({"iVBORw0KGgo=":"data"})", "S1");
  const std::string result_a_string = answer(7, R"("iVBORw0KGgo=")", "S1");
  const std::vector<Case> cases = {
      {"plain data", answer(7, R"({"data":")" + kPngBase64 + R"("})", "S1"), "Picture of 8 bytes"},
      {"data with escapes", answer(7, R"({"data":"\/\/\/\/"})", "S1"), "Picture of 3 bytes"},
      // A string the browser sent that looks like a placeholder names no cut.
      {"a placeholder spelt by the answer", answer(7, R"({"data":"\u00000","x":")" + kPngBase64 + R"("})", "S1"),
       describe(error(kScreenshotNotReceivedKey, "base64"))},
      {"raw control character in data", answer(7, "{\"data\":\"iVBORw0K\x01Ggo=\"}", "S1"),
       describe(error(kBrowserResponseFailedKey, "JSON"))},
      {"stray byte in data", answer(7, "{\"data\":\"iVBORw0K\xFFGgo=\"}", "S1"),
       describe(error(kBrowserResponseFailedKey, "JSON"))},
      {"text after the answer", answer(7, R"({"data":")" + kPngBase64 + R"("})", "S1") + "]",
       describe(error(kBrowserResponseFailedKey, "JSON"))},
      {"data only as a member name", data_as_name, describe(error(kScreenshotNotReceivedKey, data_as_name))},
      {"result a string", result_a_string, describe(error(kScreenshotNotReceivedKey, result_a_string))},
      {"data twice, the last counts", answer(7, R"({"data":"AAAA","data":")" + kPngBase64 + R"("})", "S1"),
       "Picture of 8 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness whole;
    Harness cut;
    // CutLimits{0, 1} is the lowest setting, at which every string is cut before parsing; both
    // harnesses then receive the same texts.
    cut.session.set_cut_limits(CutLimits{0, 1});
    whole.to_screenshot();
    cut.to_screenshot();
    whole.text(c.screenshot);
    cut.text(c.screenshot);
    EXPECT_EQ(describe(cut.last_result), c.expected);
    EXPECT_EQ(cut.last_result, whole.last_result);
    // Targets, attaches and evaluations answered with every string cut read
    // the same ids and states as when parsed whole.
    EXPECT_EQ(cut.sent, whole.sent);
  }
}


// A real screenshot answer is megabytes; at the default limits its data is
// read from the text itself.
TEST(DevToolsSession, LargeScreenshotAnswers) {
  // 3 000 001 bytes is not a multiple of three, so the encoding ends in padding. A fixed linear
  // congruential state gives the same bytes on every run, each taken from the state's top byte.
  std::vector<std::uint8_t> png(3'000'001);
  std::uint32_t state = 12345;
  for (auto& byte : png) {
    state = state * 1664525u + 1013904223u;
    byte = static_cast<std::uint8_t>(state >> 24);
  }
  const std::string data = test::encode_base64(png);
  const auto with_data = [](const std::string& value) { return answer(7, R"({"data":")" + value + R"("})", "S1"); };
  std::string stray = data;
  // The middle of the data is changed once to a URL-safe letter, which fails base64, and once to a
  // raw line break, which JSON forbids inside a string.
  stray[data.size() / 2] = '-';
  std::string control = data;
  control[data.size() / 2] = '\n';

  Harness h;
  h.to_screenshot();
  h.text(with_data(data));
  ASSERT_EQ(describe(h.last_result), "Picture of 3000001 bytes");
  // EXPECT_TRUE on == keeps a failure from printing three megabytes.
  EXPECT_TRUE(std::get<web_result::Picture>(*h.last_result).png == png);

  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"a URL-safe letter", with_data(stray), describe(error(kScreenshotNotReceivedKey, "base64"))},
      {"a raw line break", with_data(control), describe(error(kBrowserResponseFailedKey, "JSON"))},
      {"a missing closing brace", with_data(data).substr(0, with_data(data).size() - 1),
       describe(error(kBrowserResponseFailedKey, "JSON"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness broken;
    broken.to_screenshot();
    broken.text(c.text);
    EXPECT_EQ(describe(broken.last_result), c.expected);
  }
}

}  // namespace
}  // namespace zm
