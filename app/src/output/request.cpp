#include "output/request.hpp"

#include <iterator>
#include <string>

#include "i18n/language.hpp"
#include "output/messages.hpp"

namespace zm {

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

}  // namespace zm
