#pragma once
// The product's names as other programs and the user see them.
#include <string_view>

namespace zm {

// Also the message-table key of the product name: dialog titles look it up
// with tr_title, so the name is never translated.
inline constexpr std::string_view kProductName = "Zelmora";
inline constexpr std::string_view kProductVersion = "4.9.0";
inline constexpr std::string_view kUserAgent = "Mozilla/5.0 (Windows NT 10.0; Win64; x64)";

// The page the browser opens when the user chooses whole-page capture: the
// product's own site, where the user starts browsing from.
inline constexpr std::string_view kWebStartUrl = "https://www.zelmora.net/n/";

// Single instance and remote control: other processes find us by these.
inline constexpr std::u16string_view kMutexName = u"ZelmoraMutex";
inline constexpr std::u16string_view kMainWindowClass = u"TFrmZelmora";

}  // namespace zm
