#include "output/output.hpp"

#include <iterator>
#include <string>
#include <utility>

#include "i18n/language.hpp"

namespace zm {

namespace {

// A failure text is either a message key or finished text; tr gives finished
// text back unchanged (no key matches it), so every failure can go through it.
std::string shown(std::string_view text, std::string_view language) { return std::string(tr(text, language)); }

bool is_still_image(SaveTo save_to) { return !image_extension(save_to).empty(); }

std::expected<Bytes, ErrorText> encode_still(const OutputRequest& request, const Image& image,
                                             OutputPlatform& platform) {
  switch (request.save_to) {
    case SaveTo::Png:
      return platform.encode_with_wic(image, WicFormat::Png, 100);
    case SaveTo::Jpg:
      return platform.encode_with_wic(image, WicFormat::Jpeg, quality_percent(request.jpeg_quality));
    case SaveTo::Gif:
      return platform.encode_with_wic(image, WicFormat::Gif, 100);
    case SaveTo::Bmp:
      return platform.encode_with_wic(image, WicFormat::Bmp, 100);
    case SaveTo::WebP:
      return encode_webp(image, quality_percent(request.webp_quality));
    default:  // only still formats come here
      return std::unexpected(ErrorText(kImageEmptyKey));
  }
}

// The automatic copy and the sound after capture, shared by every output that
// delivered something.
void finish(const OutputRequest& request, const Image& image, OutputPlatform& platform) {
  if (request.save_to != SaveTo::Clipboard && request.autocopy && !platform.copy_to_clipboard(image)) {
    platform.show_information(request.language, shown(kClipboardBlockedKey, request.language));
  }
  if (request.sound == SoundTiming::After) platform.play_capture_sound();
}

}  // namespace

OutputRequest make_output_request(const AppState& state) {
  OutputRequest request;
  request.ocr_ready = state.ocr_language.has_value() && *state.ocr_language < state.ocr_languages.size();
  request.ocr_language = state.ocr_language.value_or(0);
  request.language = state.language;
  request.folder = state.prefs.path;
  request.ocr_slot = state.ocr_slot;
  request.upload_slot = state.upload_slot;
  request.area = state.prefs.area;
  request.save_to = state.prefs.saveto;
  request.jpeg_quality = state.prefs.jpeg_quality;
  request.webp_quality = state.prefs.webp_quality;
  request.mouse = state.prefs.mouse;
  request.autocopy = state.prefs.autocopy;
  request.sound = state.prefs.sound;
  request.file_naming = state.prefs.append;
  return request;
}

std::uint32_t quality_percent(std::uint32_t index) {
  return index < std::size(kQualityPercents) ? kQualityPercents[index] : 90;
}

std::string_view image_extension(SaveTo save_to) {
  switch (save_to) {
    case SaveTo::Png:
      return "png";
    case SaveTo::Jpg:
      return "jpg";
    case SaveTo::Gif:
      return "gif";
    case SaveTo::Bmp:
      return "bmp";
    case SaveTo::WebP:
      return "webp";
    default:
      return {};
  }
}

std::string capture_error_message(std::string_view language, std::string_view detail) {
  std::string text(tr(kCaptureFailedKey, language));
  text += "\n\n";
  text += detail;
  return text;
}

bool deliver_output(const OutputRequest& request, const Image& image, const Rect& rect, OutputPlatform& platform) {
  const std::string_view language = request.language;

  if (is_still_image(request.save_to)) {
    auto bytes = encode_still(request, image, platform);
    if (!bytes) {
      platform.show_capture_error(language, shown(bytes.error(), language));
      return false;
    }
    const LocalStamp stamp = platform.now();
    auto saved = platform.save_in_folder(request.folder, request.file_naming, image_extension(request.save_to), stamp,
                                         *bytes);
    if (!saved) {
      platform.show_capture_error(language, shown(saved.error(), language));
      return false;
    }
    finish(request, image, platform);
    return false;
  }

  switch (request.save_to) {
    case SaveTo::Txt:
      if (!request.ocr_ready) {
        platform.show_capture_error(language, shown(kNoOcrLanguageKey, language));
        return false;
      }
      platform.start_text_recognition(image, request.ocr_language, request.ocr_slot);
      return true;

    case SaveTo::Clipboard:
      if (!platform.copy_to_clipboard(image)) {
        platform.show_information(language, shown(kClipboardBlockedKey, language));
      }
      finish(request, image, platform);
      return false;

    case SaveTo::Upload: {
      // The sound and the copy come before the upload is even encoded: the
      // capture itself is done, only the transfer is left.
      finish(request, image, platform);
      auto png = platform.encode_with_wic(image, WicFormat::Png, 100);
      if (!png) {
        platform.show_error(language, shown(kUploadFailedKey, language));
        return false;
      }
      platform.show_progress(shown(kUploadingKey, language));
      platform.start_upload(std::move(*png), request.upload_slot);
      return true;
    }

    case SaveTo::Printer:
      if (auto printed = platform.print_image(image); !printed) {
        platform.show_capture_error(language, shown(printed.error(), language));
        return false;
      }
      finish(request, image, platform);
      return false;

    case SaveTo::Floating:
      platform.open_floating(image, rect);
      finish(request, image, platform);
      return false;

    default:
      finish(request, image, platform);
      return false;
  }
}

}  // namespace zm
