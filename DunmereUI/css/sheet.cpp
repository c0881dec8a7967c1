// Reading a stylesheet: statements and blocks found by a single forward
// scan (strings and comments respected, braces counted), each block read
// once, so a sheet of any shape costs time linear in its length. Blocks
// are only read again recursively for @media (one level) and @supports
// (a few levels), which bounds the stack whatever the text.
#include <cstring>

#include "css/declaration_text.hpp"
#include "css/sheet.hpp"
#include "css/tokenizer.hpp"
#include "dom/alloc.hpp"

namespace dunmere::css {
namespace {

using namespace declaration_text;

constexpr std::uint32_t kFirstRuleCapacity = 32;
constexpr std::uint32_t kFirstKeyframesCapacity = 4;
// @supports inside @supports is read up to this many levels.
constexpr std::uint32_t kMaxSupportsBlocks = 4;

// The next "{" or ";" outside strings and comments, or `end`.
std::size_t find_statement_end(const char* text, std::size_t end, std::size_t at) {
  while (at < end) {
    const char c = text[at];
    if (c == '{' || c == ';') return at;
    if (c == '"' || c == '\'') {
      at = skip_string(text, end, at);
    } else if (comment_at(text, end, at)) {
      at = skip_comment(text, end, at);
    } else {
      ++at;
    }
  }
  return end;
}

// The "}" matching the "{" just before `at`, or `end` when the braces never
// balance (the block then runs to the end of the text).
std::size_t find_block_end(const char* text, std::size_t end, std::size_t at) {
  std::size_t depth = 1;
  while (at < end) {
    const char c = text[at];
    if (c == '"' || c == '\'') {
      at = skip_string(text, end, at);
      continue;
    }
    if (comment_at(text, end, at)) {
      at = skip_comment(text, end, at);
      continue;
    }
    if (c == '{') {
      ++depth;
    } else if (c == '}' && --depth == 0) {
      return at;
    }
    ++at;
  }
  return end;
}

// Makes room for one more item: a full array is copied into one twice as
// large in the arena, the old copy left where it was (arenas only grow).
template <class T>
ParseStatus grow(dom::Arena& arena, T*& items, std::uint32_t count, std::uint32_t& capacity, std::uint32_t first) {
  if (count < capacity) return ParseStatus::Ok;
  const std::uint64_t wanted = capacity == 0 ? first : std::uint64_t{capacity} * 2;
  if (wanted > UINT32_MAX) return ParseStatus::OutOfMemory;
  Result<void*> block = arena.allocate(sizeof(T) * static_cast<std::size_t>(wanted), alignof(T) > 8 ? alignof(T) : 8);
  if (!block.ok()) return ParseStatus::OutOfMemory;
  T* copy = static_cast<T*>(block.value());
  if (count > 0) std::memcpy(static_cast<void*>(copy), items, sizeof(T) * count);
  items = copy;
  capacity = static_cast<std::uint32_t>(wanted);
  return ParseStatus::Ok;
}

Result<const char*> copy_text(dom::Arena& arena, std::string_view text) {
  Result<void*> block = arena.allocate(text.size() + 1, 1);
  if (!block.ok()) return block.status();
  char* out = static_cast<char*>(block.value());
  if (!text.empty()) std::memcpy(out, text.data(), text.size());
  return static_cast<const char*>(out);
}

std::string_view unquote(std::string_view text) {
  text = trim(text);
  if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front()) {
    text = trim(text.substr(1, text.size() - 2));
  }
  return text;
}

// The at-keyword's name at the start of a prelude ("media" for "@media
// screen"), and where what follows it begins.
std::string_view at_keyword(std::string_view prelude, std::size_t& rest) {
  Tokenizer tokens(prelude.data(), prelude.size());
  const Token token = tokens.next();
  rest = token.end;
  if (!token.is(TokenKind::AtKeyword)) return {};
  return prelude.substr(token.name_begin, token.name_end - token.name_begin);
}

class SheetReader {
 public:
  explicit SheetReader(Stylesheet& sheet) : sheet_(sheet) {}

  // Reads the statements of text[begin, end). `media` is the enclosing
  // @media condition (null outside one); `supports_depth` counts the
  // enclosing @supports blocks.
  ParseStatus read(const char* text, std::size_t begin, std::size_t end, const MediaCondition* media,
                   bool in_media, std::uint32_t supports_depth) {
    std::size_t at = begin;
    for (;;) {
      at = skip_space_and_comments(text, end, at);
      if (at >= end) return ParseStatus::Ok;
      const std::size_t stop = find_statement_end(text, end, at);
      if (stop >= end) return ParseStatus::Ok;  // a last statement without "{" or ";"
      if (text[stop] == ';') {
        at = stop + 1;
        continue;
      }
      const std::string_view prelude = trim(std::string_view(text + at, stop - at));
      const std::size_t block_begin = stop + 1;
      const std::size_t block_end = find_block_end(text, end, block_begin);
      const ParseStatus status =
          statement(text, prelude, block_begin, block_end, media, in_media, supports_depth);
      if (status == ParseStatus::OutOfMemory) return status;
      at = block_end < end ? block_end + 1 : end;
    }
  }

 private:
  ParseStatus statement(const char* text, std::string_view prelude, std::size_t block_begin, std::size_t block_end,
                        const MediaCondition* media, bool in_media, std::uint32_t supports_depth) {
    const std::string_view block(text + block_begin, block_end - block_begin);
    if (prelude.empty() || prelude.front() != '@') return style_rule(prelude, block, media);
    std::size_t rest = 0;
    const std::string_view name = at_keyword(prelude, rest);
    const std::string_view condition = trim(prelude.substr(rest));
    if (equals_lower(name, "keyframes") && prelude.size() > 10 && !condition.empty()) {
      return keyframes(condition, block);
    }
    if (equals_lower(name, "media")) {
      if (in_media) return ParseStatus::Ok;  // one level only
      Result<MediaCondition*> record = sheet_.arena.allocate_record<MediaCondition>();
      if (!record.ok()) return ParseStatus::OutOfMemory;
      *record.value() = parse_media_condition(condition.data(), condition.size());
      sheet_.flags |= SheetHasMedia;
      return read(text, block_begin, block_end, record.value(), true, supports_depth);
    }
    if (equals_lower(name, "font-face") && condition.empty()) return font_face(block);
    if (equals_lower(name, "supports")) {
      if (supports_depth >= kMaxSupportsBlocks || condition.empty()) return ParseStatus::Ok;
      if (!supports_condition(condition.data(), condition.size())) return ParseStatus::Ok;
      return read(text, block_begin, block_end, media, in_media, supports_depth + 1);
    }
    return ParseStatus::Ok;  // any other at-rule goes with its block
  }

  ParseStatus style_rule(std::string_view prelude, std::string_view block, const MediaCondition* media) {
    if (prelude.empty() || sheet_.atoms == nullptr) return ParseStatus::Ok;
    SelectorList selectors;
    SelectorUse use;
    const ParseStatus parsed =
        parse_selector_list(prelude.data(), prelude.size(), sheet_.arena, *sheet_.atoms, selectors, &use);
    if (parsed == ParseStatus::Invalid) return ParseStatus::Ok;
    if (parsed == ParseStatus::OutOfMemory) return parsed;
    if (selectors.count == 0) return ParseStatus::Ok;
    sheet_.flags |= use.features;
    if (use.attributes.all) {
      sheet_.attributes.all = true;
    } else {
      for (std::uint8_t i = 0; i < use.attributes.count; ++i) {
        sheet_.attributes.add(*sheet_.atoms, use.attributes.names[i]);
      }
    }
    if (grow(sheet_.arena, sheet_.rules, sheet_.rule_count, sheet_.rule_capacity, kFirstRuleCapacity) !=
        ParseStatus::Ok) {
      return ParseStatus::OutOfMemory;
    }
    Rule& rule = sheet_.rules[sheet_.rule_count];
    rule = Rule{};
    rule.selectors = selectors;
    rule.source_index = sheet_.rule_count;
    rule.media = media;
    // Declarations read before a failure stay with the rule, as the rules
    // before it stay with the sheet.
    const ParseStatus read = read_declarations(block.data(), block.size(), sheet_.arena, rule.declarations);
    ++sheet_.rule_count;
    return read;
  }

  ParseStatus keyframes(std::string_view name, std::string_view block) {
    name = unquote(name);
    if (name.empty()) return ParseStatus::Ok;
    if (grow(sheet_.arena, sheet_.keyframes, sheet_.keyframes_count, sheet_.keyframes_capacity,
             kFirstKeyframesCapacity) != ParseStatus::Ok) {
      return ParseStatus::OutOfMemory;
    }
    Result<const char*> copied = copy_text(sheet_.arena, name);
    if (!copied.ok()) return ParseStatus::OutOfMemory;
    KeyframesRule entry;
    entry.name = TextRef{copied.value(), static_cast<std::uint32_t>(name.size())};
    const ParseStatus read = read_keyframes(block.data(), block.size(), sheet_.arena, entry.keyframes);
    if (read == ParseStatus::OutOfMemory) return read;
    sheet_.keyframes[sheet_.keyframes_count++] = entry;
    return ParseStatus::Ok;
  }

  // font-family (quotes removed) and the first url() of src; both needed.
  ParseStatus font_face(std::string_view block) {
    if (sheet_.font_face_count >= kMaxFontFaces || sheet_.atoms == nullptr) return ParseStatus::Ok;
    std::string_view family;
    std::string_view source;
    const char* text = block.data();
    const std::size_t end = block.size();
    std::size_t at = 0;
    while (at < end) {
      // One declaration: up to ";" outside strings, comments and parentheses.
      const std::size_t begin = skip_space_and_comments(text, end, at);
      std::size_t stop = begin;
      std::size_t parens = 0;
      while (stop < end && !(text[stop] == ';' && parens == 0)) {
        const char c = text[stop];
        if (c == '"' || c == '\'') {
          stop = skip_string(text, end, stop);
          continue;
        }
        if (comment_at(text, end, stop)) {
          stop = skip_comment(text, end, stop);
          continue;
        }
        if (c == '(') ++parens;
        if (c == ')' && parens > 0) --parens;
        ++stop;
      }
      const std::string_view declaration(text + begin, stop - begin);
      at = stop + 1;
      const std::size_t colon = declaration.find(':');
      if (colon == std::string_view::npos) continue;
      const std::string_view name = trim(declaration.substr(0, colon));
      const std::string_view value = trim(declaration.substr(colon + 1));
      if (equals_lower(name, "font-family")) {
        family = unquote(value);
      } else if (equals_lower(name, "src")) {
        source = first_url(value);
      }
    }
    if (family.empty() || source.empty()) return ParseStatus::Ok;
    Result<dom::Atom> family_atom = sheet_.atoms->intern(family.data(), family.size());
    if (!family_atom.ok()) return ParseStatus::OutOfMemory;
    Result<dom::Atom> source_atom = sheet_.atoms->intern(source.data(), source.size());
    if (!source_atom.ok()) return ParseStatus::OutOfMemory;
    sheet_.font_faces[sheet_.font_face_count++] = FontFace{family_atom.value(), source_atom.value()};
    return ParseStatus::Ok;
  }

  // What the first url(...) of a src value names, quotes removed.
  static std::string_view first_url(std::string_view value) {
    for (std::size_t i = 0; i + 4 <= value.size(); ++i) {
      if (!equals_lower(value.substr(i, 4), "url(")) continue;
      // Only a whole word: "myurl(" is some other function.
      if (i > 0) {
        const char before = value[i - 1];
        if ((before >= 'a' && before <= 'z') || (before >= 'A' && before <= 'Z') || (before >= '0' && before <= '9') ||
            before == '-' || before == '_')
          continue;
      }
      const std::string_view inside = value.substr(i + 4);
      const std::string_view trimmed = trim(inside);
      if (!trimmed.empty() && (trimmed.front() == '"' || trimmed.front() == '\'')) {
        const std::size_t quote_end = trimmed.find(trimmed.front(), 1);
        if (quote_end == std::string_view::npos) return {};
        return trimmed.substr(1, quote_end - 1);
      }
      const std::size_t close = inside.find(')');
      if (close == std::string_view::npos) return {};
      return unquote(inside.substr(0, close));
    }
    return {};
  }

  Stylesheet& sheet_;
};

}  // namespace

void sheet_clear(Stylesheet& sheet) {
  sheet_release(sheet);
  sheet.arena.rewind(dom::ArenaMark{nullptr, 0, 0});
  sheet.rules = nullptr;
  sheet.rule_count = 0;
  sheet.rule_capacity = 0;
  for (FontFace& face : sheet.font_faces) face = FontFace{};
  sheet.font_face_count = 0;
  sheet.keyframes = nullptr;
  sheet.keyframes_count = 0;
  sheet.keyframes_capacity = 0;
  sheet.flags = 0;
  sheet.attributes = AttributeNames{};
}

void sheet_release(Stylesheet& sheet) {
  // The index is one block of plain records (rule_index.cpp).
  if (sheet.index != nullptr) dom::heap_free(sheet.index);
  sheet.index = nullptr;
}

ParseStatus parse_stylesheet(Stylesheet& sheet, const char* text, std::size_t length) {
  sheet_clear(sheet);
  if (text == nullptr || length == 0) return ParseStatus::Ok;
  return SheetReader(sheet).read(text, 0, length, nullptr, false, 0);
}

const KeyframesRule* find_keyframes(const Stylesheet& sheet, std::string_view name) {
  for (std::uint32_t i = sheet.keyframes_count; i > 0; --i) {
    if (sheet.keyframes[i - 1].name.view() == name) return &sheet.keyframes[i - 1];
  }
  return nullptr;
}

}  // namespace dunmere::css
