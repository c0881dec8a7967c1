/*
 * Unit tests for the capture flow's platform-free rules. They check each mode and output pair
 * against a letter matrix, and what a capture press decides in every mix of recording, busy and
 * browser session. They also cover colour text formats, the picked-colour list, the colour timer,
 * settling refused outputs, and the web mode's request, result, mode-change and draining rules.
 * Plain AppState values are used where a function takes the state itself, and make_state handles
 * where code borrows, so the tests also check that the state is given back. attach_session builds
 * a WebSession from two channels whose far ends the test keeps.
 */
#include "screen/capture_flow.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "i18n/language.hpp"
#include "prefs/tests/fake_pref_store.hpp"

namespace zm {

// Lets gtest print a CaptureStep by name in failure messages; a value outside the enum prints "?".
const char* step_name(CaptureStep step) {
  switch (step) {
    case CaptureStep::Refused: return "Refused";
    case CaptureStep::StopRecording: return "StopRecording";
    case CaptureStep::StartRecording: return "StartRecording";
    case CaptureStep::Busy: return "Busy";
    case CaptureStep::BrowserNotConnected: return "BrowserNotConnected";
    case CaptureStep::WebRequest: return "WebRequest";
    case CaptureStep::StillCapture: return "StillCapture";
    case CaptureStep::Drag: return "Drag";
    case CaptureStep::ColorPick: return "ColorPick";
  }
  return "?";
}

// gtest finds PrintTo by argument-dependent lookup in namespace zm. Failed comparisons of
// decisions then show the step and, for a still capture, the target kind as a number.
void PrintTo(const CaptureDecision& d, std::ostream* os) {
  *os << step_name(d.step);
  if (d.step == CaptureStep::StillCapture) *os << " of target " << static_cast<int>(d.target);
}

namespace {

// These are listed in the stored order, so row a of kMatrix belongs to kAreas[a].
constexpr AreaKind kAreas[] = {AreaKind::FullScreen,    AreaKind::Region,     AreaKind::Drag,
                               AreaKind::ActiveWindow,  AreaKind::WindowControl, AreaKind::WebBrowser,
                               AreaKind::ColorPicker};
// Each matrix row has one letter per output, and the loops cast 0 to 12 to SaveTo.
constexpr int kOutputs = 13;

// The pairs, one row per mode in the stored order, one letter per output in
// the stored order (PNG JPG GIF BMP WebP MP4 TXT Clipboard Upload Printer
// Floating GIF-video WebP-video): R records, S a still picture, X refused.
constexpr const char* kMatrix[] = {
    "SSSSSRSSSSSXX",  // FullScreen: video yes, animations no
    "SSSSSRSSSSSRR",  // Region: every recording
    "SSSSSXSSSSSXX",  // Drag
    "SSSSSXSSSSSXX",  // ActiveWindow
    "SSSSSXSSSSSXX",  // WindowControl
    "SSSSSXSSSSXXX",  // WebBrowser: nothing floats, nothing records
    "SSSSSRSSSSSRR",  // ColorPicker: the recording outputs record, the rest pick
};

// Any letter other than R or S counts as refused.
Capability from_letter(char c) {
  return c == 'R' ? Capability::Records : c == 'S' ? Capability::Still : Capability::Refused;
}

std::string pair_name(AreaKind area, int output) {
  return "area " + std::to_string(static_cast<int>(area)) + ", output " + std::to_string(output);
}

// All 7 × 13 = 91 pairs are checked, and each failure names its pair by number.
TEST(CapabilityTest, EveryPairAgreesWithTheMatrix) {
  for (std::size_t a = 0; a < std::size(kAreas); ++a) {
    for (int o = 0; o < kOutputs; ++o) {
      EXPECT_EQ(capability(kAreas[a], static_cast<SaveTo>(o)), from_letter(kMatrix[a][o])) << pair_name(kAreas[a], o);
    }
  }
}

TEST(CapabilityTest, TheNamedPairs) {
  EXPECT_EQ(capability(AreaKind::Drag, SaveTo::Mp4), Capability::Refused);
  EXPECT_EQ(capability(AreaKind::Region, SaveTo::GifVideo), Capability::Records);
  EXPECT_EQ(capability(AreaKind::ColorPicker, SaveTo::Mp4), Capability::Records);
  EXPECT_EQ(capability(AreaKind::ColorPicker, SaveTo::Floating), Capability::Still);
  EXPECT_EQ(capability(AreaKind::WebBrowser, SaveTo::Floating), Capability::Refused);
  EXPECT_EQ(capability(AreaKind::WindowControl, SaveTo::Mp4), Capability::Refused);
}

// ---------------------------------------------------------------- the capture action

struct Situation {
  bool recording = false;
  bool busy = false;
  bool web_session = false;
};

// Sets only the fields decide_capture looks at. recording and web_session are default values, so
// only whether they are present matters.
AppState state_in(AreaKind area, SaveTo output, Situation s) {
  AppState state;
  state.language = "en";
  state.prefs.area = area;
  state.prefs.saveto = output;
  if (s.recording) state.recording.emplace();
  state.capture_busy = s.busy;
  if (s.web_session) state.web_session.emplace();
  return state;
}

// What a still pair does, mode by mode, when nothing is under way.
CaptureDecision still_step(AreaKind area, bool web_session) {
  using K = CaptureTarget::Kind;
  // Drag and ColorPicker decide a step without a target. The WebBrowser step depends only on
  // whether a session exists.
  switch (area) {
    case AreaKind::FullScreen: return {CaptureStep::StillCapture, K::MonitorUnderPointer};
    case AreaKind::Region: return {CaptureStep::StillCapture, K::Explicit};
    case AreaKind::Drag: return {CaptureStep::Drag};
    case AreaKind::ActiveWindow: return {CaptureStep::StillCapture, K::ForegroundWindow};
    case AreaKind::WindowControl: return {CaptureStep::StillCapture, K::WindowUnderPointer};
    case AreaKind::WebBrowser: return {web_session ? CaptureStep::WebRequest : CaptureStep::BrowserNotConnected};
    case AreaKind::ColorPicker: return {CaptureStep::ColorPick};
  }
  // Reached only for a value outside the enum.
  return {};
}

// Every mode, output, recording state, busy state and browser session.
TEST(DecideCaptureTest, EveryState) {
  // The count proves that the loops covered 7 modes × 13 outputs × 8 flag combinations, 728 states
  // in all.
  int states = 0;
  for (std::size_t a = 0; a < std::size(kAreas); ++a) {
    for (int o = 0; o < kOutputs; ++o) {
      for (const bool recording : {false, true}) {
        for (const bool busy : {false, true}) {
          for (const bool web : {false, true}) {
            const AreaKind area = kAreas[a];
            CaptureDecision want;
            // A refused pair is refused whatever is under way. A recording pair stops while
            // recording, else it is busy or starts. A still pair is busy or takes its mode's step,
            // whatever the recording flag says.
            switch (kMatrix[a][o]) {
              case 'X':
                want = {CaptureStep::Refused};
                break;
              case 'R':
                want = {recording ? CaptureStep::StopRecording
                                  : busy ? CaptureStep::Busy : CaptureStep::StartRecording};
                break;
              default:
                want = busy ? CaptureDecision{CaptureStep::Busy} : still_step(area, web);
            }
            const AppState state = state_in(area, static_cast<SaveTo>(o), {recording, busy, web});
            EXPECT_EQ(decide_capture(state), want)
                << pair_name(area, o) << (recording ? ", recording" : "") << (busy ? ", busy" : "")
                << (web ? ", browser session" : "");
            ++states;
          }
        }
      }
    }
  }
  EXPECT_EQ(states, 7 * 13 * 8);
}

// The cases worth reading one by one.
TEST(DecideCaptureTest, NamedSituations) {
  using K = CaptureTarget::Kind;
  struct Case {
    const char* what;
    AreaKind area;
    SaveTo output;
    Situation situation;
    CaptureDecision want;
  };
  // Situation lists recording, busy and web_session in that order, so {false, true, false} means
  // busy only.
  const Case cases[] = {
      {"drag to MP4 is refused", AreaKind::Drag, SaveTo::Mp4, {}, {CaptureStep::Refused}},
      {"refused even while busy", AreaKind::Drag, SaveTo::Mp4, {false, true, false}, {CaptureStep::Refused}},
      {"a region records an animation", AreaKind::Region, SaveTo::GifVideo, {}, {CaptureStep::StartRecording}},
      {"the second press stops it", AreaKind::Region, SaveTo::GifVideo, {true, true, false},
       {CaptureStep::StopRecording}},
      {"the colour picker records the monitor with MP4", AreaKind::ColorPicker, SaveTo::Mp4, {},
       {CaptureStep::StartRecording}},
      {"no recording starts while an upload runs", AreaKind::FullScreen, SaveTo::Mp4, {false, true, false},
       {CaptureStep::Busy}},
      {"a second press during a clipboard capture", AreaKind::FullScreen, SaveTo::Clipboard, {false, true, false},
       {CaptureStep::Busy}},
      {"full screen to PNG", AreaKind::FullScreen, SaveTo::Png, {}, {CaptureStep::StillCapture, K::MonitorUnderPointer}},
      {"a region to the printer", AreaKind::Region, SaveTo::Printer, {}, {CaptureStep::StillCapture, K::Explicit}},
      {"the active window floats", AreaKind::ActiveWindow, SaveTo::Floating, {},
       {CaptureStep::StillCapture, K::ForegroundWindow}},
      {"the window under the pointer to TXT", AreaKind::WindowControl, SaveTo::Txt, {},
       {CaptureStep::StillCapture, K::WindowUnderPointer}},
      {"drag to JPG", AreaKind::Drag, SaveTo::Jpg, {}, {CaptureStep::Drag}},
      {"a colour, whatever the still output", AreaKind::ColorPicker, SaveTo::Upload, {}, {CaptureStep::ColorPick}},
      {"web page without a browser", AreaKind::WebBrowser, SaveTo::Png, {}, {CaptureStep::BrowserNotConnected}},
      {"web page with a browser", AreaKind::WebBrowser, SaveTo::Png, {false, false, true}, {CaptureStep::WebRequest}},
      {"web page while its answer is awaited", AreaKind::WebBrowser, SaveTo::Png, {false, true, true},
       {CaptureStep::Busy}},
  };
  for (const Case& c : cases) EXPECT_EQ(decide_capture(state_in(c.area, c.output, c.situation)), c.want) << c.what;
}

TEST(BeginCaptureTest, OnlyAStillCaptureMarksTheStateBusyAndTakesTheSnapshot) {
  struct Case {
    AreaKind area;
    SaveTo output;
    Situation situation;
    bool still;
  };
  // Drag and ColorPicker with PNG are still pairs, so they too mark the flow busy and carry a
  // request. The refused, recording, busy and browser cases do neither.
  const Case cases[] = {
      {AreaKind::FullScreen, SaveTo::Jpg, {}, true},     {AreaKind::Drag, SaveTo::Png, {}, true},
      {AreaKind::ColorPicker, SaveTo::Png, {}, true},    {AreaKind::Drag, SaveTo::Mp4, {}, false},
      {AreaKind::Region, SaveTo::Mp4, {}, false},        {AreaKind::FullScreen, SaveTo::Png, {false, true, false}, false},
      {AreaKind::WebBrowser, SaveTo::Png, {false, false, true}, false},
      {AreaKind::WebBrowser, SaveTo::Png, {}, false},
  };
  for (const Case& c : cases) {
    AppState state = state_in(c.area, c.output, c.situation);
    // The folder and JPEG quality are set so the request can be checked for carrying them
    // unchanged.
    state.prefs.path = "C:\\shots";
    state.prefs.jpeg_quality = 3;
    const bool busy_before = state.capture_busy;
    const CapturePlan plan = begin_capture(state);
    // begin_capture changes the state, so the expected decision is computed from a fresh copy of
    // the starting state.
    EXPECT_EQ(plan.decision, decide_capture(state_in(c.area, c.output, c.situation)));
    const std::string what = pair_name(c.area, static_cast<int>(c.output));
    if (c.still) {
      EXPECT_TRUE(state.capture_busy) << what;
      ASSERT_TRUE(plan.request) << what;
      EXPECT_EQ(plan.request->folder, "C:\\shots");
      EXPECT_EQ(plan.request->save_to, c.output);
      EXPECT_EQ(plan.request->jpeg_quality, 3u);
      EXPECT_EQ(plan.request->language, "en");
    } else {
      EXPECT_EQ(state.capture_busy, busy_before) << what;
      EXPECT_FALSE(plan.request) << what;
    }
  }
}

// ---------------------------------------------------------------- colours

TEST(ColorTextTest, EachFormat) {
  struct Case {
    const char* rrggbb;
    std::uint32_t model;
    const char* want;
  };
  // Model 1 is HEX, 2 is decimal R,G,B, 3 is HEX after '#', and 4 is TColor: "$00" then blue,
  // green and red, so 010203 becomes $00030201.
  const Case cases[] = {
      {"3D84DD", 1, "3D84DD"}, {"3D84DD", 2, "61,132,221"}, {"3D84DD", 3, "#3D84DD"}, {"3D84DD", 4, "$00DD843D"},
      {"000000", 2, "0,0,0"},  {"FFFFFF", 4, "$00FFFFFF"},  {"010203", 4, "$00030201"}, {"FF0000", 2, "255,0,0"},
      // Lower-case digits are read; the text is always written upper-case.
      {"3d84dd", 1, "3D84DD"}, {"3d84dd", 3, "#3D84DD"},
      // Any other model counts as HEX.
      {"3D84DD", 0, "3D84DD"}, {"3D84DD", 5, "3D84DD"},
      // Not a colour: handed back as it is.
      {"", 2, ""}, {"3D84D", 2, "3D84D"}, {"3D84DDX", 4, "3D84DDX"}, {"GGGGGG", 3, "GGGGGG"},
  };
  for (const Case& c : cases) EXPECT_EQ(color_text(c.rrggbb, c.model), c.want) << c.rrggbb << " model " << c.model;
}

TEST(ColorTextTest, ModelNames) {
  EXPECT_EQ(color_model_name(1), "HEX");
  EXPECT_EQ(color_model_name(2), "RGB");
  EXPECT_EQ(color_model_name(3), "Web");
  EXPECT_EQ(color_model_name(4), "TColor");
  EXPECT_EQ(color_model_name(9), "HEX");
}

// rrggbb_of reverses the byte order: 0x00DD843D has red 3D, green 84 and blue DD, giving "3D84DD".
TEST(ColorTextTest, ScreenPixelsAreWrittenRedGreenBlue) {
  EXPECT_EQ(rrggbb_of(0x00DD843D), "3D84DD");  // COLORREF: red in the lowest byte
  EXPECT_EQ(rrggbb_of(0x00000000), "000000");
  EXPECT_EQ(rrggbb_of(0x00FFFFFF), "FFFFFF");
  EXPECT_EQ(rrggbb_of(0x000000FF), "FF0000");
}

// The colour text the timer already holds wins. An empty text falls back to the pixel, and an
// invalid pixel with no text yields nothing.
TEST(PickedColorTest, TheTimersColourFirstThenThePixelAndNeverAnUnreadableScreen) {
  EXPECT_EQ(picked_color("112233", 0x00DD843D), "112233");
  EXPECT_EQ(picked_color("", 0x00DD843D), "3D84DD");
  EXPECT_EQ(picked_color("112233", kInvalidColorRef), "112233");
  // Read as a colour, CLR_INVALID would be white.
  EXPECT_EQ(picked_color("", kInvalidColorRef), std::nullopt);
}

TEST(PickedColorTest, TheNewestGoesFirstAndTheSelectionFollowsItsEntry) {
  struct Case {
    std::vector<std::string> before;
    std::optional<std::size_t> selected;
    std::optional<std::size_t> selected_after;
  };
  // The selection index moves up by one with the new first entry, so 0 becomes 1 and 1 becomes 2.
  // No selection stays none.
  const Case cases[] = {
      {{}, std::nullopt, std::nullopt},
      {{"AAAAAA", "BBBBBB"}, std::nullopt, std::nullopt},
      {{"AAAAAA", "BBBBBB"}, 0, 1},
      {{"AAAAAA", "BBBBBB"}, 1, 2},
  };
  for (const Case& c : cases) {
    AppState state;
    state.picked_colors = c.before;
    state.selected_color = c.selected;
    const std::optional<std::string> held =
        c.selected ? std::optional<std::string>(c.before[*c.selected]) : std::nullopt;
    add_picked_color(state, "3D84DD");
    ASSERT_EQ(state.picked_colors.size(), c.before.size() + 1);
    EXPECT_EQ(state.picked_colors.front(), "3D84DD");
    EXPECT_EQ(std::vector<std::string>(state.picked_colors.begin() + 1, state.picked_colors.end()), c.before);
    EXPECT_EQ(state.selected_color, c.selected_after);
    // The selected index must still name the same colour text it named before the insert.
    if (held) {
      EXPECT_EQ(state.picked_colors[*state.selected_color], *held);
    }
  }
}

// Only ColorPicker without a recording wants the timer; every other mode, and ColorPicker while
// recording, does not.
TEST(ColorTimerTest, RunsOnlyInTheColourPickerWithoutARecording) {
  for (const AreaKind area : kAreas) {
    for (const bool recording : {false, true}) {
      const AppState state = state_in(area, SaveTo::Png, {recording, false, false});
      EXPECT_EQ(color_timer_wanted(state), area == AreaKind::ColorPicker && !recording)
          << "area " << static_cast<int>(area) << (recording ? ", recording" : "");
    }
  }
}

// ---------------------------------------------------------------- modes

TEST(SettleSaveToTest, EveryRefusedPairBecomesPngAndNothingElseChanges) {
  for (std::size_t a = 0; a < std::size(kAreas); ++a) {
    for (int o = 0; o < kOutputs; ++o) {
      Prefs prefs;
      prefs.area = kAreas[a];
      prefs.saveto = static_cast<SaveTo>(o);
      // settle_saveto reports true exactly when the matrix refuses the pair. Only then does saveto
      // change, always to PNG, and the area is never touched.
      const bool refused = kMatrix[a][o] == 'X';
      EXPECT_EQ(settle_saveto(prefs), refused) << pair_name(kAreas[a], o);
      EXPECT_EQ(prefs.saveto, refused ? SaveTo::Png : static_cast<SaveTo>(o)) << pair_name(kAreas[a], o);
      EXPECT_EQ(prefs.area, kAreas[a]);
    }
  }
}

TEST(SettleSaveToTest, AtStartUpTheStoreHearsOnlyOfAChange) {
  using Op = test::FakePrefStore::Op;
  struct Case {
    AreaKind area;
    SaveTo stored;
    SaveTo want;
    bool written;
  };
  const Case cases[] = {
      {AreaKind::Drag, SaveTo::Mp4, SaveTo::Png, true},
      {AreaKind::WebBrowser, SaveTo::Floating, SaveTo::Png, true},
      {AreaKind::WindowControl, SaveTo::WebPVideo, SaveTo::Png, true},
      {AreaKind::Region, SaveTo::GifVideo, SaveTo::GifVideo, false},
      {AreaKind::FullScreen, SaveTo::Jpg, SaveTo::Jpg, false},
  };
  for (const Case& c : cases) {
    test::FakePrefStore store;
    // The store is filled before the call, so changes() lists only the writes
    // settle_saveto_at_startup makes.
    store.put_pref_dword("saveto", static_cast<std::uint32_t>(c.stored));
    AppState initial;
    initial.prefs.area = c.area;
    initial.prefs.saveto = c.stored;
    const StateHandle state = make_state(std::move(initial));
    settle_saveto_at_startup(state, store);
    if (const auto s = state->borrow()) {
      EXPECT_EQ((*s)->prefs.saveto, c.want);
    }
    if (c.written) {
      EXPECT_EQ(store.changes(), (std::vector<test::FakePrefStore::Call>{{Op::WriteDword, std::string(kPrefsKey),
                                                                          "saveto"}}));
      // PNG is stored as the dword 0.
      EXPECT_EQ(store.get(kPrefsKey, "saveto")->dword, 0u);
    } else {
      EXPECT_TRUE(store.changes().empty());
    }
    // The handle must not remain borrowed once settle_saveto_at_startup returns.
    EXPECT_FALSE(state->borrowed()) << "the state is given back";
  }
}

TEST(LeaveModeTest, TheBrowserGoesAndOnlyAWebCaptureStopsBeingBusy) {
  struct Case {
    bool web_busy;
    bool capture_busy;
    bool busy_after;
  };
  // An upload (busy without a web capture) keeps the flow busy.
  const Case cases[] = {{true, true, false}, {false, true, true}, {false, false, false}};
  for (const Case& c : cases) {
    AppState state;
    state.web_session.emplace();
    state.web_busy = c.web_busy;
    state.capture_busy = c.capture_busy;
    leave_mode(state);
    EXPECT_FALSE(state.web_session);
    EXPECT_FALSE(state.web_busy);
    EXPECT_EQ(state.capture_busy, c.busy_after);
  }
}

TEST(MessagesTest, NoBrowserIsTwoLinesApart) {
  EXPECT_EQ(web_unavailable_message("en"),
            "Web page capture is not available.\n\nMicrosoft Edge or Google Chrome is not installed.");
  EXPECT_EQ(std::string(tr(kNotCapableKey, "en")), "Non capable capture region.");
  EXPECT_EQ(std::string(tr(kBrowserNotConnectedKey, "en")), "The browser is not connected.");
}

// ---------------------------------------------------------------- the web mode

// A session in the state whose other ends the test holds: what the flow asks
// of the browser, and the results the browser hands back.
struct BrowserEnds {
  Receiver<SessionMessage> requests;
  Sender<WebResult> results;
};

// Returns the ends the session does not keep: the receiver of its requests and the sender of its
// results. connected records whether the browser endpoint has been reached.
BrowserEnds attach_session(AppState& state, bool connected) {
  auto [request_sender, request_receiver] = make_channel<SessionMessage>();
  auto [result_sender, result_receiver] = make_channel<WebResult>();
  WebSession session;
  session.requests = std::move(request_sender);
  session.results = std::move(result_receiver);
  session.connected->store(connected);
  state.web_session.emplace(std::move(session));
  return {std::move(request_receiver), std::move(result_sender)};
}

std::vector<std::string> request_names(Receiver<SessionMessage>& requests) {
  std::vector<std::string> names;
  // try_recv does not block, so this collects exactly the requests already sent, then stops.
  while (auto m = requests.try_recv()) {
    names.push_back(std::holds_alternative<session_message::Capture>(*m)    ? "Capture"
                    : std::holds_alternative<session_message::Shutdown>(*m) ? "Shutdown"
                                                                             : "other");
  }
  return names;
}

TEST(WebCaptureRequestTest, OnlyAConnectedBrowserIsAskedAndThenTheFlowIsBusy) {
  struct Case {
    const char* name;
    bool session;
    bool connected;
    SoundTiming sound;
    bool asked;
    bool play_sound;
  };
  // Only a connected session is asked. The click plays before sending only for
  // SoundTiming::Before; After is left to the output's delivery.
  const Case cases[] = {
      {"no session", false, false, SoundTiming::Before, false, false},
      {"launched, endpoint not there yet", true, false, SoundTiming::Before, false, false},
      {"connected, the click before", true, true, SoundTiming::Before, true, true},
      {"connected, the click after (deliver_output's)", true, true, SoundTiming::After, true, false},
      {"connected, no click", true, true, SoundTiming::None, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppState state;
    state.language = "en";
    state.prefs.area = AreaKind::WebBrowser;
    state.prefs.sound = c.sound;
    std::optional<BrowserEnds> browser;
    if (c.session) browser = attach_session(state, c.connected);

    WebCaptureRequest request = begin_web_capture(state);
    EXPECT_EQ(request.sender.has_value(), c.asked);
    EXPECT_EQ(request.play_sound, c.play_sound);
    EXPECT_EQ(request.language, "en");
    // Asking sets both capture_busy and web_busy; not asking leaves both false.
    EXPECT_EQ(state.capture_busy, c.asked);
    EXPECT_EQ(state.web_busy, c.asked);
    if (request.sender) request.sender->send(session_message::Capture{});
    if (browser) {
      EXPECT_EQ(request_names(browser->requests),
                c.asked ? std::vector<std::string>{"Capture"} : std::vector<std::string>{});
    }
  }
}

TEST(WebCaptureRequestTest, ACaptureThatCouldNotBeSentIsNotPending) {
  AppState state;
  BrowserEnds browser = attach_session(state, true);
  WebCaptureRequest request = begin_web_capture(state);
  ASSERT_TRUE(request.sender);
  // Replacing the receiver destroys the old one, so the next send fails as it would after the
  // session's thread has ended.
  browser.requests = Receiver<SessionMessage>();  // the session's thread has stopped reading
  EXPECT_FALSE(request.sender->send(session_message::Capture{}));
  // This clears both busy flags, so the flow does not wait for an answer that cannot come.
  web_capture_not_sent(state);
  EXPECT_FALSE(state.capture_busy);
  EXPECT_FALSE(state.web_busy);
}

TEST(WebResultTest, EachResultChangesTheStateAndLeavesTheRestForLater) {
  using Step = WebResultPlan::Step;
  struct Case {
    const char* name;
    AreaKind area;
    bool web_busy;
    bool capture_busy;
    WebResult result;
    Step step;
    bool web_busy_after;
    bool capture_busy_after;  // before the picture's delivery finishes it
    bool session_after;
    std::optional<AreaKind> return_to;
    std::string message;
  };
  // A picture clears web_busy but keeps capture_busy until finish_web_picture. An error message is
  // the translated key, a blank line and the detail, or the key alone when the detail is empty.
  // BrowserClosed hands the session out and returns to mode_before_web only while the web mode is
  // still chosen.
  const Case cases[] = {
      {"picture of a pending capture", AreaKind::WebBrowser, true, true, web_result::Picture{{1, 2, 3}},
       Step::Deliver, false, true, true, std::nullopt, ""},
      {"error of a pending capture", AreaKind::WebBrowser, true, true,
       web_result::Error{"페이지가 너무 커서 캡쳐할 수 없습니다.", "1250x18750"}, Step::ShowError, false, false, true,
       std::nullopt, "The page is too large to capture.\n\n1250x18750"},
      {"error without a detail", AreaKind::WebBrowser, true, true,
       web_result::Error{"브라우저가 연결되어 있지 않습니다.", ""}, Step::ShowError, false, false, true, std::nullopt,
       "The browser is not connected."},
      // An upload keeps the flow busy; the launch's failure is not a capture's.
      {"error while an upload runs", AreaKind::WebBrowser, false, true,
       web_result::Error{"브라우저 실행에 실패하였습니다.", "msedge.exe: launch code=2"}, Step::ShowError, false, true,
       true, std::nullopt, "Failed to launch the browser.\n\nmsedge.exe: launch code=2"},
      {"browser closed in the web mode", AreaKind::WebBrowser, false, false, web_result::BrowserClosed{},
       Step::SessionEnded, false, false, false, AreaKind::Region, ""},
      {"browser closed with a capture it never took", AreaKind::WebBrowser, true, true, web_result::BrowserClosed{},
       Step::SessionEnded, false, false, false, AreaKind::Region, ""},
      {"browser closed after the mode changed", AreaKind::Drag, false, false, web_result::BrowserClosed{},
       Step::SessionEnded, false, false, false, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppState state;
    state.language = "en";
    state.prefs.area = c.area;
    state.prefs.saveto = SaveTo::Jpg;
    // Region is the mode a closed browser should send the flow back to.
    state.mode_before_web = AreaKind::Region;
    state.web_busy = c.web_busy;
    state.capture_busy = c.capture_busy;
    BrowserEnds browser = attach_session(state, true);

    WebResultPlan plan = take_web_result(state, c.result);
    EXPECT_EQ(plan.step, c.step);
    EXPECT_EQ(state.web_busy, c.web_busy_after);
    EXPECT_EQ(state.capture_busy, c.capture_busy_after);
    EXPECT_EQ(state.web_session.has_value(), c.session_after);
    EXPECT_EQ(plan.ended.has_value(), !c.session_after) << "the ended session is handed out, not dropped";
    EXPECT_EQ(plan.return_to, c.return_to);
    EXPECT_EQ(plan.message, c.message);
    EXPECT_EQ(plan.language, "en");
    EXPECT_EQ(state.prefs.area, c.area) << "the mode is the caller's to change";
    if (c.step == Step::Deliver) {
      EXPECT_EQ(plan.png, (std::vector<std::uint8_t>{1, 2, 3}));
      ASSERT_TRUE(plan.request);
      EXPECT_EQ(plan.request->save_to, SaveTo::Jpg);
      EXPECT_EQ(plan.request->area, AreaKind::WebBrowser);
      // finish_web_picture(false) frees the flow. With true, for an upload still running,
      // capture_busy is set again.
      finish_web_picture(state, false);
      EXPECT_FALSE(state.capture_busy);
      finish_web_picture(state, true);
      EXPECT_TRUE(state.capture_busy) << "an upload goes on in the background";
    } else {
      EXPECT_FALSE(plan.request);
    }
  }
}

TEST(ChangeModeTest, TheModeBeforeTheWebModeIsRememberedAndARefusedOutputBecomesPng) {
  struct Case {
    const char* name;
    AreaKind from;
    SaveTo output;
    AreaKind to;
    AreaKind before_web;  // as it was
    AreaKind before_web_after;
    SaveTo output_after;
  };
  // Entering the web mode remembers the mode left behind, while going from web to web or leaving
  // it keeps what was remembered. A pair refused in the new mode, such as Floating or MP4 in the
  // web mode, becomes PNG.
  const Case cases[] = {
      {"into the web mode", AreaKind::Region, SaveTo::Png, AreaKind::WebBrowser, AreaKind::FullScreen,
       AreaKind::Region, SaveTo::Png},
      {"web to web keeps what was remembered", AreaKind::WebBrowser, SaveTo::Png, AreaKind::WebBrowser,
       AreaKind::Drag, AreaKind::Drag, SaveTo::Png},
      {"back from the web mode", AreaKind::WebBrowser, SaveTo::Clipboard, AreaKind::FullScreen, AreaKind::FullScreen,
       AreaKind::FullScreen, SaveTo::Clipboard},
      {"nothing floats out of a browser", AreaKind::FullScreen, SaveTo::Floating, AreaKind::WebBrowser,
       AreaKind::FullScreen, AreaKind::FullScreen, SaveTo::Png},
      {"video stops at the browser", AreaKind::Region, SaveTo::Mp4, AreaKind::WebBrowser, AreaKind::FullScreen,
       AreaKind::Region, SaveTo::Png},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppState state;
    state.prefs.area = c.from;
    state.prefs.saveto = c.output;
    state.mode_before_web = c.before_web;
    const ModeChange change = change_mode(state, c.to);
    EXPECT_EQ(state.prefs.area, c.to);
    EXPECT_EQ(state.mode_before_web, c.before_web_after);
    EXPECT_EQ(state.prefs.saveto, c.output_after);
    // saveto_became_png must be true exactly when the output changed.
    EXPECT_EQ(change.saveto_became_png, c.output != c.output_after);
  }
}

// Pictures are named by their byte count, so the png {9} prints as "Picture 1".
std::string result_name(const WebResult& r) {
  if (const auto* p = std::get_if<web_result::Picture>(&r)) return "Picture " + std::to_string(p->png.size());
  if (const auto* e = std::get_if<web_result::Error>(&r)) return "Error " + e->detail;
  return "BrowserClosed";
}

TEST(DrainWebResultsTest, ResultsComeInOrderWithTheStateFreeUntilTheBrowserHasClosed) {
  const StateHandle state = make_state();
  std::optional<BrowserEnds> browser;
  if (const auto s = state->borrow()) browser = attach_session(**s, true);
  browser->results.send(web_result::Picture{{1}});
  browser->results.send(web_result::Error{"k", "first"});
  browser->results.send(web_result::Picture{{1, 2}});
  browser->results.send(web_result::BrowserClosed{});
  // This is sent after BrowserClosed, so the drain must never deliver it.
  browser->results.send(web_result::Error{"k", "after the end"});

  std::vector<std::string> seen;
  // The handler receives results one at a time, with the state released each time.
  drain_web_results(state, [&](const StateHandle& h, WebResult r) {
    EXPECT_FALSE(h->borrowed()) << "a handler may show a box";
    seen.push_back(result_name(r));
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"Picture 1", "Error first", "Picture 2", "BrowserClosed"}));
  EXPECT_FALSE(state->borrowed());
}

// A wake-up that arrives while a handler shows its box starts a second drain
// inside the box's loop: it must not overtake the first, which finds the new
// result when the box is closed.
TEST(DrainWebResultsTest, AResultThatArrivesDuringABoxIsHandledAfterItInOrder) {
  const StateHandle state = make_state();
  std::optional<BrowserEnds> browser;
  if (const auto s = state->borrow()) browser = attach_session(**s, true);
  browser->results.send(web_result::Error{"k", "box"});

  std::vector<std::string> seen;
  // A std::function lets the handler pass itself to the nested drain.
  std::function<void(const StateHandle&, WebResult)> handle = [&](const StateHandle& h, WebResult r) {
    seen.push_back(result_name(r));
    if (seen.size() == 1) {
      // Inside the box: the session hands over two more, and the wake-up comes.
      browser->results.send(web_result::Picture{{9}});
      browser->results.send(web_result::BrowserClosed{});
      // This inner drain is the wake-up served inside the box's message loop. It must return
      // without handling anything while the outer drain is still running.
      drain_web_results(h, handle);
      seen.push_back("box closed");
    }
  };
  drain_web_results(state, handle);
  // The png {9} has one byte, hence "Picture 1". Both new results follow "box closed" because the
  // outer drain takes them.
  EXPECT_EQ(seen, (std::vector<std::string>{"Error box", "box closed", "Picture 1", "BrowserClosed"}));

  // Nothing is left holding the drain: the next wake-up is served.
  if (const auto s = state->borrow()) browser = attach_session(**s, true);
  browser->results.send(web_result::Picture{{1, 2, 3}});
  seen.clear();
  drain_web_results(state, [&](const StateHandle&, WebResult r) { seen.push_back(result_name(r)); });
  EXPECT_EQ(seen, (std::vector<std::string>{"Picture 3"}));
}

TEST(DrainWebResultsTest, StopsWhenAHandlerEndsTheSession) {
  const StateHandle state = make_state();
  std::optional<BrowserEnds> browser;
  if (const auto s = state->borrow()) browser = attach_session(**s, true);
  browser->results.send(web_result::Error{"k", "one"});
  browser->results.send(web_result::Error{"k", "two"});
  std::vector<std::string> seen;
  drain_web_results(state, [&](const StateHandle& h, WebResult r) {
    seen.push_back(result_name(r));
    // The user chose another mode while the box was open.
    std::optional<WebSession> ending;
    // leave_mode takes the session out, so the drain finds none and stops after the first error.
    // ending is destroyed when the handler returns, with the state free.
    if (const auto s = h->borrow()) ending = leave_mode(**s);
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"Error one"}));
}

TEST(LeaveModeTest, TheSessionIsHandedOutToBeDroppedWithTheStateFree) {
  AppState state;
  BrowserEnds browser = attach_session(state, true);
  std::optional<WebSession> ending = leave_mode(state);
  EXPECT_FALSE(state.web_session);
  ASSERT_TRUE(ending);
  // Handing the session out sends nothing. The Shutdown request goes out only when the handed-out
  // session is destroyed.
  EXPECT_TRUE(request_names(browser.requests).empty()) << "not ended yet";
  ending.reset();
  EXPECT_EQ(request_names(browser.requests), std::vector<std::string>{"Shutdown"});
}

}  // namespace
}  // namespace zm
