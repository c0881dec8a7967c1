/*
 * Reads CSS declaration text into DeclarationBlock arrays kept in an arena, and reads @keyframes
 * bodies into keyframe lists. read_declarations splits the text at top-level semicolons, and
 * read_one sorts each piece. A custom property (--name) keeps its raw text, and a value that calls
 * var() is stored unparsed, as a pending shorthand carrying its name when the property is a
 * shorthand. Every other value goes through parse_longhand or expand_shorthand. Invalid pieces are
 * reported to the optional hook and skipped, and only OutOfMemory stops reading. read_keyframes
 * finds each selector list and its braced body, reads the body once, and appends one Keyframe per
 * selector, all sharing that block.
 */
#include "css/declarations.hpp"

#include <cstring>
#include <type_traits>

#include "css/declaration_text.hpp"
#include "css/grammar.hpp"
#include "css/tokenizer.hpp"

namespace dunmere::css {

namespace declaration_text {

std::string_view trim(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && is_space(text[begin])) ++begin;
  while (end > begin && is_space(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

std::size_t skip_string(const char* text, std::size_t length, std::size_t at) {
  const char quote = text[at];
  std::size_t i = at + 1;
  while (i < length) {
    const char c = text[i];
    if (c == quote) return i + 1;
    // An unclosed string ends before the line feed, so scanning resumes at the line feed itself.
    if (c == '\n') return i;
    // A backslash skips the escaped byte, so \" does not close the string. A backslash in the last
    // byte steps past length, and the loop then returns length.
    i += c == '\\' ? 2 : 1;
  }
  return length;
}

std::size_t skip_comment(const char* text, std::size_t length, std::size_t at) {
  for (std::size_t i = at + 2; i + 1 < length; ++i)
    if (text[i] == '*' && text[i + 1] == '/') return i + 2;
  return length;
}

std::size_t skip_space_and_comments(const char* text, std::size_t length, std::size_t at) {
  while (at < length) {
    if (is_space(text[at])) {
      ++at;
    } else if (comment_at(text, length, at)) {
      at = skip_comment(text, length, at);
    } else {
      break;
    }
  }
  return at;
}

// Blocks and keyframe lists grow by doubling inside the arena; the old
// copy stays behind until the arena is dropped, which keeps reading linear.
template <class List>
ParseStatus reserve_items(dom::Arena& arena, List& list, std::uint64_t extra) {
  using Item = std::remove_pointer_t<decltype(list.items)>;
  // The sum is taken in 64 bits so a large `extra` cannot wrap around.
  const std::uint64_t needed = std::uint64_t{list.count} + extra;
  if (needed <= list.capacity) return ParseStatus::Ok;
  // Capacity grows 0 to 8, then 8 to 16, and so on; when doubling is not enough it jumps straight
  // to the need (8 full plus 20 extra gives 28, not 16).
  std::uint64_t capacity = list.capacity < 8 ? 8 : std::uint64_t{list.capacity} * 2;
  if (capacity < needed) capacity = needed;
  // The capacity field is 32-bit, so a larger request is reported as OutOfMemory.
  if (capacity > UINT32_MAX) return ParseStatus::OutOfMemory;
  Result<void*> storage = arena.allocate(static_cast<std::size_t>(capacity) * sizeof(Item),
                                         alignof(Item) > dom::kRecordAlignment ? alignof(Item) : dom::kRecordAlignment);
  if (!storage.ok()) return ParseStatus::OutOfMemory;
  auto* items = static_cast<Item*>(storage.value());
  // Existing items are copied into the new storage, and the list points there from now on; the old
  // storage is never reused.
  if (list.count > 0) std::memcpy(static_cast<void*>(items), list.items, list.count * sizeof(Item));
  list.items = items;
  list.capacity = static_cast<std::uint32_t>(capacity);
  return ParseStatus::Ok;
}

ParseStatus reserve(dom::Arena& arena, DeclarationBlock& block, std::uint32_t extra) {
  return reserve_items(arena, block, extra);
}

ParseStatus copy_bytes(dom::Arena& arena, std::string_view text, const char*& out) {
  // Empty text yields a null pointer with no allocation, so callers must pair `out` with a zero
  // length.
  if (text.empty()) {
    out = nullptr;
    return ParseStatus::Ok;
  }
  Result<void*> storage = arena.allocate(text.size(), 1);
  if (!storage.ok()) return ParseStatus::OutOfMemory;
  std::memcpy(storage.value(), text.data(), text.size());
  out = static_cast<const char*>(storage.value());
  return ParseStatus::Ok;
}

}  // namespace declaration_text

namespace {

using namespace declaration_text;

// The end of the declaration starting at `at`: the next ";" outside
// strings, parentheses and comments, or the end of the text.
std::size_t declaration_end(const char* text, std::size_t length, std::size_t at) {
  // depth counts unclosed "(" so a ";" inside url(...) or a var() fallback does not split the
  // declaration; an extra ")" at depth zero is ignored. In "a: f(x;y); b: c" the first piece ends
  // at the second ";".
  std::size_t depth = 0;
  std::size_t i = at;
  while (i < length) {
    const char c = text[i];
    if (c == '"' || c == '\'') {
      i = skip_string(text, length, i);
      continue;
    }
    if (comment_at(text, length, i)) {
      i = skip_comment(text, length, i);
      continue;
    }
    if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (depth > 0) --depth;
    } else if (c == ';' && depth == 0) {
      return i;
    }
    ++i;
  }
  return length;
}

constexpr bool is_name_byte(char c) {
  const auto b = static_cast<unsigned char>(c);
  // Bytes from 0x80 up count as name bytes, so a non-ASCII identifier ending just before "var("
  // also blocks the match.
  return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '-' || b == '_' ||
         b >= 0x80;
}

// Whether the value calls var() (outside strings and comments; "xvar(" is
// another function). Substitution happens at computed-value time, so such
// a value cannot be checked now.
bool calls_var(std::string_view value) {
  const char* text = value.data();
  const std::size_t length = value.size();
  std::size_t i = 0;
  while (i < length) {
    const char c = text[i];
    if (c == '"' || c == '\'') {
      i = skip_string(text, length, i);
      continue;
    }
    if (comment_at(text, length, i)) {
      i = skip_comment(text, length, i);
      continue;
    }
    // "VAR(" matches, while "xvar(" and "-var(" do not, because the byte before them is a name
    // byte.
    if ((c == 'v' || c == 'V') && i + 4 <= length && equals_lower(value.substr(i, 4), "var(") &&
        (i == 0 || !is_name_byte(text[i - 1])))
      return true;
    ++i;
  }
  return false;
}

// Takes a trailing "!important" (any case, whitespace allowed after the
// "!") off `value`. Values of ten bytes or fewer are left alone: the
// shortest important value needs more than the bare marker.
bool take_important(std::string_view& value) {
  constexpr std::string_view marker = "important";
  if (value.size() <= 10) return false;
  // Most values neither end in the marker nor hold a comment that could
  // follow it: no need to scan those.
  const char last = value.back();
  if (last != 't' && last != 'T' && value.find("/*") == std::string_view::npos) return false;
  // A comment after the marker ("red !important /* why */") still leaves
  // it at the end of what the value says.
  std::size_t end = 0;
  // After the loop, end is just past the last non-space byte outside comments. A quoted string is
  // skipped whole, so a string that ends the value leaves its closing quote there and the marker
  // check fails.
  for (std::size_t i = 0; i < value.size();) {
    if (comment_at(value.data(), value.size(), i)) {
      i = skip_comment(value.data(), value.size(), i);
      continue;
    }
    const std::size_t next =
        value[i] == '"' || value[i] == '\'' ? skip_string(value.data(), value.size(), i) : i + 1;
    if (!is_space(value[i])) end = next;
    i = next;
  }
  // The marker is compared case-insensitively, so "IMPORTANT" counts.
  if (end < marker.size() || !equals_lower(value.substr(end - marker.size(), marker.size()), marker)) return false;
  std::size_t at = end - marker.size();
  while (at > 0 && is_space(value[at - 1])) --at;
  if (at == 0 || value[at - 1] != '!') return false;
  value = trim(value.substr(0, at - 1));
  return true;
}

ParseStatus append(dom::Arena& arena, DeclarationBlock& block, const Declaration& declaration) {
  // reserve may move block.items, so the slot is only written after it succeeds.
  const ParseStatus room = reserve(arena, block, 1);
  if (room != ParseStatus::Ok) return room;
  block.items[block.count++] = declaration;
  return ParseStatus::Ok;
}

void report(InvalidDeclarationHook hook, void* context, std::string_view name) {
  if (hook != nullptr) hook(context, name);
}

ParseStatus read_one(const char* text, std::size_t length, dom::Arena& arena, DeclarationBlock& block,
                     InvalidDeclarationHook hook, void* hook_context) {
  const std::size_t begin = skip_space_and_comments(text, length, 0);
  // An empty piece, as between ";;", is not reported.
  if (begin == length) return ParseStatus::Ok;  // nothing between two ";"
  // The name runs to the first colon; a piece without any colon is reported whole.
  const void* colon_at = std::memchr(text + begin, ':', length - begin);
  if (colon_at == nullptr) {
    report(hook, hook_context, trim(std::string_view(text + begin, length - begin)));
    return ParseStatus::Ok;
  }
  const auto colon = static_cast<std::size_t>(static_cast<const char*>(colon_at) - text);
  const std::string_view written = trim(std::string_view(text + begin, colon - begin));
  // A name longer than declaration_name_max would not fit the lower-case buffer, so it is reported
  // as invalid.
  if (written.empty() || written.size() > declaration_name_max) {
    report(hook, hook_context, written);
    return ParseStatus::Ok;
  }
  char lower[declaration_name_max];
  // Every name is lower-cased, custom property names included, so "--Foo" is stored as "--foo".
  for (std::size_t i = 0; i < written.size(); ++i) lower[i] = ascii_lower(written[i]);
  const std::string_view name(lower, written.size());

  std::string_view value = trim(std::string_view(text + colon + 1, length - colon - 1));
  Declaration declaration;
  // !important is removed before the empty check, so "color: !important" is reported as empty.
  declaration.important = take_important(value);
  if (value.empty()) {
    report(hook, hook_context, name);
    return ParseStatus::Ok;
  }

  if (name.size() >= 2 && name[0] == '-' && name[1] == '-') {
    // Both parts are copied into the arena: `lower` is a stack buffer, and the value points into
    // the caller's text.
    const char* name_copy = nullptr;
    const char* value_copy = nullptr;
    if (copy_bytes(arena, name, name_copy) != ParseStatus::Ok ||
        copy_bytes(arena, value, value_copy) != ParseStatus::Ok)
      return ParseStatus::OutOfMemory;
    declaration.property = PropertyId::Custom;
    declaration.name = TextRef{name_copy, static_cast<std::uint32_t>(name.size())};
    declaration.value.kind = ValueKind::Text;
    declaration.value.data = value_copy;
    declaration.value.count = static_cast<std::uint32_t>(value.size());
    return append(arena, block, declaration);
  }

  // A shorthand is looked up only when no longhand has the name.
  const PropertyId property = property_lookup(name.data(), name.size());
  const ShorthandId shorthand =
      property == PropertyId::Unknown ? shorthand_lookup(name.data(), name.size()) : ShorthandId::Unknown;
  if (property == PropertyId::Unknown && shorthand == ShorthandId::Unknown) {
    report(hook, hook_context, name);
    return ParseStatus::Ok;
  }

  if (calls_var(value)) {
    // The stored length is 32-bit, so a longer value is reported instead of being truncated.
    if (value.size() > UINT32_MAX) {
      report(hook, hook_context, name);
      return ParseStatus::Ok;
    }
    const char* value_copy = nullptr;
    if (copy_bytes(arena, value, value_copy) != ParseStatus::Ok) return ParseStatus::OutOfMemory;
    declaration.value.kind = ValueKind::Unparsed;
    declaration.value.data = value_copy;
    declaration.value.count = static_cast<std::uint32_t>(value.size());
    if (property != PropertyId::Unknown) {
      declaration.property = property;
    } else {
      // The shorthand's name is constant table text: nothing to copy.
      const std::string_view shorthand_text = shorthand_name(shorthand);
      declaration.property = PropertyId::PendingShorthand;
      declaration.shorthand = shorthand;
      declaration.name = TextRef{shorthand_text.data(), static_cast<std::uint32_t>(shorthand_text.size())};
    }
    return append(arena, block, declaration);
  }

  ParseStatus status;
  if (property != PropertyId::Unknown) {
    declaration.property = property;
    // parse_longhand writes into declaration.value; the declaration is appended only on Ok.
    status = parse_longhand(property, value.data(), value.size(), arena, declaration.value);
    if (status == ParseStatus::Ok) return append(arena, block, declaration);
  } else {
    // expand_shorthand appends its longhands to the block itself, carrying the importance with
    // them.
    status = expand_shorthand(shorthand, value.data(), value.size(), declaration.important, arena, block);
  }
  // Invalid is reported and reading goes on; OutOfMemory is passed up to stop the caller.
  if (status == ParseStatus::Invalid) {
    report(hook, hook_context, name);
    return ParseStatus::Ok;
  }
  return status;
}

}  // namespace

ParseStatus read_declarations(const char* text, std::size_t length, dom::Arena& arena, DeclarationBlock& block,
                              InvalidDeclarationHook hook, void* hook_context) {
  // Null text reads nothing and succeeds.
  if (text == nullptr) return ParseStatus::Ok;
  std::size_t at = 0;
  while (at < length) {
    const std::size_t end = declaration_end(text, length, at);
    // read_one gets a pointer to its piece, so its indices start at 0.
    const ParseStatus status = read_one(text + at, end - at, arena, block, hook, hook_context);
    if (status == ParseStatus::OutOfMemory) return status;
    // Stepping one past `end` skips the ";"; when `end` is `length`, the loop ends.
    at = end + 1;
  }
  return ParseStatus::Ok;
}

bool supports_declaration(const char* text, std::size_t length) {
  // The test's value is read once and thrown away; small chunks keep a
  // short test from taking a full-sized one.
  dom::Arena scratch(4096);
  DeclarationBlock block;
  // No hook is passed. A declaration that is invalid or runs out of memory leaves the block empty,
  // so the test is false; a shorthand counts when it expands into at least one longhand.
  read_declarations(text, length, scratch, block);
  return block.count > 0;
}

// ------------------------------------------------------------ @keyframes

namespace {

// One selector of a keyframe: from, to or a percentage 0-100 (comments
// around it allowed, as anywhere between tokens).
bool keyframe_offset(std::string_view selector, float& offset) {
  Tokenizer tokens(selector.data(), selector.size());
  const Token token = tokens.next_significant();
  // A selector must be exactly one significant token, so "50% 60%" fails.
  if (!tokens.next_significant().is(TokenKind::End)) return false;
  if (token.is(TokenKind::Ident)) {
    if (name_equals(selector.data(), token, "from")) {
      offset = 0.0f;
      return true;
    }
    if (name_equals(selector.data(), token, "to")) {
      offset = 1.0f;
      return true;
    }
    return false;
  }
  if (!token.is(TokenKind::Percentage) || token.has(TokenNotFinite)) return false;
  // This negated test also rejects NaN.
  if (!(token.value >= 0.0f && token.value <= 100.0f)) return false;
  // 50% gives 0.5, 100% gives 1.
  offset = token.value / 100.0f;
  return true;
}

// Calls `each` with the offset of every selector of the list; false (and
// no calls after the bad one) when one does not parse.
template <class Each>
bool for_each_selector(std::string_view list, Each each) {
  std::size_t at = 0;
  for (;;) {
    const std::size_t comma = list.find(',', at);
    // The list is split at every raw comma. An empty piece, as after a trailing comma, gives only
    // End, which is neither an identifier nor a percentage, so the list fails.
    const std::string_view selector = list.substr(at, comma == std::string_view::npos ? list.size() - at : comma - at);
    float offset = 0.0f;
    if (!keyframe_offset(selector, offset)) return false;
    if (!each(offset)) return false;
    if (comma == std::string_view::npos) return true;
    at = comma + 1;
  }
}

ParseStatus reserve_keyframes(dom::Arena& arena, KeyframeList& list, std::uint64_t extra) {
  return reserve_items(arena, list, extra);
}

}  // namespace

ParseStatus read_keyframes(const char* text, std::size_t length, dom::Arena& arena, KeyframeList& out) {
  if (text == nullptr) return ParseStatus::Ok;
  std::size_t at = 0;
  while (at < length) {
    at = skip_space_and_comments(text, length, at);
    if (at >= length) break;
    // The selector list runs to the block's "{"; a stray ";" or "}" ends
    // whatever came before it, which is dropped.
    std::size_t i = at;
    bool stray = false;
    while (i < length && text[i] != '{') {
      if (text[i] == '"' || text[i] == '\'') {
        i = skip_string(text, length, i);
        continue;
      }
      if (comment_at(text, length, i)) {
        i = skip_comment(text, length, i);
        continue;
      }
      // A ";" or "}" met before any "{" ends the selector text; reading resumes just past that
      // byte.
      if (text[i] == ';' || text[i] == '}') {
        stray = true;
        break;
      }
      ++i;
    }
    if (stray) {
      at = i + 1;
      continue;
    }
    // Text that ends before a "{" holds no more rules.
    if (i >= length) break;  // a selector list without a block
    const std::string_view selectors(text + at, i - at);
    const std::size_t body = i + 1;
    // depth follows nested braces, so the body ends at its matching "}" or at the end of the text.
    std::size_t depth = 1;
    std::size_t end = body;
    while (end < length) {
      const char c = text[end];
      if (c == '"' || c == '\'') {
        end = skip_string(text, length, end);
        continue;
      }
      if (comment_at(text, length, end)) {
        end = skip_comment(text, length, end);
        continue;
      }
      if (c == '{') {
        ++depth;
      } else if (c == '}' && --depth == 0) {
        break;
      }
      ++end;
    }
    at = end + 1;

    std::uint64_t selector_count = 0;
    // A first pass counts and checks the whole selector list before anything is written. One bad
    // selector drops the whole rule, and the exact count is known for reserve.
    if (!for_each_selector(selectors, [&selector_count](float) {
          ++selector_count;
          return true;
        }))
      continue;
    DeclarationBlock declarations;
    // The body is read once, and every keyframe from this list shares the same DeclarationBlock.
    if (read_declarations(text + body, end - body, arena, declarations) == ParseStatus::OutOfMemory)
      return ParseStatus::OutOfMemory;
    // Room is reserved before the second pass, so the writes below stay within capacity. That pass
    // sees the same text the first one accepted, so it adds exactly selector_count keyframes.
    if (reserve_keyframes(arena, out, selector_count) != ParseStatus::Ok) return ParseStatus::OutOfMemory;
    for_each_selector(selectors, [&out, &declarations](float offset) {
      out.items[out.count++] = Keyframe{offset, declarations};
      return true;
    });
  }
  return ParseStatus::Ok;
}

}  // namespace dunmere::css
