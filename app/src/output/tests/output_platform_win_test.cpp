#include "output/output_platform_win.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/file_system_win.hpp"
#include "test_support_win.hpp"

namespace zm::test {
namespace {

struct Box {
  std::wstring title;
  std::wstring text;
  vantlib::IconKind icon;
};

// The real platform, with message boxes caught before they appear (a modal
// box would block the test) and the outputs that finish a capture recorded.
class ObservedPlatform : public Win32OutputPlatform {
 public:
  std::vector<std::string> events;
  std::vector<Box> boxes;
  std::string expected_file;  // must exist when the sound plays
  bool file_existed_at_sound = false;

  bool copy_to_clipboard(const Image& image) override {
    events.push_back("copy");
    return Win32OutputPlatform::copy_to_clipboard(image);
  }
  void play_capture_sound() override {
    events.push_back("sound");
    file_existed_at_sound = !expected_file.empty() && Win32FileSystem().exists(expected_file);
    Win32OutputPlatform::play_capture_sound();
  }

 protected:
  void show_message_box(const std::wstring& title, const std::wstring& text, vantlib::IconKind icon) override {
    boxes.push_back({title, text, icon});
  }
};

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

using DeliverOutputTest = TempFolderTest;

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
    const std::wstring folder = std::wstring(L"저장 ") + c.name + L"\\sub";
    SCOPED_TRACE(from_wide(folder));
    ObservedPlatform platform;

    EXPECT_FALSE(deliver_output(request_for(c.save_to, path(folder)), image, Rect{}, platform));

    EXPECT_TRUE(platform.boxes.empty());
    EXPECT_EQ(Win32FileSystem().list_names(path(folder)), std::vector<std::string>{from_wide(c.name)});
    const auto file = read_file(path(folder + L"\\" + c.name));
    ASSERT_TRUE(file.has_value());
    const auto decoded = decode(*file);
    ASSERT_TRUE(decoded.has_value());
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
  // The clipboard is a stand-in that reports failure until its own module
  // arrives, so every automatic copy ends in the "clipboard blocked" box.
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
    ObservedPlatform platform;
    platform.expected_file = path(folder + L"\\Z-001.png");
    OutputRequest request = request_for(SaveTo::Png, path(folder));
    request.autocopy = c.autocopy;
    request.sound = c.sound;

    EXPECT_FALSE(deliver_output(request, structured_image(8, 8), Rect{}, platform));

    EXPECT_EQ(platform.events, c.events);
    if (c.sound == SoundTiming::After) {
      EXPECT_TRUE(platform.file_existed_at_sound);
    }
    ASSERT_EQ(platform.boxes.size(), c.autocopy ? 1u : 0u);
    if (c.autocopy) {
      EXPECT_EQ(platform.boxes[0].text, L"A program preventing clipboard usage is running.");
      EXPECT_EQ(platform.boxes[0].icon, vantlib::IconKind::Information);
    }
  }
}

// Until the clipboard and printing module arrives, neither output may claim
// a copy or a page that never happened.
TEST_F(DeliverOutputTest, ClipboardAndPrinterStandInsReportFailure) {
  ObservedPlatform platform;
  OutputRequest request = request_for(SaveTo::Printer, path(L"unused"));
  request.sound = SoundTiming::After;
  EXPECT_FALSE(deliver_output(request, structured_image(8, 8), Rect{}, platform));
  EXPECT_TRUE(platform.events.empty()) << "no sound after a print that did not happen";
  ASSERT_EQ(platform.boxes.size(), 1u);
  EXPECT_EQ(platform.boxes[0].icon, vantlib::IconKind::Error);
  const std::string printed = from_wide(platform.boxes[0].text);
  EXPECT_TRUE(printed.starts_with("Capture failed.\n\n")) << printed;
  EXPECT_GT(printed.size(), std::string("Capture failed.\n\n").size()) << "the system's text is missing";

  ObservedPlatform clipboard;
  EXPECT_FALSE(deliver_output(request_for(SaveTo::Clipboard, path(L"unused")), structured_image(8, 8), Rect{},
                              clipboard));
  EXPECT_EQ(clipboard.events, std::vector<std::string>{"copy"});
  ASSERT_EQ(clipboard.boxes.size(), 1u);
  EXPECT_EQ(clipboard.boxes[0].text, L"A program preventing clipboard usage is running.");
}

TEST_F(DeliverOutputTest, AFolderThatCannotBeMadeShowsTheFolderAndTheSystemsText) {
  write_file(path(L"plain.txt"), "keep");
  const std::string folder = path(L"plain.txt\\shots");
  ObservedPlatform platform;
  OutputRequest request = request_for(SaveTo::Png, folder);
  request.autocopy = true;
  request.sound = SoundTiming::After;

  EXPECT_FALSE(deliver_output(request, structured_image(8, 8), Rect{}, platform));

  EXPECT_TRUE(platform.events.empty()) << "no copy or sound after a failed save";
  ASSERT_EQ(platform.boxes.size(), 1u);
  EXPECT_EQ(platform.boxes[0].icon, vantlib::IconKind::Error);
  EXPECT_EQ(platform.boxes[0].title, L"Zelmora");
  const std::string text = from_wide(platform.boxes[0].text);
  const std::string head = "Capture failed.\n\n" + folder + "\n";
  ASSERT_TRUE(text.starts_with(head)) << text;
  EXPECT_GT(text.size(), head.size()) << "the system's text is missing";
  EXPECT_EQ(text.find_first_of("\r\n", head.size()), std::string::npos) << text;
}

TEST(Win32OutputPlatform, BoxesCarryTheProductTitleAndTheLanguagesTexts) {
  struct Case {
    const char* language;
    std::wstring title;
    std::wstring capture_failed;
  };
  const Case cases[] = {
      {"en", L"Zelmora", L"Capture failed."},
      {"ko", L"Zelmora", L"캡쳐가 실패하였습니다."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    ObservedPlatform platform;
    platform.show_capture_error(c.language, "C:\\shots\nAccess denied.");
    platform.show_information(c.language, "finished text");
    platform.show_error(c.language, "upload text");
    ASSERT_EQ(platform.boxes.size(), 3u);
    EXPECT_EQ(platform.boxes[0].title, c.title);
    EXPECT_EQ(platform.boxes[0].text, c.capture_failed + L"\n\nC:\\shots\nAccess denied.");
    EXPECT_EQ(platform.boxes[0].icon, vantlib::IconKind::Error);
    EXPECT_EQ(platform.boxes[1].title, c.title);
    EXPECT_EQ(platform.boxes[1].text, L"finished text");
    EXPECT_EQ(platform.boxes[1].icon, vantlib::IconKind::Information);
    EXPECT_EQ(platform.boxes[2].text, L"upload text");
    EXPECT_EQ(platform.boxes[2].icon, vantlib::IconKind::Error);
  }
}

}  // namespace
}  // namespace zm::test
