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

namespace zm::process_test {
namespace {

using test::PatternWindow;

constexpr wchar_t kCaptureCommand[] = L"{\"command\":\"capture\"}";
constexpr Point kPatternAt{90, 95};  // the pattern covers 90..330 x 95..255
constexpr COLORREF kPickColour = RGB(0x3D, 0x84, 0xDD);
constexpr Rect kPickWindow{700, 420, 820, 500};
constexpr Rect kChosen{100, 100, 300, 250};

// ---------------------------------------------------------------- screen content

LRESULT CALLBACK flat_window_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_ERASEBKGND) {
    RECT r{};
    GetClientRect(hwnd, &r);
    HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)));
    FillRect(reinterpret_cast<HDC>(wparam), &r, brush);
    DeleteObject(brush);
    return 1;
  }
  return DefWindowProcW(hwnd, msg, wparam, lparam);
}

// A topmost window of one colour, shown without activation.
class FlatWindow {
 public:
  FlatWindow(const Rect& at, COLORREF colour) : at_(at), colour_(colour) {
    static const ATOM registered = [] {
      WNDCLASSW wc{};
      wc.lpfnWndProc = flat_window_proc;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.lpszClassName = L"ZmCaptureTestFlat";
      return RegisterClassW(&wc);
    }();
    (void)registered;
    hwnd_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"ZmCaptureTestFlat", L"flat", WS_POPUP, at.left,
                            at.top, static_cast<int>(at.width()), static_cast<int>(at.height()), nullptr, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, static_cast<LONG_PTR>(colour));
    ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
  }
  ~FlatWindow() {
    DestroyWindow(hwnd_);
    test::pump_messages();
  }
  FlatWindow(const FlatWindow&) = delete;
  FlatWindow& operator=(const FlatWindow&) = delete;

  bool wait_shown() const {
    UpdateWindow(hwnd_);
    return test::wait_until([this] { return test::screen_shows(at_.left + 5, at_.top + 5, colour_); });
  }

 private:
  Rect at_;
  COLORREF colour_;
  HWND hwnd_ = nullptr;
};

// ---------------------------------------------------------------- pictures

::testing::AssertionResult same_picture(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& bgrx,
                                        const Image& want) {
  if (width != want.width || height != want.height) {
    return ::testing::AssertionFailure() << "picture " << width << "x" << height << ", screen " << want.width << "x"
                                         << want.height;
  }
  for (std::size_t i = 0; i + 3 < bgrx.size(); i += 4) {
    if (bgrx[i] != want.pixels[i] || bgrx[i + 1] != want.pixels[i + 1] || bgrx[i + 2] != want.pixels[i + 2]) {
      const std::size_t px = i / 4;
      return ::testing::AssertionFailure() << "first difference at (" << px % width << "," << px / width << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

struct Picture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> bgrx;
};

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

std::optional<Bytes> read_whole_file(const std::wstring& path) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  Bytes bytes;
  std::uint8_t chunk[65536];
  DWORD got = 0;
  while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0) bytes.insert(bytes.end(), chunk, chunk + got);
  CloseHandle(file);
  return bytes;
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
    HWND w = start_instance(p);
    if (!w) return nullptr;
    pid_ = process_of(w);
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(w, WM_NULL, 0, 0, SMTO_NORMAL, 15000, &ignored);
    // What start-up put on the screen (the tray's window) is drawn by now.
    settle(300ms);
    return w;
  }

  // Pumps this thread's windows (they repaint only then) for a while.
  static void settle(std::chrono::milliseconds how_long) {
    const auto end = std::chrono::steady_clock::now() + how_long;
    while (std::chrono::steady_clock::now() < end) {
      test::pump_messages();
      std::this_thread::sleep_for(20ms);
    }
  }

  static LRESULT capture(HWND w) { return send_text(w, kCaptureCommand); }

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

  std::vector<std::wstring> files() const {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data{};
    const HANDLE find = FindFirstFileW((folder_ + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
      const std::wstring name = data.cFileName;
      if (name != L"." && name != L"..") names.push_back(name);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    std::sort(names.begin(), names.end());
    return names;
  }

  void empty_folder() const {
    for (const std::wstring& name : files()) DeleteFileW(file(name).c_str());
  }

  // The folder's names, for a failure's message.
  std::string listing() const {
    std::string out = "folder holds:";
    for (const std::wstring& name : files()) out += " " + std::string(name.begin(), name.end());
    return out;
  }

  // The file once it is complete enough to decode; nothing after 15 s.
  std::optional<Picture> wait_for_picture(const std::wstring& name) const {
    std::optional<Picture> picture;
    const auto end = std::chrono::steady_clock::now() + 15s;
    while (std::chrono::steady_clock::now() < end) {
      const auto bytes = read_whole_file(file(name));
      if (bytes && (picture = decode_any(*bytes))) return picture;
      test::pump_messages();
      std::this_thread::sleep_for(30ms);
    }
    return std::nullopt;
  }

  // Nothing more appears in the folder for a while.
  bool folder_stays(std::size_t count, std::chrono::milliseconds how_long = 1500ms) const {
    const auto end = std::chrono::steady_clock::now() + how_long;
    while (std::chrono::steady_clock::now() < end) {
      if (files().size() != count) return false;
      test::pump_messages();
      std::this_thread::sleep_for(50ms);
    }
    return files().size() == count;
  }

  HWND box() const { return message_box_of(pid_); }
  HWND wait_box() const {
    HWND b = nullptr;
    test::wait_until([&] { return (b = box()) != nullptr; });
    return b;
  }
  // No box comes up for a while.
  bool no_box_for(std::chrono::milliseconds how_long) const {
    const auto end = std::chrono::steady_clock::now() + how_long;
    while (std::chrono::steady_clock::now() < end) {
      if (box()) return false;
      test::pump_messages();
      std::this_thread::sleep_for(50ms);
    }
    return true;
  }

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
  Process p(L"/start");
  HWND w = launch(p);
  ASSERT_NE(w, nullptr);

  const Image screen = screen_of(primary());
  ASSERT_EQ(capture(w), TRUE);
  const auto first = wait_for_picture(L"Z-001.png");
  ASSERT_TRUE(first) << "no Z-001.png";
  EXPECT_TRUE(same_picture(first->width, first->height, first->bgrx, screen));

  ASSERT_EQ(capture(w), TRUE);
  const auto second = wait_for_picture(L"Z-002.png");
  ASSERT_TRUE(second) << "no Z-002.png";
  EXPECT_TRUE(same_picture(second->width, second->height, second->bgrx, screen));
  EXPECT_EQ(files(), (std::vector<std::wstring>{L"Z-001.png", L"Z-002.png"}));
  quit_and_wait(w, p);
}

// Out-of-range values read as the defaults: the full screen to PNG.
TEST_F(CaptureProcess, OutOfRangeModeAndOutputCaptureTheScreenAsPng) {
  set_dword(kPrefsKey, L"area", 99);
  set_dword(kPrefsKey, L"saveto", 77);
  Process p(L"/start");
  HWND w = launch(p);
  ASSERT_NE(w, nullptr);
  const Image screen = screen_of(primary());
  ASSERT_EQ(capture(w), TRUE);
  const auto picture = wait_for_picture(L"Z-001.png");
  ASSERT_TRUE(picture);
  EXPECT_TRUE(same_picture(picture->width, picture->height, picture->bgrx, screen));
  quit_and_wait(w, p);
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
    Process p(L"/start");
    HWND w = launch(p);
    ASSERT_NE(w, nullptr);
    const Image screen = screen_of(primary());
    ASSERT_EQ(capture(w), TRUE);
    const auto picture = wait_for_picture(c.name);
    ASSERT_TRUE(picture) << listing();
    ASSERT_EQ(picture->width, screen.width);
    ASSERT_EQ(picture->height, screen.height);
    if (c.least_psnr >= 99) {
      EXPECT_TRUE(same_picture(picture->width, picture->height, picture->bgrx, screen));
    } else {
      EXPECT_GE(test::psnr(screen, picture->bgrx), c.least_psnr);
    }
    EXPECT_EQ(files(), std::vector<std::wstring>{c.name});
    quit_and_wait(w, p);
  }
}

TEST_F(CaptureProcess, TheClipboardHoldsTheScreenAndNoFileIsWritten) {
  set_dword(kPrefsKey, L"saveto", 7);
  Process p(L"/start");
  HWND w = launch(p);
  ASSERT_NE(w, nullptr);
  const Image screen = screen_of(primary());
  const auto want = clipboard_dib(screen);
  ASSERT_TRUE(want);
  ASSERT_EQ(capture(w), TRUE);
  // Opened only once the picture is there (see the colour picker's test).
  EXPECT_TRUE(test::wait_until(
      [] { return IsClipboardFormatAvailable(CF_DIB) && test::clipboard_bytes(CF_DIB).has_value(); }));
  EXPECT_TRUE(test::clipboard_holds(CF_DIB, *want));
  EXPECT_TRUE(folder_stays(0));
  quit_and_wait(w, p);
}

// A prefix has no printer: the failure is told, and the flow is free again.
TEST_F(CaptureProcess, PrinterWithoutAPrinterTellsTheUserAndTheNextCaptureWorks) {
  set_dword(kPrefsKey, L"saveto", 9);
  Process p(L"/start");
  HWND w = launch(p);
  ASSERT_NE(w, nullptr);
  for (int attempt = 1; attempt <= 2; ++attempt) {
    SCOPED_TRACE(testing::Message() << "attempt " << attempt);
    ASSERT_TRUE(capture_until(w, [this] { return wait_box() != nullptr; }));
    HWND b = box();
    ASSERT_NE(b, nullptr);
    const std::wstring text = message_box_text(b);
    EXPECT_EQ(text.rfind(L"Capture failed.\n\n", 0), 0u) << std::string(text.begin(), text.end());
    EXPECT_GT(text.size(), std::wstring(L"Capture failed.\n\n").size()) << "the system's reason follows";
    EXPECT_TRUE(press_message_box_button(b));
    EXPECT_TRUE(test::wait_until([this] { return box() == nullptr; }));
  }
  EXPECT_TRUE(files().empty());
  quit_and_wait(w, p);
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
  settle(500ms);
  EXPECT_EQ(box(), b) << "one box, the first";
  PostMessageW(w, WM_APP + 1, 0, 0);  // a wake-up with nothing to take
  PostMessageW(w, WM_USER, 2, 0);
  EXPECT_EQ(p.wait(), 0u);
  EXPECT_TRUE(files().empty());
}

TEST_F(CaptureProcess, ASaveFolderOnAMissingDriveIsToldAndTheNextCaptureWorks) {
  const std::wstring missing = L"Q:\\nowhere\\shots";
  set_string(kPrefsKey, L"path", missing);
  Process p(L"/start");
  HWND w = launch(p);
  ASSERT_NE(w, nullptr);
  for (int attempt = 1; attempt <= 2; ++attempt) {
    SCOPED_TRACE(testing::Message() << "attempt " << attempt);
    ASSERT_TRUE(capture_until(w, [this] { return wait_box() != nullptr; }));
    HWND b = box();
    ASSERT_NE(b, nullptr);
    const std::wstring text = message_box_text(b);
    EXPECT_EQ(text.rfind(L"Capture failed.\n\n" + missing + L"\n", 0), 0u) << std::string(text.begin(), text.end());
    EXPECT_TRUE(press_message_box_button(b));
    EXPECT_TRUE(test::wait_until([this] { return box() == nullptr; }));
  }
  quit_and_wait(w, p);
}

// ---------------------------------------------------------------- what is aimed at

TEST_F(CaptureProcess, ActiveWindowTakesTheForegroundWindow) {
  set_dword(kPrefsKey, L"area", 3);
  Process p(L"/start");
  HWND w = launch(p);
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(pattern_.activate());
  ASSERT_TRUE(pattern_.wait_shown());
  const Image window = screen_of(pattern_.rect());
  ASSERT_EQ(capture(w), TRUE);
  const auto picture = wait_for_picture(L"Z-001.png");
  ASSERT_TRUE(picture);
  EXPECT_TRUE(same_picture(picture->width, picture->height, picture->bgrx, window));
  quit_and_wait(w, p);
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

  Process p(L"/start");
  HWND w = launch(p);
  ASSERT_NE(w, nullptr);
  HWND guide = nullptr;
  RECT around{};
  const bool framed = test::wait_until([&] {
    guide = visible_window_of(pid_, L"ZelmoraLine");
    return guide && GetWindowRect(guide, &around) &&
           to_rect(around) == Rect{on_screen.left - 1, on_screen.top - 1, on_screen.right + 1, on_screen.bottom + 1};
  });
  EXPECT_TRUE(framed) << "the guide is at (" << around.left << "," << around.top << ")-(" << around.right << ","
                      << around.bottom << ")";

  const Image pictured = screen_of(on_screen);
  ASSERT_EQ(capture(w), TRUE);
  const auto picture = wait_for_picture(L"Z-001.png");
  ASSERT_TRUE(picture);
  EXPECT_TRUE(same_picture(picture->width, picture->height, picture->bgrx, pictured));
  quit_and_wait(w, p);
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
    Process p(L"/start");
    HWND w = launch(p);
    ASSERT_NE(w, nullptr);
    const Image hole = screen_of(c.hole);
    ASSERT_EQ(capture(w), TRUE);
    const auto picture = wait_for_picture(L"Z-001.png");
    ASSERT_TRUE(picture);
    EXPECT_TRUE(same_picture(picture->width, picture->height, picture->bgrx, hole));
    quit_and_wait(w, p);
  }
}

// ---------------------------------------------------------------- the drag overlay

class DragProcess : public CaptureProcess {
 protected:
  void SetUp() override {
    CaptureProcess::SetUp();
    set_dword(kPrefsKey, L"area", 2);
  }
  HWND overlay() const { return visible_window_of(pid_, L"ZelmoraDrag"); }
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
  Process p(L"/start");
  HWND w = launch(p);
  ASSERT_NE(w, nullptr);
  const Image chosen = screen_of(kChosen);

  ASSERT_EQ(capture(w), TRUE);
  ASSERT_TRUE(overlay_shown()) << "the overlay appears after the sender has its answer";
  // While it is up, another capture is accepted and does nothing.
  EXPECT_EQ(capture(w), TRUE);
  EXPECT_NE(overlay(), nullptr);

  EXPECT_TRUE(mouse_input_at({kChosen.left, kChosen.top}, MOUSEEVENTF_LEFTDOWN));
  EXPECT_TRUE(mouse_input_at({(kChosen.left + kChosen.right) / 2, (kChosen.top + kChosen.bottom) / 2}));
  EXPECT_TRUE(mouse_input_at({kChosen.right, kChosen.bottom}, MOUSEEVENTF_LEFTUP));
  const auto picture = wait_for_picture(L"Z-001.png");
  ASSERT_TRUE(picture);
  EXPECT_TRUE(same_picture(picture->width, picture->height, picture->bgrx, chosen));
  EXPECT_TRUE(overlay_gone());
  EXPECT_TRUE(folder_stays(1)) << "the capture sent during the drag did nothing";
  quit_and_wait(w, p);
}

TEST_F(DragProcess, EscSavesNothingAndTheNextDragWorks) {
  Process p(L"/start");
  HWND w = launch(p);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(capture(w), TRUE);
  ASSERT_TRUE(overlay_shown());
  key_input(VK_ESCAPE);
  EXPECT_TRUE(overlay_gone());
  EXPECT_TRUE(folder_stays(0));

  ASSERT_TRUE(pattern_.wait_shown());
  EXPECT_TRUE(capture_until(w, [this] { return overlay_shown(); })) << "the flow is free again after Esc";
  key_input(VK_ESCAPE);
  EXPECT_TRUE(overlay_gone());
  quit_and_wait(w, p);
}

// Quitting while the overlay is up: the overlay's loop hands the quit on,
// nothing is saved, the program ends normally.
TEST_F(DragProcess, AQuitRequestDuringTheDragEndsTheProgramWithoutAFile) {
  Process p(L"/start");
  HWND w = launch(p);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(capture(w), TRUE);
  ASSERT_TRUE(overlay_shown());
  PostMessageW(w, WM_APP + 1, 0, 0);  // a wake-up with nothing to take
  PostMessageW(w, WM_USER, 2, 0);
  EXPECT_EQ(p.wait(), 0u);
  EXPECT_TRUE(files().empty());
}

// ---------------------------------------------------------------- colours

TEST_F(CaptureProcess, TheColourPickerCopiesTheColourUnderThePointerInEachFormat) {
  const FlatWindow colour(kPickWindow, kPickColour);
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
    Process p(L"/start");
    HWND w = launch(p);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(capture(w), TRUE);
    // Opened only once the text is there: holding the clipboard open earlier
    // would make the program's one attempt fail (and tell the user so).
    std::optional<std::wstring> text;
    test::wait_until([&] {
      return IsClipboardFormatAvailable(CF_UNICODETEXT) && (text = test::clipboard_unicode_text()).has_value();
    });
    EXPECT_EQ(text, c.text);
    EXPECT_TRUE(folder_stays(0));
    quit_and_wait(w, p);
  }
}

// ---------------------------------------------------------------- pairs

// A pair stored as refused is settled to PNG at start-up (and written back),
// so the capture that follows is a picture, not a refusal.
TEST_F(CaptureProcess, AStoredRefusedPairStartsAsPng) {
  set_dword(kPrefsKey, L"area", 2);
  set_dword(kPrefsKey, L"saveto", 5);
  Process p(L"/start");
  HWND w = launch(p);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(get_dword(kPrefsKey, L"saveto"), 0u);
  quit_and_wait(w, p);
}

// The recording module is not there yet: the pairs that record reach it and
// nothing else happens (no box, no picture), and the instance keeps answering.
TEST_F(CaptureProcess, RecordingPairsGoNowhereQuietly) {
  struct Case {
    DWORD area;
    DWORD saveto;
  };
  const Case cases[] = {{0, 5}, {1, 11}, {1, 12}, {6, 5}, {6, 11}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "area " << c.area << ", saveto " << c.saveto);
    set_dword(kPrefsKey, L"area", c.area);
    set_dword(kPrefsKey, L"saveto", c.saveto);
    empty_folder();
    Process p(L"/start");
    HWND w = launch(p);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(capture(w), TRUE);
    EXPECT_EQ(capture(w), TRUE);
    EXPECT_TRUE(no_box_for(700ms));
    EXPECT_TRUE(files().empty());
    EXPECT_EQ(get_dword(kPrefsKey, L"saveto"), c.saveto) << "a recording pair is not settled";
    quit_and_wait(w, p);
  }
}

// Stored by hand, the web mode holds for the run until it finds no browser:
// the user is told after start-up, and the capture takes the full screen.
TEST_F(CaptureProcess, WebModeWithoutABrowserFallsBackToTheFullScreen) {
  set_dword(kPrefsKey, L"area", 5);
  Process p(L"/start");
  HWND w = start_instance(p);
  ASSERT_NE(w, nullptr);
  pid_ = process_of(w);
  HWND b = wait_box();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(message_box_text(b),
            L"Web page capture is not available.\n\nMicrosoft Edge or Google Chrome is not installed.");
  EXPECT_TRUE(press_message_box_button(b));
  EXPECT_TRUE(test::wait_until([this] { return box() == nullptr; }));

  ASSERT_TRUE(pattern_.wait_shown());
  const Image screen = screen_of(primary());
  ASSERT_EQ(capture(w), TRUE);
  const auto picture = wait_for_picture(L"Z-001.png");
  ASSERT_TRUE(picture);
  EXPECT_TRUE(same_picture(picture->width, picture->height, picture->bgrx, screen));
  quit_and_wait(w, p);
  EXPECT_EQ(get_dword(kPrefsKey, L"area"), 5u) << "the fallback is not written";
}

// ---------------------------------------------------------------- the hotkey

// Presses that queued up while the first capture was being taken belong to
// it; presses a second apart are two captures.
TEST_F(CaptureProcess, HotkeyPressesTogetherCaptureOnceAndApartTwice) {
  const LPARAM print_screen = MAKELPARAM(0, VK_SNAPSHOT);
  {
    Process p(L"/start");
    HWND w = launch(p);
    ASSERT_NE(w, nullptr);
    PostMessageW(w, WM_HOTKEY, 1, print_screen);
    PostMessageW(w, WM_HOTKEY, 1, print_screen);
    ASSERT_TRUE(wait_for_picture(L"Z-001.png"));
    EXPECT_TRUE(folder_stays(1, 2000ms));
    quit_and_wait(w, p);
  }
  empty_folder();
  {
    Process p(L"/start");
    HWND w = launch(p);
    ASSERT_NE(w, nullptr);
    PostMessageW(w, WM_HOTKEY, 1, print_screen);
    std::this_thread::sleep_for(1s);
    PostMessageW(w, WM_HOTKEY, 1, print_screen);
    EXPECT_TRUE(wait_for_picture(L"Z-001.png"));
    EXPECT_TRUE(wait_for_picture(L"Z-002.png"));
    quit_and_wait(w, p);
  }
}

// The whole way from the key: Wine hands a global hotkey over only while a
// window of the program has the keyboard focus.
TEST_F(CaptureProcess, PrintScreenCapturesTheScreen) {
  Process p(L"");
  HWND w = launch(p);
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(test::wait_until([w] { return IsWindowVisible(w) != FALSE; }));
  SetForegroundWindow(w);
  ASSERT_TRUE(test::wait_until([w] { return GetForegroundWindow() == w; }));
  const Image pattern = screen_of(pattern_.rect());
  key_input(VK_SNAPSHOT);
  const auto picture = wait_for_picture(L"Z-001.png");
  ASSERT_TRUE(picture) << "no capture from the Print Screen key";
  ASSERT_EQ(picture->width, static_cast<std::uint32_t>(primary().width()));
  // The pattern's part of the picture (the main window's own pixels are not
  // this test's business).
  Image part;
  part.width = pattern.width;
  part.height = pattern.height;
  for (std::uint32_t y = 0; y < pattern.height; ++y) {
    const auto* row = picture->bgrx.data() + ((kPatternAt.y + y) * picture->width + kPatternAt.x) * 4;
    part.pixels.insert(part.pixels.end(), row, row + pattern.width * 4);
  }
  EXPECT_TRUE(same_picture(part.width, part.height, part.pixels, pattern));
  quit_and_wait(w, p);
}

}  // namespace
}  // namespace zm::process_test
