#pragma once
// Byte-level helpers shared by the declaration reader, the shorthand
// expansion, the stylesheet reader and var() substitution: scanning past
// strings and comments the way the tokenizer reads them, trimming, and
// growing a declaration block.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "css/declarations.hpp"

namespace dunmere::css::declaration_text {

constexpr bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// `text` equals `lower` (lower-case ASCII) with A-Z compared as a-z.
constexpr bool equals_lower(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (ascii_lower(text[i]) != lower[i]) return false;
  return true;
}

std::string_view trim(std::string_view text);

// `at` is the opening quote: the index just past the string, which ends at
// its quote, before a line feed or at the end (a backslash skips the next
// byte).
std::size_t skip_string(const char* text, std::size_t length, std::size_t at);

// `at` is the "/" of "/*": the index just past the "*/", or the end.
std::size_t skip_comment(const char* text, std::size_t length, std::size_t at);

inline bool comment_at(const char* text, std::size_t length, std::size_t at) {
  return at + 1 < length && text[at] == '/' && text[at + 1] == '*';
}

// Past whitespace and comments from `at`.
std::size_t skip_space_and_comments(const char* text, std::size_t length, std::size_t at);

// Room for `extra` more declarations (the block moves to a larger copy
// when full); OutOfMemory leaves it as it was.
ParseStatus reserve(dom::Arena& arena, DeclarationBlock& block, std::uint32_t extra);

// Copies text bytes into the arena.
ParseStatus copy_bytes(dom::Arena& arena, std::string_view text, const char*& out);

}  // namespace dunmere::css::declaration_text
