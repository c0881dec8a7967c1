/*
 * Collects the fragments of one WebSocket message under a byte cap and hands it on as valid UTF-8
 * text. add appends each buffer until the one marked last; once a buffer would pass the cap, the
 * collected bytes are freed and later fragments are ignored until last, which then yields
 * Oversized. repair_utf8 first scans with valid_sequence and returns its argument untouched when
 * every sequence is valid; otherwise it copies the valid prefix, then replaces each maximal
 * invalid subpart with U+FFFD.
 */
#include "web/message_assembly.hpp"

namespace zm {

namespace {

// The UTF-8 form of U+FFFD, appended once for each maximal invalid subpart.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the valid sequence starting at `i`, or 0 with `bad` set to the
// number of bytes that form its maximal invalid subpart.
std::size_t valid_sequence(const std::string& s, std::size_t i, std::size_t& bad) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  // Only the second byte of a sequence has narrowed bounds: E0 and F0 raise the floor to refuse
  // overlong forms, ED lowers the ceiling to refuse surrogates, F4 lowers it to stay at or below
  // U+10FFFF.
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    bad = 1;
    return 0;
  }
  std::size_t k = 1;
  for (; k < length; ++k) {
    // A sequence cut off by the end of the text counts as invalid: E2 82 at the end stops with k
    // at 2, so both bytes become one U+FFFD.
    if (i + k >= s.size()) break;
    const unsigned char c = byte(i + k);
    const unsigned char lo = k == 1 ? low : 0x80;
    const unsigned char hi = k == 1 ? high : 0xBF;
    if (c < lo || c > hi) break;
  }
  if (k == length) return length;
  // bad counts the lead plus the continuation bytes that fit; for E0 80 that is 1, so 80 is
  // checked again and gets a replacement of its own.
  bad = k;
  return 0;
}

}  // namespace

std::string repair_utf8(std::string bytes) {
  std::size_t i = 0;
  std::size_t bad = 0;
  while (i < bytes.size()) {
    const std::size_t n = valid_sequence(bytes, i, bad);
    if (n == 0) break;
    i += n;
  }
  // The parameter itself goes back, moved, so all-valid text is never copied.
  if (i == bytes.size()) return bytes;
  std::string out;
  out.reserve(bytes.size() + 16);
  out.append(bytes, 0, i);
  while (i < bytes.size()) {
    const std::size_t n = valid_sequence(bytes, i, bad);
    if (n == 0) {
      out.append(kReplacement);
      i += bad;
    } else {
      out.append(bytes, i, n);
      i += n;
    }
  }
  return out;
}

std::optional<SessionMessage> MessageAssembler::add(std::span<const std::uint8_t> bytes, bool last) {
  if (!oversized_) {
    // buffer_ never exceeds cap_, so the subtraction cannot wrap.
    if (bytes.size() > cap_ - buffer_.size()) {
      oversized_ = true;
      // Swapping with an empty string frees the buffer, where clear would keep its capacity.
      std::string().swap(buffer_);
    } else {
      buffer_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
  }
  if (!last) return std::nullopt;
  if (oversized_) {
    // Cleared so that the next message is collected afresh.
    oversized_ = false;
    return SessionMessage{session_message::Oversized{}};
  }
  std::string complete = std::move(buffer_);
  // Gives the moved-from string a known empty state for the next message.
  buffer_ = std::string();
  return SessionMessage{session_message::Text{repair_utf8(std::move(complete))}};
}

}  // namespace zm
