#pragma once
// A screenshot answer is one JSON object holding a base64 string of up to a
// hundred megabytes. Handing all of it to the JSON library costs a second
// and a parsed copy of the string; the string itself needs no parsing. So
// long plain strings are cut out of a large message first, each replaced by
// a short placeholder, the JSON library parses the small rest, and the
// caller reads a placeholder's string straight from the original text.
//
// The cut changes nothing about what the message means: a string is cut only
// when it is certainly valid JSON as written (printable ASCII, no escapes),
// so the rest is valid JSON exactly when the whole message was, and
// placeholders are told apart from anything the message itself could hold
// (see cut_long_strings).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zm {

struct CutLimits {
  // Smaller messages are parsed whole: nothing to gain.
  std::size_t min_message = std::size_t{1} << 20;
  // A string with at least this many bytes between its quotes is cut.
  std::size_t min_string = std::size_t{64} << 10;
};

struct CutText {
  // The message with each cut string replaced by its placeholder; empty
  // when nothing was cut (parse the message itself then).
  std::string skeleton;
  // What lay between the quotes of each cut string, in order, as views into
  // the message.
  std::vector<std::string_view> strings;

  bool cut() const { return !strings.empty(); }
};

// Cuts the long strings out of `text`. Placeholders are the string U+0000
// followed by the cut's number in decimal; a message that spells U+0000
// anywhere (the escape "\u0000", the only way a JSON text can hold that
// character) is left uncut, so after a cut a parsed string beginning with
// U+0000 can only be a placeholder.
CutText cut_long_strings(std::string_view text, const CutLimits& limits = {});

// The cut string a parsed value stands for, or nothing when the value is no
// placeholder of this cut.
std::optional<std::string_view> cut_string(const CutText& cut, std::string_view value);

}  // namespace zm
