#pragma once
// The WebSocket receiver's side of a message: fragments are collected until
// the message is complete, then handed on as text. The browser puts no limit
// on a screenshot's size, so one message is capped; the rest of a message
// over the cap is dropped and only the fact is reported.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "model/web_session.hpp"

namespace zm {

// A legitimate 20 000 000-pixel screenshot answer stays near 110 MB.
inline constexpr std::size_t kMaxMessageBytes = std::size_t{128} << 20;

// Replaces each invalid UTF-8 sequence with U+FFFD (one per maximal invalid
// subpart, as the Unicode standard recommends). Valid text is returned as
// it came, without a copy.
std::string repair_utf8(std::string bytes);

class MessageAssembler {
 public:
  explicit MessageAssembler(std::size_t cap = kMaxMessageBytes) : cap_(cap) {}

  // Adds one received buffer; `last` when it completes the message. Gives a
  // `Text` or an `Oversized` message once the message is complete.
  std::optional<SessionMessage> add(std::span<const std::uint8_t> bytes, bool last);

 private:
  std::size_t cap_;
  std::string buffer_;
  bool oversized_ = false;
};

}  // namespace zm
