#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "output/deliver.hpp"

namespace zm {
namespace {

constexpr LocalStamp kNow{2024, 4, 6, 11, 9, 30, 15};
constexpr Rect kRect{10, 20, 12, 21};

std::string format_name(WicFormat format) {
  switch (format) {
    case WicFormat::Png: return "png";
    case WicFormat::Jpeg: return "jpeg";
    case WicFormat::Gif: return "gif";
    case WicFormat::Bmp: return "bmp";
  }
  return "?";
}

// Records every call in order as one line of text; the switches make the
// matching operation fail.
class RecordingPlatform : public OutputPlatform {
 public:
  bool wic_fails = false;
  bool save_fails = false;
  bool clipboard_fails = false;
  std::optional<ErrorText> print_failure;

  std::vector<std::string> calls;
  Bytes saved_bytes;
  Bytes uploaded;
  SharedSlot<OcrOutcome> ocr_slot;
  SharedSlot<UploadOutcome> upload_slot;
  std::vector<Image> images;  // every picture handed on

  std::expected<Bytes, ErrorText> encode_with_wic(const Image&, WicFormat format, std::uint32_t quality) override {
    calls.push_back("wic " + format_name(format) + (format == WicFormat::Jpeg ? " " + std::to_string(quality) : ""));
    if (wic_fails) return std::unexpected(ErrorText::finished("The component is broken."));
    return Bytes{'W', 'I', 'C'};
  }
  std::expected<std::string, ErrorText> save_in_folder(const std::string& folder, FileNaming naming,
                                                       std::string_view extension, const LocalStamp& stamp,
                                                       const Bytes& bytes) override {
    calls.push_back("save " + folder + " " + std::to_string(int(naming)) + " " + std::string(extension) + " " +
                    std::to_string(stamp.year) + "." + std::to_string(stamp.millisecond));
    saved_bytes = bytes;
    if (save_fails) return std::unexpected(ErrorText::finished(folder + "/Z-001.png\nNo space left on device"));
    return folder + "/Z-001.png";
  }
  LocalStamp now() override { return kNow; }
  bool copy_to_clipboard(const Image& image) override {
    calls.push_back("copy");
    images.push_back(image);
    return !clipboard_fails;
  }
  std::expected<void, ErrorText> print_image(const Image& image) override {
    calls.push_back("print");
    images.push_back(image);
    if (print_failure) return std::unexpected(*print_failure);
    return {};
  }
  void open_floating(Image image, const Rect& rect) override {
    calls.push_back("floating " + std::to_string(rect.left) + "," + std::to_string(rect.top) + "," +
                    std::to_string(rect.right) + "," + std::to_string(rect.bottom));
    images.push_back(std::move(image));
  }
  void start_text_recognition(Image image, std::uint64_t language, SharedSlot<OcrOutcome> slot) override {
    calls.push_back("ocr " + std::to_string(language));
    images.push_back(std::move(image));
    ocr_slot = std::move(slot);
  }
  void show_progress(std::string_view text) override { calls.push_back("progress " + std::string(text)); }
  void start_upload(Bytes png, SharedSlot<UploadOutcome> slot) override {
    calls.push_back("upload");
    uploaded = std::move(png);
    upload_slot = std::move(slot);
  }
  void show_capture_error(std::string_view language, std::string_view detail) override {
    calls.push_back("capture error " + std::string(language) + ": " + std::string(detail));
  }
  void show_error(std::string_view language, std::string_view text) override {
    calls.push_back("error " + std::string(language) + ": " + std::string(text));
  }
  void show_information(std::string_view language, std::string_view text) override {
    calls.push_back("information " + std::string(language) + ": " + std::string(text));
  }
  void play_capture_sound() override { calls.push_back("sound"); }
};

Image capture() { return Image{2, 1, {1, 2, 3, 4, 5, 6, 7, 8}}; }

// Both finishing steps switched on, so every case shows whether they ran.
OutputRequest request_for(SaveTo save_to) {
  OutputRequest request;
  request.language = "en";
  request.folder = "/shots";
  request.save_to = save_to;
  request.autocopy = true;
  request.sound = SoundTiming::After;
  request.file_naming = FileNaming::Sequence2;
  request.ocr_slot = make_slot<OcrOutcome>();
  request.upload_slot = make_slot<UploadOutcome>();
  return request;
}

using Calls = std::vector<std::string>;

struct Case {
  std::string what;
  SaveTo save_to;
  std::function<void(OutputRequest&, RecordingPlatform&)> setup;
  Calls calls;
  bool background_job;
};

void none(OutputRequest&, RecordingPlatform&) {}

const Case kCases[] = {
    {"png saved then copy and sound", SaveTo::Png, none, {"wic png", "save /shots 1 png 2024.4", "copy", "sound"},
     false},
    {"gif", SaveTo::Gif, none, {"wic gif", "save /shots 1 gif 2024.4", "copy", "sound"}, false},
    {"bmp", SaveTo::Bmp, none, {"wic bmp", "save /shots 1 bmp 2024.4", "copy", "sound"}, false},
    {"jpg default quality", SaveTo::Jpg, none, {"wic jpeg 90", "save /shots 1 jpg 2024.4", "copy", "sound"}, false},
    {"jpg index 0", SaveTo::Jpg, [](OutputRequest& r, RecordingPlatform&) { r.jpeg_quality = 0; },
     {"wic jpeg 100", "save /shots 1 jpg 2024.4", "copy", "sound"}, false},
    {"jpg index 4", SaveTo::Jpg, [](OutputRequest& r, RecordingPlatform&) { r.jpeg_quality = 4; },
     {"wic jpeg 60", "save /shots 1 jpg 2024.4", "copy", "sound"}, false},
    {"jpg index 7", SaveTo::Jpg, [](OutputRequest& r, RecordingPlatform&) { r.jpeg_quality = 7; },
     {"wic jpeg 90", "save /shots 1 jpg 2024.4", "copy", "sound"}, false},
    {"webp through its own encoder", SaveTo::WebP, none, {"save /shots 1 webp 2024.4", "copy", "sound"}, false},
    {"naming passed on", SaveTo::Png,
     [](OutputRequest& r, RecordingPlatform&) { r.file_naming = FileNaming::DateTime; },
     {"wic png", "save /shots 2 png 2024.4", "copy", "sound"}, false},

    {"encoding failure: no save, no finishing", SaveTo::Png,
     [](OutputRequest&, RecordingPlatform& p) { p.wic_fails = true; },
     {"wic png", "capture error en: The component is broken."}, false},
    {"save failure: its text, no finishing", SaveTo::Jpg,
     [](OutputRequest&, RecordingPlatform& p) { p.save_fails = true; },
     {"wic jpeg 90", "save /shots 1 jpg 2024.4", "capture error en: /shots/Z-001.png\nNo space left on device"},
     false},
    {"autocopy failure after a save", SaveTo::Png,
     [](OutputRequest&, RecordingPlatform& p) { p.clipboard_fails = true; },
     {"wic png", "save /shots 1 png 2024.4", "copy",
      "information en: A program preventing clipboard usage is running.", "sound"},
     false},
    {"no autocopy", SaveTo::Png, [](OutputRequest& r, RecordingPlatform&) { r.autocopy = false; },
     {"wic png", "save /shots 1 png 2024.4", "sound"}, false},
    {"sound before capture is not played here", SaveTo::Png,
     [](OutputRequest& r, RecordingPlatform&) { r.sound = SoundTiming::Before; },
     {"wic png", "save /shots 1 png 2024.4", "copy"}, false},
    {"no sound", SaveTo::Png, [](OutputRequest& r, RecordingPlatform&) { r.sound = SoundTiming::None; },
     {"wic png", "save /shots 1 png 2024.4", "copy"}, false},

    {"text recognition without a language", SaveTo::Txt, none,
     {"capture error en: No text recognition language is available."}, false},
    {"text recognition without a language, Korean", SaveTo::Txt,
     [](OutputRequest& r, RecordingPlatform&) { r.language = "ko"; },
     {"capture error ko: 사용할 수 있는 문자 인식 언어가 없습니다."}, false},
    {"text recognition started, no finishing", SaveTo::Txt,
     [](OutputRequest& r, RecordingPlatform&) {
       r.ocr_ready = true;
       r.ocr_language = 2;
     },
     {"ocr 2"}, true},

    {"clipboard copied once despite autocopy", SaveTo::Clipboard, none, {"copy", "sound"}, false},
    {"clipboard blocked: information, still the sound", SaveTo::Clipboard,
     [](OutputRequest&, RecordingPlatform& p) { p.clipboard_fails = true; },
     {"copy", "information en: A program preventing clipboard usage is running.", "sound"}, false},

    {"upload: finishing first, then png, progress, upload", SaveTo::Upload, none,
     {"copy", "sound", "wic png", "progress Uploading.", "upload"}, true},
    {"upload png failure", SaveTo::Upload, [](OutputRequest&, RecordingPlatform& p) { p.wic_fails = true; },
     {"copy", "sound", "wic png", "error en: Image upload failed."}, false},

    {"printer", SaveTo::Printer, none, {"print", "copy", "sound"}, false},
    {"printer failure: its text, no finishing", SaveTo::Printer,
     [](OutputRequest&, RecordingPlatform& p) { p.print_failure = ErrorText::finished("The printer name is invalid."); },
     {"print", "capture error en: The printer name is invalid."}, false},

    {"floating window at the capture's place", SaveTo::Floating, none, {"floating 10,20,12,21", "copy", "sound"},
     false},

    {"recording outputs: finishing only", SaveTo::Mp4, none, {"copy", "sound"}, false},
    {"animated gif: finishing only", SaveTo::GifVideo, none, {"copy", "sound"}, false},
};

TEST(DeliverOutput, DispatchesAndFinishesAsEachOutputNeeds) {
  for (const Case& c : kCases) {
    OutputRequest request = request_for(c.save_to);
    RecordingPlatform platform;
    c.setup(request, platform);
    EXPECT_EQ(deliver_output(request, capture(), kRect, platform), c.background_job) << c.what;
    EXPECT_EQ(platform.calls, c.calls) << c.what;
    for (const Image& handed : platform.images) EXPECT_EQ(handed.pixels, capture().pixels) << c.what;
  }
}

TEST(DeliverOutput, SavesRealWebpBytesLosslessAtIndexZero) {
  struct WebpCase {
    std::uint32_t index;
    std::string chunk;
  };
  for (const WebpCase& c : {WebpCase{0, "VP8L"}, WebpCase{1, "VP8 "}, WebpCase{7, "VP8 "}}) {
    OutputRequest request = request_for(SaveTo::WebP);
    request.webp_quality = c.index;
    RecordingPlatform platform;
    deliver_output(request, capture(), kRect, platform);
    const Bytes& file = platform.saved_bytes;
    ASSERT_GE(file.size(), 16u) << c.index;
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 12), "WEBP");
    EXPECT_EQ(std::string(file.begin() + 12, file.begin() + 16), c.chunk) << c.index;
  }
}

TEST(DeliverOutput, WebpFailureKeyIsShownInTheRequestLanguage) {
  struct LanguageCase {
    std::string language;
    std::string detail;
  };
  for (const LanguageCase& c : {LanguageCase{"en", "The image to save is empty."},
                                LanguageCase{"ko", "저장할 이미지가 비어 있습니다."}}) {
    OutputRequest request = request_for(SaveTo::WebP);
    request.language = c.language;
    RecordingPlatform platform;
    EXPECT_FALSE(deliver_output(request, Image{}, kRect, platform));
    EXPECT_EQ(platform.calls, Calls{"capture error " + c.language + ": " + c.detail});
  }
}

TEST(DeliverOutput, BackgroundJobsGetTheRequestsSlots) {
  OutputRequest request = request_for(SaveTo::Txt);
  request.ocr_ready = true;
  RecordingPlatform platform;
  ASSERT_TRUE(deliver_output(request, capture(), kRect, platform));
  EXPECT_EQ(platform.ocr_slot, request.ocr_slot);

  request.save_to = SaveTo::Upload;
  ASSERT_TRUE(deliver_output(request, capture(), kRect, platform));
  EXPECT_EQ(platform.upload_slot, request.upload_slot);
  EXPECT_EQ(platform.uploaded, (Bytes{'W', 'I', 'C'}));
}

}  // namespace
}  // namespace zm
