#include "wnd/copydata.hpp"

#include <cstring>
#include <nlohmann/json.hpp>
#include <string>

#include "text/utf16.hpp"

namespace zm {

RemoteCommand decode_copydata(std::uint64_t dw_data, const void* data, std::size_t byte_count) {
  if (dw_data != kCopyDataJson) return RemoteCommand::None;
  if (byte_count == 0 || data == nullptr) return RemoteCommand::None;
  // Half a UTF-16 unit means the sender did not send text.
  if (byte_count % 2 != 0 || byte_count > kMaxCopyDataBytes) return RemoteCommand::None;

  std::u16string units(byte_count / 2, u'\0');
  std::memcpy(units.data(), data, byte_count);  // the sender's buffer need not be aligned
  const auto text = utf16_to_utf8_strict(cut_at_nul(units));
  if (!text) return RemoteCommand::None;

  const auto doc = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object()) return RemoteCommand::None;
  const auto it = doc.find("command");
  if (it == doc.end() || !it->is_string()) return RemoteCommand::None;
  const auto& command = it->get_ref<const std::string&>();
  if (command == "capture") return RemoteCommand::Capture;
  if (command == "about") return RemoteCommand::About;
  return RemoteCommand::None;
}

}  // namespace zm
