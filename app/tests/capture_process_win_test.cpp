// Captures through Zelmora.exe as a real process under Wine: the preferences
// seeded in the registry, the instance started with /start, a capture asked
// for the way other programs and the user ask (the "capture" command, the
// hotkey's message, the Print Screen key), and what lands in the save folder,
// on the clipboard or in a message box compared with the screen as the test
// read it just before.
#include <windows.h>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <webp/decode.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "grab/gdi_win.hpp"
#include "grab/screen_win.hpp"
#include "grab/tests/pattern_window_win.hpp"
#include "output/clipboard.hpp"
#include "overlay/drag.hpp"
#include "output/tests/test_support_win.hpp"
#include "process_support_win.hpp"
#include "sys/tree_delete_win.hpp"
#include "win_test_support.hpp"

namespace zm::process_test {
namespace {

using test::PatternWindow;

constexpr wchar_t kCaptureCommand[] = L"{\"command\":\"capture\"}";
constexpr Point kPatternAt{90, 95};  // the pattern covers 90..330 x 95..255
constexpr COLORREF kPickColour = RGB(0x3D, 0x84, 0xDD);
constexpr Rect kPickWindow{700, 420, 820, 500};
constexpr Rect kChosen{100, 100, 300, 250};

// ---------------------------------------------------------------- pictures

struct Picture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> bgrx;
};

::testing::AssertionResult same_picture(const Picture& got, const Image& want) {
  if (got.width != want.width || got.height != want.height) {
    return ::testing::AssertionFailure() << "picture " << got.width << "x" << got.height << ", screen " << want.width
                                         << "x" << want.height;
  }
  const std::vector<std::uint8_t>& bgrx = got.bgrx;
  for (std::size_t i = 0; i + 3 < bgrx.size(); i += 4) {
    if (bgrx[i] != want.pixels[i] || bgrx[i + 1] != want.pixels[i + 1] || bgrx[i + 2] != want.pixels[i + 2]) {
      const std::size_t px = i / 4;
      return ::testing::AssertionFailure() << "first difference at (" << px % got.width << "," << px / got.width
                                           << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

// A WebP file read back with the library; WIC under Wine has no WebP decoder.
std::optional<Picture> decode_webp(const Bytes& file) {
  Picture p;
  int w = 0;
  int h = 0;
  std::uint8_t* data = WebPDecodeBGRA(file.data(), file.size(), &w, &h);
  if (!data) return std::nullopt;
  p.width = static_cast<std::uint32_t>(w);
  p.height = static_cast<std::uint32_t>(h);
  p.bgrx.assign(data, data + static_cast<std::size_t>(w) * h * 4);
  WebPFree(data);
  return p;
}

std::optional<Picture> decode_any(const Bytes& file) {
  if (file.size() >= 12 && std::memcmp(file.data(), "RIFF", 4) == 0 && std::memcmp(file.data() + 8, "WEBP", 4) == 0) {
    return decode_webp(file);
  }
  // A file still being written does not decode yet and is tried again, so
  // the decoder's own complaints are kept out of the test's result here.
  ::testing::TestPartResultArray ignored;
  std::optional<test::Decoded> d;
  {
    ::testing::ScopedFakeTestPartResultReporter quiet(::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD,
                                                      &ignored);
    d = test::decode(file);
  }
  if (!d) return std::nullopt;
  return Picture{d->width, d->height, std::move(d->bgrx)};
}

// ---------------------------------------------------------------- fixture

class CaptureProcess : public ZelmoraProcess {
 protected:
  void SetUp() override {
    ZelmoraProcess::SetUp();
    static int counter = 0;
    folder_ = temp_dir() + L"zm-capture-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter);
    delete_tree(folder_);
    ASSERT_TRUE(CreateDirectoryW(folder_.c_str(), nullptr));
    set_string(kPrefsKey, L"path", folder_);
    set_dword(kPrefsKey, L"mouse", 0);  // the pointer would differ from the test's own reading
    set_dword(kPrefsKey, L"sound", 1);
    clear_clipboard();
    ASSERT_TRUE(pattern_.wait_shown());
  }
  void TearDown() override {
    ZelmoraProcess::TearDown();
    delete_tree(folder_);
  }

  // Starts the instance and waits until its set-up is over (its loop answers).
  HWND launch(Process& p) {
    HWND w = start_settled(p);
    if (!w) return nullptr;
    pid_ = test::process_of(w);
    // What start-up put on the screen (the tray's window) is drawn by now.
    test::pump_for(300ms);
    return w;
  }

  static LRESULT capture(HWND w) { return send_text(w, kCaptureCommand); }

  // Starts an instance (with /start unless told otherwise: see launch), hands
  // its window to `session` and then asks the instance to quit, which it
  // must do normally. After a fatal failure in `session` the instance is
  // ended without asking.
  void with_instance(const std::function<void(HWND)>& session, const wchar_t* args = L"/start") {
    Process p(args);
    HWND w = launch(p);
    ASSERT_NE(w, nullptr);
    session(w);
    if (!HasFatalFailure()) quit_and_wait(w, p);
  }

  // Right after a box or the overlay has gone, the capture that showed it may
  // still be winding down (Wine waits two seconds on destroying a window that
  // was activated); a command that arrives meanwhile is accepted and does
  // nothing, as it should. So the next capture is asked for again, at most
  // three times, until `appeared` holds: a flow left busy never gets there.
  bool capture_until(HWND w, const std::function<bool()>& appeared) const {
    for (int ask = 0; ask < 3; ++ask) {
      if (capture(w) != TRUE) return false;
      if (appeared()) return true;
    }
    return false;
  }

  std::wstring file(const std::wstring& name) const { return folder_ + L"\\" + name; }

  std::vector<std::wstring> files() const { return file_names(folder_); }

  void empty_folder() const {
    for (const std::wstring& name : files()) DeleteFileW(file(name).c_str());
  }

  // The folder's names, for a failure's message.
  std::string listing() const {
    std::string out = "folder holds:";
    for (const std::wstring& name : files()) out += " " + narrow(name);
    return out;
  }

  // The file once it is complete enough to decode; nothing after 15 s.
  std::optional<Picture> wait_for_picture(const std::wstring& name) const {
    std::optional<Picture> picture;
    test::wait_until(
        [&] {
          const auto bytes = test::read_whole_file(file(name));
          return bytes && (picture = decode_any(*bytes)).has_value();
        },
        15s);
    return picture;
  }

  // The picture `name` appears in the folder and holds exactly `want`.
  ::testing::AssertionResult saved_as(const std::wstring& name, const Image& want) const {
    const auto picture = wait_for_picture(name);
    if (!picture) return ::testing::AssertionFailure() << "no " << narrow(name) << "; " << listing();
    return same_picture(*picture, want);
  }

  // Reads `r` from the screen, asks for a capture and compares the file
  // saved with what the screen showed.
  ::testing::AssertionResult captures(HWND w, const Rect& r, const std::wstring& name = L"Z-001.png") const {
    const Image screen = screen_of(r);
    if (capture(w) != TRUE) return ::testing::AssertionFailure() << "the capture command was not accepted";
    return saved_as(name, screen);
  }

  // Nothing more appears in the folder for a while.
  bool folder_stays(std::size_t count, std::chrono::milliseconds how_long = 1500ms) const {
    return test::holds_throughout([&] { return files().size() == count; }, how_long);
  }

  HWND box() const { return test::visible_window(L"#32770", L"Zelmora", pid_); }
  HWND wait_box() const {
    HWND b = nullptr;
    test::wait_until([&] { return (b = box()) != nullptr; });
    return b;
  }
  // No box comes up for a while.
  bool no_box_for(std::chrono::milliseconds how_long) const {
    return test::holds_throughout([this] { return box() == nullptr; }, how_long);
  }

  // The instance's box, once it is up, read and closed with OK as the user
  // would; nothing when no box came.
  std::optional<std::wstring> answer_box() const {
    HWND b = wait_box();
    if (!b) return std::nullopt;
    const std::wstring text = test::message_box_text(b);
    EXPECT_TRUE(test::press_button(b, IDOK));
    EXPECT_TRUE(test::wait_until([this] { return box() == nullptr; })) << "the box stays";
    return text;
  }

  // The boxes of `times` captures in a row, each asked for until its box is
  // up (see capture_until) and answered; fewer when a box never came.
  std::vector<std::wstring> boxes_of_captures(HWND w, int times) const {
    std::vector<std::wstring> texts;
    for (int i = 0; i < times && capture_until(w, [this] { return wait_box() != nullptr; }); ++i) {
      if (const auto text = answer_box()) texts.push_back(*text);
    }
    return texts;
  }

  // A wake-up with nothing to take, then the uninstaller's quit request:
  // from wherever it waits for the user, the program ends normally.
  static void quit_while_waiting(HWND w, Process& p) {
    PostMessageW(w, WM_APP + 1, 0, 0);
    PostMessageW(w, WM_USER, 2, 0);
    EXPECT_EQ(p.wait(), 0u);
  }

  static std::string narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

  static void clear_clipboard() {
    if (OpenClipboard(nullptr)) {
      EmptyClipboard();
      CloseClipboard();
    }
  }

  static Image screen_of(const Rect& r) {
    test::pump_messages();
    std::optional<Image> image = grab_gdi(r, false);
    EXPECT_TRUE(image);
    return image ? std::move(*image) : Image{};
  }

  static Rect primary() { return test::primary_monitor(); }

  std::wstring folder_;
  DWORD pid_ = 0;
  PatternWindow pattern_{kPatternAt};
};

// ---------------------------------------------------------------- saving pictures

TEST_F(CaptureProcess, ANewUserGetsTheScreenAsZ001ThenZ002) {
  with_instance([&](HWND w) {
    const Image screen = screen_of(primary());
    ASSERT_EQ(capture(w), TRUE);
    EXPECT_TRUE(saved_as(L"Z-001.png", screen));
    ASSERT_EQ(capture(w), TRUE);
    EXPECT_TRUE(saved_as(L"Z-002.png", screen));
    EXPECT_EQ(files(), (std::vector<std::wstring>{L"Z-001.png", L"Z-002.png"}));
  });
}

// Out-of-range values read as the defaults: the full screen to PNG.
TEST_F(CaptureProcess, OutOfRangeModeAndOutputCaptureTheScreenAsPng) {
  set_dword(kPrefsKey, L"area", 99);
  set_dword(kPrefsKey, L"saveto", 77);
  with_instance([&](HWND w) { EXPECT_TRUE(captures(w, primary())); });
}

TEST_F(CaptureProcess, EachStillFormatHoldsTheScreen) {
  struct Case {
    DWORD saveto;
    const wchar_t* name;
    double least_psnr;  // 99: exact
  };
  const Case cases[] = {
      {1, L"Z-001.jpg", 30},
      {2, L"Z-001.gif", 20},  // 256 colours, dithered
      {3, L"Z-001.bmp", 99},
      {4, L"Z-001.webp", 99},  // quality 100 is lossless
  };
  set_dword(kPrefsKey, L"webp_quality", 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "saveto " << c.saveto);
    set_dword(kPrefsKey, L"saveto", c.saveto);
    empty_folder();
    ASSERT_NO_FATAL_FAILURE(with_instance([&](HWND w) {
      const Image screen = screen_of(primary());
      ASSERT_EQ(capture(w), TRUE);
      const auto picture = wait_for_picture(c.name);
      ASSERT_TRUE(picture) << listing();
      ASSERT_EQ(picture->width, screen.width);
      ASSERT_EQ(picture->height, screen.height);
      if (c.least_psnr >= 99) {
        EXPECT_TRUE(same_picture(*picture, screen));
      } else {
        EXPECT_GE(test::psnr(screen, picture->bgrx), c.least_psnr);
      }
      EXPECT_EQ(files(), std::vector<std::wstring>{c.name});
    }));
  }
}

TEST_F(CaptureProcess, TheClipboardHoldsTheScreenAndNoFileIsWritten) {
  set_dword(kPrefsKey, L"saveto", 7);
  with_instance([&](HWND w) {
    const Image screen = screen_of(primary());
    const auto want = clipboard_dib(screen);
    ASSERT_TRUE(want);
    ASSERT_EQ(capture(w), TRUE);
    EXPECT_TRUE(test::wait_for_clipboard(CF_DIB));
    EXPECT_TRUE(test::clipboard_holds(CF_DIB, *want));
    EXPECT_TRUE(folder_stays(0));
  });
}

// A prefix has no printer: the failure is told, and the flow is free again.
TEST_F(CaptureProcess, PrinterWithoutAPrinterTellsTheUserAndTheNextCaptureWorks) {
  set_dword(kPrefsKey, L"saveto", 9);
  with_instance([&](HWND w) {
    const std::vector<std::wstring> texts = boxes_of_captures(w, 2);
    ASSERT_EQ(texts.size(), 2u) << "each capture tells the user";
    for (const std::wstring& text : texts) {
      EXPECT_EQ(text.rfind(L"Capture failed.\n\n", 0), 0u) << narrow(text);
      EXPECT_GT(text.size(), std::wstring(L"Capture failed.\n\n").size()) << "the system's reason follows";
    }
    EXPECT_TRUE(files().empty());
  });
}

// While the box is up: a capture command is accepted and does nothing; a
// quit request ends the box's loop and the program, with nothing saved.
TEST_F(CaptureProcess, DuringTheBoxACaptureDoesNothingAndAQuitRequestEndsTheProgram) {
  set_dword(kPrefsKey, L"saveto", 9);
  Process p(L"/start");
  HWND w = launch(p);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(capture(w), TRUE);
  HWND b = wait_box();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(capture(w), TRUE);
  test::pump_for(500ms);
  EXPECT_EQ(box(), b) << "one box, the first";
  quit_while_waiting(w, p);
  EXPECT_TRUE(files().empty());
}

TEST_F(CaptureProcess, ASaveFolderOnAMissingDriveIsToldAndTheNextCaptureWorks) {
  const std::wstring missing = L"Q:\\nowhere\\shots";
  set_string(kPrefsKey, L"path", missing);
  with_instance([&](HWND w) {
    const std::vector<std::wstring> texts = boxes_of_captures(w, 2);
    ASSERT_EQ(texts.size(), 2u) << "each capture tells the user";
    for (const std::wstring& text : texts) {
      EXPECT_EQ(text.rfind(L"Capture failed.\n\n" + missing + L"\n", 0), 0u) << narrow(text);
    }
  });
}

// ---------------------------------------------------------------- what is aimed at

TEST_F(CaptureProcess, ActiveWindowTakesTheForegroundWindow) {
  set_dword(kPrefsKey, L"area", 3);
  with_instance([&](HWND w) {
    ASSERT_TRUE(pattern_.activate());
    ASSERT_TRUE(pattern_.wait_shown());
    EXPECT_TRUE(captures(w, pattern_.rect()));
  });
}

// A mode stored by hand (the program itself stores this one as 0) holds for
// the run: the guide frames the button under the pointer, and the capture
// takes exactly the button.
TEST_F(CaptureProcess, WindowControlTakesTheButtonUnderThePointerWithTheGuideAroundIt) {
  set_dword(kPrefsKey, L"area", 4);
  const Rect local{40, 40, 140, 80};
  HWND button = pattern_.add_button(local);
  ASSERT_NE(button, nullptr);
  const Rect on_screen{kPatternAt.x + local.left, kPatternAt.y + local.top, kPatternAt.x + local.right,
                       kPatternAt.y + local.bottom};
  ASSERT_TRUE(test::move_pointer({on_screen.left + 30, on_screen.top + 15}));

  HWND guide = nullptr;
  with_instance([&](HWND w) {
    RECT around{};
    const bool framed = test::wait_until([&] {
      guide = test::visible_window(L"ZelmoraLine", nullptr, pid_);
      return guide && GetWindowRect(guide, &around) &&
             to_rect(around) == Rect{on_screen.left - 1, on_screen.top - 1, on_screen.right + 1, on_screen.bottom + 1};
    });
    EXPECT_TRUE(framed) << "the guide is at (" << around.left << "," << around.top << ")-(" << around.right << ","
                        << around.bottom << ")";
    EXPECT_TRUE(captures(w, on_screen));
  });
  EXPECT_FALSE(IsWindow(guide));
}

// Until the area window exists, Region takes the hole it would have.
TEST_F(CaptureProcess, RegionTakesTheHoleOfTheStoredGeometry) {
  const Rect screen = primary();
  const std::int32_t default_left = (static_cast<std::int32_t>(screen.width()) - 480) / 2;
  const std::int32_t default_top = (static_cast<std::int32_t>(screen.height()) - 360) / 2;
  const Rect default_hole{default_left + 4, default_top + 36, default_left + 4 + 480, default_top + 36 + 360};
  struct Case {
    const char* what;
    std::optional<DWORD> left, top, width, height;
    Rect hole;
  };
  const Case cases[] = {
      {"stored", 100, 100, 300, 200, {104, 136, 404, 336}},
      {"nothing stored", {}, {}, {}, {}, default_hole},
      {"a size below the least", 50, 60, 10, 10, {54, 96, 118, 160}},
      {"off the screen", 5000, 100, 300, 200, default_hole},
      {"a negative width", 100, 100, 0xFFFFFFF6, 200, {104, 136, 168, 336}},
  };
  set_dword(kPrefsKey, L"area", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& [name, value] : {std::pair{L"left", c.left}, std::pair{L"top", c.top},
                                      std::pair{L"width", c.width}, std::pair{L"height", c.height}}) {
      if (value) {
        set_dword(kPrefsKey, name, *value);
      } else {
        delete_value(kPrefsKey, name);
      }
    }
    empty_folder();
    ASSERT_NO_FATAL_FAILURE(with_instance([&](HWND w) { EXPECT_TRUE(captures(w, c.hole)); }));
  }
}

// ---------------------------------------------------------------- the drag overlay

class DragProcess : public CaptureProcess {
 protected:
  void SetUp() override {
    CaptureProcess::SetUp();
    set_dword(kPrefsKey, L"area", 2);
  }
  HWND overlay() const { return test::visible_window(L"ZelmoraDrag", nullptr, pid_); }
  // The overlay is up and shows the frozen screen dimmed.
  bool overlay_shown() const {
    const Point probe{200, 170};
    const COLORREF bright = test::pattern_colorref(probe.x - kPatternAt.x, probe.y - kPatternAt.y);
    const COLORREF dim = RGB(dim_byte(GetRValue(bright)), dim_byte(GetGValue(bright)), dim_byte(GetBValue(bright)));
    return test::wait_until([&] { return overlay() && test::screen_shows(probe.x, probe.y, dim); });
  }
  bool overlay_gone() const {
    return test::wait_until([this] { return overlay() == nullptr; });
  }
};

// The command is answered at once: the sender does not wait for the user.
TEST_F(DragProcess, TheSelectionIsSavedAndTheSenderIsNotKeptWaiting) {
  with_instance([&](HWND w) {
    const Image chosen = screen_of(kChosen);
    ASSERT_EQ(capture(w), TRUE);
    ASSERT_TRUE(overlay_shown()) << "the overlay appears after the sender has its answer";
    // While it is up, another capture is accepted and does nothing.
    EXPECT_EQ(capture(w), TRUE);
    EXPECT_NE(overlay(), nullptr);

    EXPECT_TRUE(test::mouse_input_at({kChosen.left, kChosen.top}, MOUSEEVENTF_LEFTDOWN));
    EXPECT_TRUE(test::mouse_input_at({(kChosen.left + kChosen.right) / 2, (kChosen.top + kChosen.bottom) / 2}));
    EXPECT_TRUE(test::mouse_input_at({kChosen.right, kChosen.bottom}, MOUSEEVENTF_LEFTUP));
    EXPECT_TRUE(saved_as(L"Z-001.png", chosen));
    EXPECT_TRUE(overlay_gone());
    EXPECT_TRUE(folder_stays(1)) << "the capture sent during the drag did nothing";
  });
}

TEST_F(DragProcess, EscSavesNothingAndTheNextDragWorks) {
  with_instance([&](HWND w) {
    ASSERT_EQ(capture(w), TRUE);
    ASSERT_TRUE(overlay_shown());
    test::key_input(VK_ESCAPE);
    EXPECT_TRUE(overlay_gone());
    EXPECT_TRUE(folder_stays(0));

    ASSERT_TRUE(pattern_.wait_shown());
    EXPECT_TRUE(capture_until(w, [this] { return overlay_shown(); })) << "the flow is free again after Esc";
    test::key_input(VK_ESCAPE);
    EXPECT_TRUE(overlay_gone());
  });
}

// Quitting while the overlay is up: the overlay's loop hands the quit on,
// nothing is saved, the program ends normally.
TEST_F(DragProcess, AQuitRequestDuringTheDragEndsTheProgramWithoutAFile) {
  Process p(L"/start");
  HWND w = launch(p);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(capture(w), TRUE);
  ASSERT_TRUE(overlay_shown());
  quit_while_waiting(w, p);
  EXPECT_TRUE(files().empty());
}

// ---------------------------------------------------------------- colours

TEST_F(CaptureProcess, TheColourPickerCopiesTheColourUnderThePointerInEachFormat) {
  const test::FlatWindow colour(kPickWindow, kPickColour);
  ASSERT_TRUE(colour.wait_shown());
  set_dword(kPrefsKey, L"area", 6);
  struct Case {
    DWORD model;
    const wchar_t* text;
  };
  const Case cases[] = {{1, L"3D84DD"}, {2, L"61,132,221"}, {3, L"#3D84DD"}, {4, L"$00DD843D"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "colour format " << c.model);
    set_dword(kPrefsKey, L"color_model", c.model);
    clear_clipboard();
    ASSERT_TRUE(test::move_pointer({kPickWindow.left + 30, kPickWindow.top + 30}));
    ASSERT_NO_FATAL_FAILURE(with_instance([&](HWND w) {
      ASSERT_EQ(capture(w), TRUE);
      test::wait_for_clipboard(CF_UNICODETEXT);
      EXPECT_EQ(test::clipboard_unicode_text(), c.text);
      EXPECT_TRUE(folder_stays(0));
    }));
  }
}

// ---------------------------------------------------------------- pairs

// A pair stored as refused is settled to PNG at start-up (and written back),
// so the capture that follows is a picture, not a refusal.
TEST_F(CaptureProcess, AStoredRefusedPairStartsAsPng) {
  set_dword(kPrefsKey, L"area", 2);
  set_dword(kPrefsKey, L"saveto", 5);
  with_instance([&](HWND) { EXPECT_EQ(get_dword(kPrefsKey, L"saveto"), 0u); });
}

// The MP4 pairs reach the recording and cannot start here: Wine has no
// H.264 encoder for the shipped codec component. Every press is told why, no
// file is left behind, the pair is not settled, and the instance keeps
// answering. (The animation pairs record; their own process tests say so.)
TEST_F(CaptureProcess, RecordingPairsThatCannotStartTellWhyAndLeaveNoFile) {
  const std::wstring no_h264 = L"No H.264 encoder was found.\n\nPlease install the Media Feature Pack.";
  struct Case {
    DWORD area;
    DWORD saveto;
    std::wstring box;
  };
  const Case cases[] = {
      {0, 5, no_h264},
      {6, 5, no_h264},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "area " << c.area << ", saveto " << c.saveto);
    set_dword(kPrefsKey, L"area", c.area);
    set_dword(kPrefsKey, L"saveto", c.saveto);
    empty_folder();
    ASSERT_NO_FATAL_FAILURE(with_instance([&](HWND w) {
      EXPECT_EQ(boxes_of_captures(w, 2), (std::vector<std::wstring>{c.box, c.box}));
      EXPECT_TRUE(files().empty()) << listing();
      EXPECT_EQ(get_dword(kPrefsKey, L"saveto"), c.saveto) << "a recording pair is not settled";
    }));
  }
}

// Stored by hand, the web mode holds for the run until it finds no browser:
// the user is told after start-up, and the capture takes the full screen.
TEST_F(CaptureProcess, WebModeWithoutABrowserFallsBackToTheFullScreen) {
  set_dword(kPrefsKey, L"area", 5);
  Process p(L"/start");
  HWND w = start_instance(p);
  ASSERT_NE(w, nullptr);
  pid_ = test::process_of(w);
  EXPECT_EQ(answer_box(),
            L"Web page capture is not available.\n\nMicrosoft Edge or Google Chrome is not installed.");

  ASSERT_TRUE(pattern_.wait_shown());
  EXPECT_TRUE(captures(w, primary()));
  quit_and_wait(w, p);
  EXPECT_EQ(get_dword(kPrefsKey, L"area"), 5u) << "the fallback is not written";
}

// ---------------------------------------------------------------- the hotkey

// Presses that queued up while the first capture was being taken belong to
// it; presses a second apart are two captures.
TEST_F(CaptureProcess, HotkeyPressesTogetherCaptureOnceAndApartTwice) {
  const LPARAM print_screen = MAKELPARAM(0, VK_SNAPSHOT);
  ASSERT_NO_FATAL_FAILURE(with_instance([&](HWND w) {
    PostMessageW(w, WM_HOTKEY, 1, print_screen);
    PostMessageW(w, WM_HOTKEY, 1, print_screen);
    ASSERT_TRUE(wait_for_picture(L"Z-001.png"));
    EXPECT_TRUE(folder_stays(1, 2000ms));
  }));
  empty_folder();
  with_instance([&](HWND w) {
    PostMessageW(w, WM_HOTKEY, 1, print_screen);
    std::this_thread::sleep_for(1s);
    PostMessageW(w, WM_HOTKEY, 1, print_screen);
    EXPECT_TRUE(wait_for_picture(L"Z-001.png"));
    EXPECT_TRUE(wait_for_picture(L"Z-002.png"));
  });
}

// The whole way from the key: Wine hands a global hotkey over only while a
// window of the program has the keyboard focus.
TEST_F(CaptureProcess, PrintScreenCapturesTheScreen) {
  with_instance(
      [&](HWND w) {
        ASSERT_TRUE(test::wait_until([w] { return IsWindowVisible(w) != FALSE; }));
        SetForegroundWindow(w);
        ASSERT_TRUE(test::wait_until([w] { return GetForegroundWindow() == w; }));
        const Image pattern = screen_of(pattern_.rect());
        test::key_input(VK_SNAPSHOT);
        const auto picture = wait_for_picture(L"Z-001.png");
        ASSERT_TRUE(picture) << "no capture from the Print Screen key";
        ASSERT_EQ(picture->width, static_cast<std::uint32_t>(primary().width()));
        // The pattern's part of the picture (the main window's own pixels are
        // not this test's business).
        Picture part{pattern.width, pattern.height, {}};
        for (std::uint32_t y = 0; y < pattern.height; ++y) {
          const auto* row = picture->bgrx.data() + ((kPatternAt.y + y) * picture->width + kPatternAt.x) * 4;
          part.bgrx.insert(part.bgrx.end(), row, row + pattern.width * 4);
        }
        EXPECT_TRUE(same_picture(part, pattern));
      },
      L"");
}

}  // namespace
}  // namespace zm::process_test
