/*
 * Routes a finished capture to its output by request.save_to: still formats are encoded, then
 * saved under a fresh name; the other outputs go to the clipboard, OCR, upload, printer or a
 * floating window. Every successful path ends in finish, which does the automatic copy and the
 * after-capture sound. Each failure is shown to the user here and stops before finish. Only the
 * OCR and upload paths return true, since they leave a job running.
 */
#include "output/deliver.hpp"

#include <string>
#include <utility>

#include "i18n/language.hpp"
#include "output/messages.hpp"
#include "output/webp.hpp"

namespace zm {

namespace {

// A still format is any SaveTo that has a file extension.
bool is_still_image(SaveTo save_to) { return !image_extension(save_to).empty(); }

std::expected<Bytes, ErrorText> encode_still(const OutputRequest& request, const Image& image,
                                             OutputPlatform& platform) {
  switch (request.save_to) {
    case SaveTo::Png:
      // PNG, GIF and BMP always pass a fixed 100; only JPEG and WebP take the request's quality
      // setting.
      return platform.encode_with_wic(image, WicFormat::Png, 100);
    case SaveTo::Jpg:
      return platform.encode_with_wic(image, WicFormat::Jpeg, quality_percent(request.jpeg_quality));
    case SaveTo::Gif:
      return platform.encode_with_wic(image, WicFormat::Gif, 100);
    case SaveTo::Bmp:
      return platform.encode_with_wic(image, WicFormat::Bmp, 100);
    case SaveTo::WebP:
      return encode_webp(image, quality_percent(request.webp_quality));
    // Callers filter with is_still_image first, so any other SaveTo only gets the empty-image
    // message key.
    default:  // only still formats come here
      return std::unexpected(ErrorText::key(kImageEmptyKey));
  }
}

// A message of the table in the request's language.
std::string text_of(std::string_view key, const OutputRequest& request) {
  return std::string(tr(key, request.language));
}

void show_failure(const OutputRequest& request, const ErrorText& error, OutputPlatform& platform) {
  platform.show_capture_error(request.language, translate_error(error, request.language));
}

// The automatic copy and the sound after capture, shared by every output that
// delivered something.
void finish(const OutputRequest& request, const Image& image, OutputPlatform& platform) {
  // The Clipboard output has already copied the picture itself, so autocopy is skipped there to
  // avoid copying twice.
  if (request.save_to != SaveTo::Clipboard && request.autocopy && !platform.copy_to_clipboard(image)) {
    platform.show_information(request.language, text_of(kClipboardBlockedKey, request));
  }
  if (request.sound == SoundTiming::After) platform.play_capture_sound();
}

}  // namespace

bool deliver_output(const OutputRequest& request, const Image& image, const Rect& rect, OutputPlatform& platform) {
  const std::string_view language = request.language;

  if (is_still_image(request.save_to)) {
    auto bytes = encode_still(request, image, platform);
    if (!bytes) {
      show_failure(request, bytes.error(), platform);
      return false;
    }
    // The stamp is taken after encoding, so a date-time name shows when the file was saved.
    const LocalStamp stamp = platform.now();
    auto saved = platform.save_in_folder(request.folder, request.file_naming, image_extension(request.save_to), stamp,
                                         *bytes);
    if (!saved) {
      show_failure(request, saved.error(), platform);
      return false;
    }
    finish(request, image, platform);
    // A saved file leaves no job running, so false.
    return false;
  }

  switch (request.save_to) {
    case SaveTo::Txt:
      // Without a usable recognition language nothing starts and the capture is not finished, so
      // neither the copy nor the sound happens.
      if (!request.ocr_ready) {
        show_failure(request, ErrorText::key(kNoOcrLanguageKey), platform);
        return false;
      }
      platform.start_text_recognition(image, request.ocr_language, request.ocr_slot);
      return true;

    case SaveTo::Clipboard:
      // A blocked clipboard is only reported; finish still runs, so the sound plays after the
      // message.
      if (!platform.copy_to_clipboard(image)) {
        platform.show_information(language, text_of(kClipboardBlockedKey, request));
      }
      finish(request, image, platform);
      return false;

    case SaveTo::Upload: {
      // The sound and the copy come before the upload is even encoded: the
      // capture itself is done, only the transfer is left.
      finish(request, image, platform);
      // Uploads are always PNG; an encoding failure shows the generic upload-failed text rather
      // than the encoder's own error.
      auto png = platform.encode_with_wic(image, WicFormat::Png, 100);
      if (!png) {
        platform.show_error(language, text_of(kUploadFailedKey, request));
        return false;
      }
      platform.show_progress(text_of(kUploadingKey, request));
      // The encoded bytes are moved into the upload job, which runs on after this returns true.
      platform.start_upload(std::move(*png), request.upload_slot);
      return true;
    }

    case SaveTo::Printer:
      if (auto printed = platform.print_image(image); !printed) {
        show_failure(request, printed.error(), platform);
        return false;
      }
      finish(request, image, platform);
      return false;

    case SaveTo::Floating:
      // The floating window gets the capture's rectangle so it can open where the picture was
      // taken.
      platform.open_floating(image, rect);
      finish(request, image, platform);
      return false;

    default:
      // Any other output only runs the finishing steps.
      finish(request, image, platform);
      return false;
  }
}

}  // namespace zm
