#pragma once
// The texts of finding and starting the browser and of the DevTools session.
// Each key is the Korean text of a row of the message table.
#include <string_view>

namespace zm {

inline constexpr std::string_view kBrowserNotInstalledKey = "Edge 또는 Chrome 브라우저가 설치되어 있지 않습니다.";
inline constexpr std::string_view kBrowserExeNotFoundKey = "브라우저 실행 파일을 찾을 수 없습니다.";
inline constexpr std::string_view kBrowserLaunchFailedKey = "브라우저 실행에 실패하였습니다.";
inline constexpr std::string_view kBrowserConnectFailedKey = "브라우저 연결에 실패하였습니다.";
inline constexpr std::string_view kBrowserNotConnectedKey = "브라우저가 연결되어 있지 않습니다.";
inline constexpr std::string_view kCaptureInProgressKey = "이미 캡쳐가 진행 중입니다.";
inline constexpr std::string_view kNoPageTabKey = "캡쳐할 페이지 탭이 없습니다.";
inline constexpr std::string_view kNoVisibleTabKey = "활성(visible) 탭을 찾지 못했습니다.";
inline constexpr std::string_view kCaptureTimedOutKey = "캡쳐 응답 시간이 초과되었습니다.";
inline constexpr std::string_view kPageTooLargeKey = "페이지가 너무 커서 캡쳐할 수 없습니다.";
inline constexpr std::string_view kScreenshotNotReceivedKey = "스크린샷 데이터를 받지 못했습니다.";
inline constexpr std::string_view kBrowserResponseFailedKey = "브라우저 응답을 처리하지 못했습니다.";

}  // namespace zm
