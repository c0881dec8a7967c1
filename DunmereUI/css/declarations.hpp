#pragma once
// Reading declaration blocks: the text between the braces of a rule, a
// `style` attribute, an @supports test or a keyframe. Each declaration is
// split off at ";" (outside strings, parentheses and comments), its name
// checked and lower-cased, "!important" taken off, and its value parsed by
// the grammar of its longhand or expanded by its shorthand. A declaration
// that does not parse is dropped and reading goes on with the next.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "css/value.hpp"
#include "dom/arena.hpp"

namespace dunmere::css {

inline constexpr std::size_t declaration_name_max = 47;

struct Declaration {
  // A longhand (0-128), Custom (a "--" name) or PendingShorthand (a
  // shorthand whose value holds var(): `shorthand` says which).
  PropertyId property = PropertyId::Unknown;
  bool important = false;
  ShorthandId shorthand = ShorthandId::Unknown;
  // Custom: the name with its "--", lower-cased like every declaration
  // name; PendingShorthand: the shorthand's name (constant table text, not
  // in the arena).
  TextRef name;
  Value value;
};

// Grows inside the arena it is read into: a full block is copied into one
// twice as large (the old copy stays in the arena until it is dropped).
struct DeclarationBlock {
  Declaration* items = nullptr;
  std::uint32_t count = 0;
  std::uint32_t capacity = 0;
  std::span<const Declaration> view() const { return {items, count}; }
};

// Told about each declaration that was dropped: its name (lower-cased
// when it was a valid name; as written, trimmed, otherwise) - the dump
// tool prints these.
using InvalidDeclarationHook = void (*)(void* context, std::string_view name);

// Appends the declarations of `text` to `block`. Only memory exhaustion
// fails (OutOfMemory); what was read before it stays in the block.
ParseStatus read_declarations(const char* text, std::size_t length, dom::Arena& arena, DeclarationBlock& block,
                              InvalidDeclarationHook hook = nullptr, void* hook_context = nullptr);
inline ParseStatus read_declarations(std::string_view text, dom::Arena& arena, DeclarationBlock& block,
                                     InvalidDeclarationHook hook = nullptr, void* hook_context = nullptr) {
  return read_declarations(text.data(), text.size(), arena, block, hook, hook_context);
}

// Expands one shorthand's value (trimmed, no "!important", no var()) into
// its longhands, appending them to `block` with `important`; inherit and
// initial (and unset) given alone set every longhand so. Invalid leaves
// the block as it was.
ParseStatus expand_shorthand(ShorthandId shorthand, const char* text, std::size_t length, bool important,
                             dom::Arena& arena, DeclarationBlock& block);

// An @supports test "name: value" (without the parentheses): true when it
// would be read as at least one declaration.
bool supports_declaration(const char* text, std::size_t length);

// ------------------------------------------------------------ @keyframes

struct Keyframe {
  float offset = 0.0f;  // 0-1: from = 0, to = 1, p% = p / 100
  DeclarationBlock declarations;
};

struct KeyframeList {
  Keyframe* items = nullptr;
  std::uint32_t count = 0;
  std::uint32_t capacity = 0;
  std::span<const Keyframe> view() const { return {items, count}; }
};

// Reads the body of an @keyframes rule (the text between its outer
// braces): selector lists ("from", "to", percentages 0-100 %, comma
// separated) each with a declaration block. A keyframe whose selector
// does not parse is dropped; each selector of a list gives its own entry
// sharing the declarations, in source order.
ParseStatus read_keyframes(const char* text, std::size_t length, dom::Arena& arena, KeyframeList& out);

}  // namespace dunmere::css
