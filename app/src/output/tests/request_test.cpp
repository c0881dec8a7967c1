#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "output/messages.hpp"
#include "output/request.hpp"

namespace zm {
namespace {

TEST(MakeOutputRequest, OcrIsReadyOnlyForASelectedIndexInsideTheList) {
  struct Case {
    std::optional<std::size_t> selected;
    std::size_t languages;
    bool ready;
  };
  const Case cases[] = {
      {std::nullopt, 3, false}, {0, 0, false}, {0, 3, true}, {2, 3, true}, {3, 3, false}, {9, 3, false},
  };
  for (const Case& c : cases) {
    AppState state;
    state.ocr_language = c.selected;
    state.ocr_languages.assign(c.languages, "en-US");
    const OutputRequest request = make_output_request(state);
    EXPECT_EQ(request.ocr_ready, c.ready) << c.selected.value_or(99) << " of " << c.languages;
    if (c.ready) {
      EXPECT_EQ(request.ocr_language, *c.selected);
    }
  }
}

TEST(MakeOutputRequest, CopiesThePreferencesAndSharesTheSlots) {
  AppState state;
  state.language = "de";
  state.prefs.path = "/home/u/Shots";
  state.prefs.area = AreaKind::Drag;
  state.prefs.saveto = SaveTo::WebP;
  state.prefs.jpeg_quality = 3;
  state.prefs.webp_quality = 0;
  state.prefs.mouse = false;
  state.prefs.autocopy = true;
  state.prefs.sound = SoundTiming::After;
  state.prefs.append = FileNaming::DateTime;

  const OutputRequest request = make_output_request(state);
  EXPECT_EQ(request.language, "de");
  EXPECT_EQ(request.folder, "/home/u/Shots");
  EXPECT_EQ(request.area, AreaKind::Drag);
  EXPECT_EQ(request.save_to, SaveTo::WebP);
  EXPECT_EQ(request.jpeg_quality, 3u);
  EXPECT_EQ(request.webp_quality, 0u);
  EXPECT_FALSE(request.mouse);
  EXPECT_TRUE(request.autocopy);
  EXPECT_EQ(request.sound, SoundTiming::After);
  EXPECT_EQ(request.file_naming, FileNaming::DateTime);
  // The same slots, not copies: results must reach the state's slots.
  EXPECT_EQ(request.ocr_slot, state.ocr_slot);
  EXPECT_EQ(request.upload_slot, state.upload_slot);
}

TEST(ImageExtension, NamesTheFiveStillFormatsOnly) {
  EXPECT_EQ(image_extension(SaveTo::Png), "png");
  EXPECT_EQ(image_extension(SaveTo::Jpg), "jpg");
  EXPECT_EQ(image_extension(SaveTo::Gif), "gif");
  EXPECT_EQ(image_extension(SaveTo::Bmp), "bmp");
  EXPECT_EQ(image_extension(SaveTo::WebP), "webp");
  for (SaveTo other : {SaveTo::Mp4, SaveTo::Txt, SaveTo::Clipboard, SaveTo::Upload, SaveTo::Printer, SaveTo::Floating,
                       SaveTo::GifVideo, SaveTo::WebPVideo}) {
    EXPECT_EQ(image_extension(other), "") << int(other);
  }
}

TEST(CaptureErrorMessage, PutsTheTranslatedHeadlineAboveABlankLine) {
  EXPECT_EQ(capture_error_message("en", "/shots\nPermission denied"), "Capture failed.\n\n/shots\nPermission denied");
  EXPECT_EQ(capture_error_message("ko", "x"), "캡쳐가 실패하였습니다.\n\nx");
}

}  // namespace
}  // namespace zm
