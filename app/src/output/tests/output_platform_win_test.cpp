/*
 * Tests deliver_output through ObservedPlatform, which records the boxes it would show and "copy"
 * and "sound" events, using a temporary folder and a test window that owns the clipboard. The
 * tests check that each still format writes Z-001 into a newly created nested folder and decodes
 * to the right container. They check that automatic copy and a sound after saving follow only a
 * successful save, in the order copy then sound, and that the picture reaches the clipboard once.
 * Failures must give one error box holding the "Capture failed." heading and the system text. The
 * last test calls the box methods directly for several languages.
 */
#include "output/output_platform_win.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "i18n/language.hpp"
#include "output/clipboard.hpp"
#include "output/clipboard_win.hpp"
#include "output/file_system_win.hpp"
#include "output/messages.hpp"
#include "win/system_error_text_win.hpp"
#include "win/wide.hpp"
#include "test_support_win.hpp"

namespace zm::test {
namespace {

// The baseline is English, no automatic copy, no sound and Sequence1, so each test turns on only
// what it checks.
OutputRequest request_for(SaveTo save_to, const std::string& folder) {
  OutputRequest request;
  request.language = "en";
  request.folder = folder;
  request.save_to = save_to;
  request.autocopy = false;
  request.sound = SoundTiming::None;
  request.file_naming = FileNaming::Sequence1;
  return request;
}

// A save folder of its own and a window standing in for the main window.
class DeliverOutputTest : public TempFolderTest {
 protected:
  // The fixture's window is passed to every ObservedPlatform and is expected to own the clipboard
  // after a copy.
  UniqueWindow window_ = make_test_window();
};

TEST_F(DeliverOutputTest, StillFormatsWriteTheFirstNumberedFileIntoANewFolder) {
  struct Case {
    SaveTo save_to;
    const wchar_t* name;
    const GUID* container;
  };
  const Case cases[] = {
      {SaveTo::Png, L"Z-001.png", &GUID_ContainerFormatPng},
      {SaveTo::Jpg, L"Z-001.jpg", &GUID_ContainerFormatJpeg},
      {SaveTo::Gif, L"Z-001.gif", &GUID_ContainerFormatGif},
      {SaveTo::Bmp, L"Z-001.bmp", &GUID_ContainerFormatBmp},
  };
  const Image image = structured_image();
  for (const Case& c : cases) {
    // A Korean name with a space, plus a sub folder, makes deliver_output create nested non-ASCII
    // folders; each format has its own folder, so the listing holds exactly one name.
    const std::wstring folder = std::wstring(L"저장 ") + c.name + L"\\sub";
    SCOPED_TRACE(from_wide(folder));
    ObservedPlatform platform(window_.get());

    EXPECT_FALSE(deliver_output(request_for(c.save_to, path(folder)), image, Rect{}, platform));

    // No box means the save went through without an error.
    EXPECT_TRUE(platform.boxes.empty());
    EXPECT_EQ(Win32FileSystem().list_names(path(folder)), std::vector<std::string>{from_wide(c.name)});
    const auto file = read_file(path(folder + L"\\" + c.name));
    ASSERT_TRUE(file.has_value());
    const auto decoded = decode(*file);
    ASSERT_TRUE(decoded.has_value());
    // The container read back by decode confirms the encoded format, not just the extension.
    EXPECT_EQ(decoded->container, *c.container);
    if (c.save_to == SaveTo::Png) {
      EXPECT_TRUE(same_colours(image, decoded->bgrx));
    }
  }
}

TEST_F(DeliverOutputTest, FinishingStepsFollowTheSavedFile) {
  struct Case {
    bool autocopy;
    SoundTiming sound;
    std::vector<std::string> events;
  };
  // When both run, copy comes before sound; with Before or None, deliver_output records no sound
  // event.
  const Case cases[] = {
      {true, SoundTiming::After, {"copy", "sound"}},
      {true, SoundTiming::Before, {"copy"}},
      {false, SoundTiming::After, {"sound"}},
      {false, SoundTiming::Before, {}},
      {false, SoundTiming::None, {}},
  };
  int run = 0;
  for (const Case& c : cases) {
    const std::wstring folder = L"run" + std::to_wstring(++run);
    SCOPED_TRACE(from_wide(folder));
    // The clipboard is seeded with text so the cases without automatic copy can show it was left
    // untouched.
    ASSERT_TRUE(put_clipboard(window_.get(), CF_UNICODETEXT, clipboard_text("before")));
    ObservedPlatform platform(window_.get());
    // The saved path is handed to the platform so file_existed_at_sound can confirm the After
    // sound followed the written file.
    platform.expected_file = path(folder + L"\\Z-001.png");
    OutputRequest request = request_for(SaveTo::Png, path(folder));
    request.autocopy = c.autocopy;
    request.sound = c.sound;
    const Image image = structured_image(8, 8);

    EXPECT_FALSE(deliver_output(request, image, Rect{}, platform));

    EXPECT_EQ(platform.events, c.events);
    if (c.sound == SoundTiming::After) {
      EXPECT_TRUE(platform.file_existed_at_sound);
    }
    EXPECT_TRUE(platform.boxes.empty());
    if (c.autocopy) {
      EXPECT_TRUE(clipboard_holds(CF_DIB, clipboard_dib(image).value()));
    } else {
      EXPECT_EQ(clipboard_unicode_text(), L"before") << "no copy without autocopy";
    }
  }
}

// The picture reaches the clipboard exactly once whether it was asked for as
// the output, as the automatic copy, or as both.
TEST_F(DeliverOutputTest, ThePictureIsCopiedOnce) {
  struct Case {
    SaveTo save_to;
    bool autocopy;
  };
  // Clipboard output alone, clipboard with automatic copy, PNG with automatic copy and Floating
  // with automatic copy must each give a single "copy" event.
  const Case cases[] = {{SaveTo::Clipboard, false}, {SaveTo::Clipboard, true}, {SaveTo::Png, true},
                        {SaveTo::Floating, true}};
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("save_to " + std::to_string(int(c.save_to)) + " autocopy " + std::to_string(c.autocopy));
    ClipboardChanges changes;
    ObservedPlatform platform(window_.get());
    OutputRequest request = request_for(c.save_to, path(L"once" + std::to_wstring(++run)));
    request.autocopy = c.autocopy;
    request.sound = SoundTiming::After;
    const Image image = structured_image(37, 11);

    EXPECT_FALSE(deliver_output(request, image, Rect{}, platform));

    // One clipboard change in total means an output to the clipboard and the automatic copy are
    // not both carried out.
    EXPECT_EQ(changes.take(), 1);
    EXPECT_EQ(platform.events, (std::vector<std::string>{"copy", "sound"}));
    EXPECT_TRUE(platform.boxes.empty());
    EXPECT_EQ(GetClipboardOwner(), window_.get());
    EXPECT_TRUE(clipboard_holds(CF_DIB, clipboard_dib(image).value()));
  }
}

// This prefix has no printer: the box carries the system's own text for an
// invalid printer, and nothing follows a page that was never printed.
TEST_F(DeliverOutputTest, WithoutAPrinterTheSystemsInvalidPrinterTextIsShown) {
  ObservedPlatform platform(window_.get());
  OutputRequest request = request_for(SaveTo::Printer, path(L"unused"));
  request.autocopy = true;
  request.sound = SoundTiming::After;
  EXPECT_FALSE(deliver_output(request, structured_image(8, 8), Rect{}, platform));
  EXPECT_TRUE(platform.events.empty()) << "no copy or sound after a print that did not happen";
  ASSERT_EQ(platform.boxes.size(), 1u);
  EXPECT_EQ(platform.boxes[0].icon, vantlib::IconKind::Error);
  EXPECT_EQ(platform.boxes[0].title, L"Zelmora");
  // The box text is the heading, a blank line, then the system text for the code.
  EXPECT_EQ(from_wide(platform.boxes[0].text), "Capture failed.\n\n" + system_message_text(0x80070709));
}

TEST_F(DeliverOutputTest, AFolderThatCannotBeMadeShowsTheFolderAndTheSystemsText) {
  write_file(path(L"plain.txt"), "keep");
  const std::string folder = path(L"plain.txt\\shots");
  ObservedPlatform platform(window_.get());
  OutputRequest request = request_for(SaveTo::Png, folder);
  request.autocopy = true;
  request.sound = SoundTiming::After;

  EXPECT_FALSE(deliver_output(request, structured_image(8, 8), Rect{}, platform));

  EXPECT_TRUE(platform.events.empty()) << "no copy or sound after a failed save";
  ASSERT_EQ(platform.boxes.size(), 1u);
  EXPECT_EQ(platform.boxes[0].icon, vantlib::IconKind::Error);
  EXPECT_EQ(platform.boxes[0].title, L"Zelmora");
  const std::string text = from_wide(platform.boxes[0].text);
  // The box text is the heading, a blank line and the folder, followed on the next line by the
  // system text, which must have no further line breaks.
  const std::string head = "Capture failed.\n\n" + folder + "\n";
  ASSERT_TRUE(text.starts_with(head)) << text;
  EXPECT_GT(text.size(), head.size()) << "the system's text is missing";
  EXPECT_EQ(text.find_first_of("\r\n", head.size()), std::string::npos) << text;
}

TEST(Win32OutputPlatform, BoxesCarryTheProductTitleAndTheLanguagesTextsAndDirection) {
  struct Case {
    const char* language;
    std::wstring title;
    std::wstring capture_failed;
    bool right_to_left;
  };
  const Case cases[] = {
      {"en", L"Zelmora", L"Capture failed.", false},
      {"ko", L"Zelmora", L"캡쳐가 실패하였습니다.", false},
      {"ar", L"Zelmora", to_wide(tr(kCaptureFailedKey, "ar")), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    // With no owner window, the boxes are still recorded.
    ObservedPlatform platform(nullptr);
    platform.show_capture_error(c.language, "C:\\shots\nAccess denied.");
    platform.show_information(c.language, "finished text");
    platform.show_error(c.language, "upload text");
    ASSERT_EQ(platform.boxes.size(), 3u);
    EXPECT_EQ(platform.boxes[0].title, c.title);
    // show_capture_error puts the heading and a blank line before the given text, while
    // show_information and show_error show their text unchanged.
    EXPECT_EQ(platform.boxes[0].text, c.capture_failed + L"\n\nC:\\shots\nAccess denied.");
    EXPECT_EQ(platform.boxes[0].icon, vantlib::IconKind::Error);
    EXPECT_EQ(platform.boxes[1].title, c.title);
    EXPECT_EQ(platform.boxes[1].text, L"finished text");
    EXPECT_EQ(platform.boxes[1].icon, vantlib::IconKind::Information);
    EXPECT_EQ(platform.boxes[2].text, L"upload text");
    EXPECT_EQ(platform.boxes[2].icon, vantlib::IconKind::Error);
    for (const Box& box : platform.boxes) EXPECT_EQ(box.right_to_left, c.right_to_left);
  }
}

}  // namespace
}  // namespace zm::test
