#pragma once
// The texts the output module shows. Each key is the Korean text of a row of
// the message table.
#include <string>
#include <string_view>

namespace zm {

inline constexpr std::string_view kCaptureFailedKey = "캡쳐가 실패하였습니다.";
inline constexpr std::string_view kImageEmptyKey = "저장할 이미지가 비어 있습니다.";
inline constexpr std::string_view kWebpEncodeFailedKey = "WebP 인코딩에 실패하였습니다.";
inline constexpr std::string_view kNoOcrLanguageKey = "사용할 수 있는 문자 인식 언어가 없습니다.";
inline constexpr std::string_view kClipboardBlockedKey = "클립보드 사용을 방지하는 프로그램이 실행중입니다.";
inline constexpr std::string_view kUploadFailedKey = "이미지 업로드를 실패하였습니다.";
inline constexpr std::string_view kUploadingKey = "업로드 중입니다.";

// The capture error box's text: "Capture failed." in the language, a blank
// line, then the detail as given (already translated).
std::string capture_error_message(std::string_view language, std::string_view detail);

}  // namespace zm
