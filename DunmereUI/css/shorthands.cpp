// Shorthand expansion. Every component is parsed by the grammar of the
// longhand it lands in, so a shorthand accepts exactly what its longhands
// accept; the code here only decides which text goes where. Longhands the
// value leaves out are reset to `initial`, as CSS resets them.
#include <cstring>

#include "css/declaration_text.hpp"
#include "css/declarations.hpp"
#include "css/grammar.hpp"

namespace dunmere::css {
namespace {

using namespace declaration_text;
using P = PropertyId;
using S = ShorthandId;

// A component of a shorthand's value: [begin, end) in its text. A "/" at
// the top level is a component of its own.
struct Part {
  std::size_t begin = 0;
  std::size_t end = 0;
  bool slash = false;
};

// Splits at whitespace and comments outside parentheses and strings.
class PartReader {
 public:
  PartReader(const char* text, std::size_t length) : text_(text), length_(length) {}

  bool next(Part& part) {
    while (at_ < length_) {
      if (is_space(text_[at_])) {
        ++at_;
      } else if (comment_at(text_, length_, at_)) {
        at_ = skip_comment(text_, length_, at_);
      } else {
        break;
      }
    }
    if (at_ >= length_) return false;
    part.begin = at_;
    if (text_[at_] == '/') {
      part.end = ++at_;
      part.slash = true;
      return true;
    }
    part.slash = false;
    std::size_t depth = 0;
    while (at_ < length_) {
      const char c = text_[at_];
      if (c == '"' || c == '\'') {
        at_ = skip_string(text_, length_, at_);
        continue;
      }
      if (depth == 0 && (is_space(c) || c == '/')) break;
      if (comment_at(text_, length_, at_)) {
        at_ = skip_comment(text_, length_, at_);
        continue;
      }
      if (c == '(') {
        ++depth;
      } else if (c == ')' && depth > 0) {
        --depth;
      }
      ++at_;
    }
    part.end = at_;
    return true;
  }

 private:
  const char* text_;
  std::size_t length_;
  std::size_t at_ = 0;
};

// Enough for the longest shorthand value (background: colour, image, two
// position and two size parts around a "/", repeat, and its ignored
// keywords); anything longer cannot be valid.
constexpr std::size_t part_max = 16;

struct Parts {
  Part items[part_max];
  std::size_t count = 0;
};

// False when the value has more parts than any shorthand takes.
bool split_parts(const char* text, std::size_t length, Parts& parts) {
  PartReader reader(text, length);
  Part part;
  while (reader.next(part)) {
    if (parts.count == part_max) return false;
    parts.items[parts.count++] = part;
  }
  return true;
}

// The longhand values a shorthand produces, all of its longhands in table
// order, each `initial` until the value sets it.
class Expansion {
 public:
  explicit Expansion(ShorthandId shorthand) {
    const std::span<const PropertyId> longhands = shorthand_longhands(shorthand);
    count_ = longhands.size();
    for (std::size_t i = 0; i < count_; ++i) {
      properties_[i] = longhands[i];
      values_[i] = Value::make_keyword(KeywordId::Initial);
    }
  }

  void set(PropertyId property, const Value& value) {
    for (std::size_t i = 0; i < count_; ++i)
      if (properties_[i] == property) values_[i] = value;
  }
  void set_all(const Value& value) {
    for (std::size_t i = 0; i < count_; ++i) values_[i] = value;
  }
  std::size_t count() const { return count_; }
  PropertyId property(std::size_t i) const { return properties_[i]; }

  ParseStatus commit(bool important, dom::Arena& arena, DeclarationBlock& block) const {
    const ParseStatus room = reserve(arena, block, static_cast<std::uint32_t>(count_));
    if (room != ParseStatus::Ok) return room;
    for (std::size_t i = 0; i < count_; ++i) {
      Declaration declaration;
      declaration.property = properties_[i];
      declaration.important = important;
      declaration.value = values_[i];
      block.items[block.count++] = declaration;
    }
    return ParseStatus::Ok;
  }

 private:
  PropertyId properties_[shorthand_longhand_max];
  Value values_[shorthand_longhand_max];
  std::size_t count_ = 0;
};

bool cascade_keyword(const Value& value) {
  return value.kind == ValueKind::Keyword &&
         (value.keyword == KeywordId::Inherit || value.keyword == KeywordId::Initial ||
          value.keyword == KeywordId::Unset);
}

// Parses `text` as a value of `property`. inherit, initial and unset are
// whole values only, so inside a shorthand they are invalid. A refused try
// gives back what it took from the arena, since shorthands try several
// longhands on the same component.
ParseStatus parse_as(PropertyId property, std::string_view text, dom::Arena& arena, Value& out) {
  const dom::ArenaMark mark = arena.mark();
  Value value;
  const ParseStatus status = parse_longhand(property, text.data(), text.size(), arena, value);
  if (status == ParseStatus::Ok && cascade_keyword(value)) {
    arena.rewind(mark);
    return ParseStatus::Invalid;
  }
  if (status == ParseStatus::Invalid) arena.rewind(mark);
  if (status == ParseStatus::Ok) out = value;
  return status;
}

class Expander {
 public:
  Expander(ShorthandId shorthand, const char* text, std::size_t length, dom::Arena& arena)
      : shorthand_(shorthand), text_(text), length_(length), arena_(arena), expansion_(shorthand) {}

  ParseStatus run() {
    if (!split_parts(text_, length_, parts_)) return ParseStatus::Invalid;
    switch (shorthand_) {
      case S::Margin:
      case S::Padding:
      case S::Inset:
      case S::BorderWidth:
      case S::BorderColor:
      case S::BorderRadius:
        return sides();
      case S::MarginInline:
      case S::PaddingInline:
      case S::InsetInline:
      case S::MarginBlock:
      case S::PaddingBlock:
      case S::InsetBlock:
      case S::Gap:
      case S::GridGap:
      case S::PlaceContent:
      case S::PlaceItems:
      case S::PlaceSelf:
      case S::BorderSpacing:
        return pair();
      case S::Border:
      case S::BorderTop:
      case S::BorderRight:
      case S::BorderBottom:
      case S::BorderLeft:
      case S::BorderInline:
      case S::BorderInlineStart:
      case S::BorderInlineEnd:
      case S::Outline:
        return border();
      case S::OutlineStyle:
      case S::OverflowX:
      case S::OverflowY:
        return single();
      case S::Flex:
        return flex();
      case S::FlexFlow:
        return any_order();
      case S::ListStyle:
        return any_order();
      case S::GridRow:
      case S::GridColumn:
        return grid_line();
      case S::GridArea:
        return grid_area();
      case S::Background:
        return background();
      case S::Font:
        return font();
      case S::Resize:
      case S::Unknown:
        break;
    }
    return ParseStatus::Invalid;
  }

  const Expansion& expansion() const { return expansion_; }

 private:
  std::string_view part_text(const Part& part) const { return {text_ + part.begin, part.end - part.begin}; }
  // The text from the start of `first` to the end of `last`, comments and
  // whitespace between them included.
  std::string_view span_text(const Part& first, const Part& last) const {
    return {text_ + first.begin, last.end - first.begin};
  }
  bool any_slash() const {
    for (std::size_t i = 0; i < parts_.count; ++i)
      if (parts_.items[i].slash) return true;
    return false;
  }

  // 1-4 values in CSS order: top, right, bottom, left (for radii the
  // corners from top-left). Each is parsed by the longhand it names first.
  ParseStatus sides() {
    if (parts_.count < 1 || parts_.count > 4 || any_slash()) return ParseStatus::Invalid;
    Value given[4];
    for (std::size_t i = 0; i < parts_.count; ++i) {
      const ParseStatus status = parse_as(expansion_.property(i), part_text(parts_.items[i]), arena_, given[i]);
      if (status != ParseStatus::Ok) return status;
    }
    const std::size_t n = parts_.count;
    const Value sides[4] = {given[0], n > 1 ? given[1] : given[0], n > 2 ? given[2] : given[0],
                            n > 3 ? given[3] : (n > 1 ? given[1] : given[0])};
    for (std::size_t i = 0; i < 4; ++i) expansion_.set(expansion_.property(i), sides[i]);
    return ParseStatus::Ok;
  }

  // One or two values; a single one sets both longhands (parsed by each,
  // since the two may take different keywords).
  ParseStatus pair() {
    if (parts_.count < 1 || parts_.count > 2 || any_slash()) return ParseStatus::Invalid;
    for (std::size_t i = 0; i < 2; ++i) {
      Value value;
      const Part& part = parts_.items[parts_.count == 2 ? i : 0];
      const ParseStatus status = parse_as(expansion_.property(i), part_text(part), arena_, value);
      if (status != ParseStatus::Ok) return status;
      expansion_.set(expansion_.property(i), value);
    }
    return ParseStatus::Ok;
  }

  ParseStatus single() {
    if (parts_.count != 1 || any_slash()) return ParseStatus::Invalid;
    Value value;
    const ParseStatus status = parse_as(expansion_.property(0), part_text(parts_.items[0]), arena_, value);
    if (status == ParseStatus::Ok) expansion_.set(expansion_.property(0), value);
    return status;
  }

  enum class BorderRole { Width, Style, Color };
  static BorderRole border_role(PropertyId property) {
    switch (property) {
      case P::BorderTopWidth:
      case P::BorderRightWidth:
      case P::BorderBottomWidth:
      case P::BorderLeftWidth:
      case P::BorderInlineStartWidth:
      case P::BorderInlineEndWidth:
      case P::OutlineWidth:
        return BorderRole::Width;
      case P::BorderStyle:
      case P::OutlineStyle:
        return BorderRole::Style;
      default:
        return BorderRole::Color;
    }
  }

  // Width, style and colour in any order, each at most once; a value sets
  // every longhand of its role (all four sides for `border`).
  ParseStatus border() {
    if (parts_.count < 1 || parts_.count > 3 || any_slash()) return ParseStatus::Invalid;
    // The first longhand of each role parses for the others.
    PropertyId first[3] = {P::Unknown, P::Unknown, P::Unknown};
    for (std::size_t i = 0; i < expansion_.count(); ++i) {
      const auto role = static_cast<std::size_t>(border_role(expansion_.property(i)));
      if (first[role] == P::Unknown) first[role] = expansion_.property(i);
    }
    bool seen[3] = {false, false, false};
    Value values[3];
    // Style before width: `outline: none` is no outline, and `none` is not
    // a border style but is an outline width.
    constexpr BorderRole order[3] = {BorderRole::Style, BorderRole::Width, BorderRole::Color};
    for (std::size_t p = 0; p < parts_.count; ++p) {
      bool taken = false;
      for (BorderRole role : order) {
        const auto r = static_cast<std::size_t>(role);
        if (seen[r] || first[r] == P::Unknown) continue;
        const ParseStatus status = parse_as(first[r], part_text(parts_.items[p]), arena_, values[r]);
        if (status == ParseStatus::OutOfMemory) return status;
        if (status == ParseStatus::Ok) {
          seen[r] = true;
          taken = true;
          break;
        }
      }
      if (!taken) return ParseStatus::Invalid;
    }
    for (std::size_t i = 0; i < expansion_.count(); ++i) {
      const auto r = static_cast<std::size_t>(border_role(expansion_.property(i)));
      if (seen[r]) expansion_.set(expansion_.property(i), values[r]);
    }
    return ParseStatus::Ok;
  }

  // none = 0 0 auto; auto = 1 1 auto; otherwise up to two numbers (grow,
  // shrink) and then at most a basis. Numbers alone give a 0 px basis.
  ParseStatus flex() {
    const Value grow_default = Value::make_number(1.0f);
    if (parts_.count == 1 && !parts_.items[0].slash) {
      const std::string_view word = part_text(parts_.items[0]);
      const Value auto_basis = Value::make_length(Length{0.0f, Unit::Auto});
      if (equals_lower(word, "none") || equals_lower(word, "auto")) {
        const Value factor = equals_lower(word, "none") ? Value::make_number(0.0f) : grow_default;
        expansion_.set(P::FlexGrow, factor);
        expansion_.set(P::FlexShrink, factor);
        expansion_.set(P::FlexBasis, auto_basis);
        return ParseStatus::Ok;
      }
    }
    if (parts_.count < 1 || parts_.count > 3 || any_slash()) return ParseStatus::Invalid;
    Value numbers[2];
    std::size_t number_count = 0;
    bool has_basis = false;
    Value basis;
    for (std::size_t p = 0; p < parts_.count; ++p) {
      const std::string_view text = part_text(parts_.items[p]);
      if (has_basis) return ParseStatus::Invalid;
      if (number_count < 2) {
        Value number;
        const ParseStatus status =
            parse_as(number_count == 0 ? P::FlexGrow : P::FlexShrink, text, arena_, number);
        if (status == ParseStatus::OutOfMemory) return status;
        if (status == ParseStatus::Ok && number.kind == ValueKind::Number) {
          numbers[number_count++] = number;
          continue;
        }
      }
      const ParseStatus status = parse_as(P::FlexBasis, text, arena_, basis);
      if (status != ParseStatus::Ok) return status;
      has_basis = true;
    }
    expansion_.set(P::FlexGrow, number_count > 0 ? numbers[0] : grow_default);
    expansion_.set(P::FlexShrink, number_count > 1 ? numbers[1] : grow_default);
    expansion_.set(P::FlexBasis, has_basis ? basis : Value::make_length(Length{0.0f, Unit::Px}));
    return ParseStatus::Ok;
  }

  // Each longhand at most once, in any order (flex-flow, list-style).
  ParseStatus any_order() {
    if (parts_.count < 1 || parts_.count > expansion_.count() || any_slash()) return ParseStatus::Invalid;
    bool seen[shorthand_longhand_max] = {};
    for (std::size_t p = 0; p < parts_.count; ++p) {
      bool taken = false;
      for (std::size_t i = 0; i < expansion_.count() && !taken; ++i) {
        if (seen[i]) continue;
        Value value;
        const ParseStatus status = parse_as(expansion_.property(i), part_text(parts_.items[p]), arena_, value);
        if (status == ParseStatus::OutOfMemory) return status;
        if (status == ParseStatus::Ok) {
          seen[i] = true;
          taken = true;
          expansion_.set(expansion_.property(i), value);
        }
      }
      if (!taken) return ParseStatus::Invalid;
    }
    return ParseStatus::Ok;
  }

  // The texts between top-level "/"s (a line such as `span 2` has several
  // parts). False when one is empty or there are more than `max`.
  bool slash_groups(std::string_view* groups, std::size_t max, std::size_t& count) const {
    count = 0;
    std::size_t first = 0;
    for (std::size_t i = 0; i <= parts_.count; ++i) {
      if (i < parts_.count && !parts_.items[i].slash) continue;
      if (i == first || count == max) return false;
      groups[count++] = span_text(parts_.items[first], parts_.items[i - 1]);
      first = i + 1;
    }
    return true;
  }

  // start [/ end]; a single area name also names the end, anything else
  // alone leaves the end auto.
  ParseStatus grid_line() {
    std::string_view groups[2];
    std::size_t count = 0;
    if (!slash_groups(groups, 2, count)) return ParseStatus::Invalid;
    const PropertyId start = expansion_.property(0);
    const PropertyId end = expansion_.property(1);
    Value start_value;
    ParseStatus status = parse_as(start, groups[0], arena_, start_value);
    if (status != ParseStatus::Ok) return status;
    Value end_value = Value::make_keyword(KeywordId::Auto);
    if (count == 2) {
      status = parse_as(end, groups[1], arena_, end_value);
      if (status != ParseStatus::Ok) return status;
    } else if (start_value.kind == ValueKind::Name) {
      end_value = start_value;
    }
    expansion_.set(start, start_value);
    expansion_.set(end, end_value);
    return ParseStatus::Ok;
  }

  // A single area name, or up to four lines: row-start / column-start /
  // row-end / column-end.
  ParseStatus grid_area() {
    std::string_view groups[4];
    std::size_t count = 0;
    if (!slash_groups(groups, 4, count)) return ParseStatus::Invalid;
    constexpr PropertyId lines[4] = {P::GridRowStart, P::GridColumnStart, P::GridRowEnd, P::GridColumnEnd};
    for (std::size_t i = 0; i < count; ++i) {
      Value value;
      const ParseStatus status = parse_as(lines[i], groups[i], arena_, value);
      if (status != ParseStatus::Ok) return status;
      if (count == 1 && value.kind == ValueKind::Name) {
        Value name;
        const ParseStatus named = parse_as(P::GridAreaName, groups[0], arena_, name);
        if (named != ParseStatus::Ok) return named;
        expansion_.set(P::GridAreaName, name);
        return ParseStatus::Ok;
      }
      expansion_.set(lines[i], value);
    }
    return ParseStatus::Ok;
  }

  // Colour, image, position [/ size] and repeat in any order, each at
  // most once; the attachment and box keywords are read and ignored.
  ParseStatus background() {
    bool color = false, image = false, position = false, repeat = false;
    std::size_t p = 0;
    while (p < parts_.count) {
      const Part& part = parts_.items[p];
      if (part.slash) return ParseStatus::Invalid;
      const std::string_view word = part_text(part);
      if (equals_lower(word, "fixed") || equals_lower(word, "local") || equals_lower(word, "scroll") ||
          equals_lower(word, "border-box") || equals_lower(word, "padding-box") ||
          equals_lower(word, "content-box")) {
        ++p;
        continue;
      }
      Value value;
      ParseStatus status;
      if (!repeat && (status = parse_as(P::BackgroundRepeat, word, arena_, value)) != ParseStatus::Invalid) {
        if (status != ParseStatus::Ok) return status;
        repeat = true;
        expansion_.set(P::BackgroundRepeat, value);
        ++p;
        continue;
      }
      if (!color && (status = parse_as(P::BackgroundColor, word, arena_, value)) != ParseStatus::Invalid) {
        if (status != ParseStatus::Ok) return status;
        color = true;
        expansion_.set(P::BackgroundColor, value);
        ++p;
        continue;
      }
      if (!image) {
        status = parse_as(P::BackgroundImage, word, arena_, value);
        if (status == ParseStatus::OutOfMemory) return status;
        if (status == ParseStatus::Ok) {
          image = true;
          expansion_.set(P::BackgroundImage, value);
          ++p;
          continue;
        }
      }
      if (position) return ParseStatus::Invalid;
      status = pair_at(P::BackgroundPosition, p);
      if (status != ParseStatus::Ok) return status;
      position = true;
      if (p < parts_.count && parts_.items[p].slash) {
        ++p;
        status = pair_at(P::BackgroundSize, p);
        if (status != ParseStatus::Ok) return status;
      }
    }
    return ParseStatus::Ok;
  }

  // Two parts from `p` as one value of `property` if they read so, else
  // one; `p` moves past what was taken.
  ParseStatus pair_at(PropertyId property, std::size_t& p) {
    if (p >= parts_.count || parts_.items[p].slash) return ParseStatus::Invalid;
    Value value;
    if (p + 1 < parts_.count && !parts_.items[p + 1].slash) {
      const ParseStatus status = parse_as(property, span_text(parts_.items[p], parts_.items[p + 1]), arena_, value);
      if (status == ParseStatus::OutOfMemory) return status;
      if (status == ParseStatus::Ok) {
        expansion_.set(property, value);
        p += 2;
        return ParseStatus::Ok;
      }
    }
    const ParseStatus status = parse_as(property, part_text(parts_.items[p]), arena_, value);
    if (status != ParseStatus::Ok) return status;
    expansion_.set(property, value);
    p += 1;
    return ParseStatus::Ok;
  }

  // [style] [weight] in any order, the size, optionally "/" and a line
  // height, then the family list (everything left).
  ParseStatus font() {
    PartReader reader(text_, length_);
    Part part;
    bool style = false, weight = false;
    for (;;) {
      if (!reader.next(part) || part.slash) return ParseStatus::Invalid;
      const std::string_view word = part_text(part);
      Value value;
      ParseStatus status;
      if (!style && (status = parse_as(P::FontStyle, word, arena_, value)) != ParseStatus::Invalid) {
        if (status != ParseStatus::Ok) return status;
        style = true;
        expansion_.set(P::FontStyle, value);
        continue;
      }
      if (!weight && (status = parse_as(P::FontWeight, word, arena_, value)) != ParseStatus::Invalid) {
        if (status != ParseStatus::Ok) return status;
        // The shorthand's numeric weights are the nine named steps'
        // range; the longhand alone is wider.
        if (value.kind != ValueKind::Number || (value.number >= 100.0f && value.number <= 900.0f)) {
          weight = true;
          expansion_.set(P::FontWeight, value);
          continue;
        }
      }
      status = parse_as(P::FontSize, word, arena_, value);
      if (status != ParseStatus::Ok) return status;
      expansion_.set(P::FontSize, value);
      break;
    }
    if (!reader.next(part)) return ParseStatus::Invalid;
    if (part.slash) {
      Value height;
      if (!reader.next(part) || part.slash) return ParseStatus::Invalid;
      const ParseStatus status = parse_as(P::LineHeight, part_text(part), arena_, height);
      if (status != ParseStatus::Ok) return status;
      expansion_.set(P::LineHeight, height);
      if (!reader.next(part)) return ParseStatus::Invalid;
    }
    if (part.slash) return ParseStatus::Invalid;
    Value families;
    const ParseStatus status =
        parse_as(P::FontFamily, std::string_view(text_ + part.begin, length_ - part.begin), arena_, families);
    if (status != ParseStatus::Ok) return status;
    expansion_.set(P::FontFamily, families);
    return ParseStatus::Ok;
  }

  ShorthandId shorthand_;
  const char* text_;
  std::size_t length_;
  dom::Arena& arena_;
  Expansion expansion_;
  Parts parts_;
};

}  // namespace

ParseStatus expand_shorthand(ShorthandId shorthand, const char* text, std::size_t length, bool important,
                             dom::Arena& arena, DeclarationBlock& block) {
  if (shorthand_name(shorthand).empty()) return ParseStatus::Invalid;
  const std::string_view value = trim(std::string_view(text, text ? length : 0));
  if (value.empty()) return ParseStatus::Invalid;
  // Browsers' `resize` means nothing to this engine; it is read so that
  // their stylesheets do not report it.
  if (shorthand == S::Resize) return ParseStatus::Ok;
  Expansion whole(shorthand);
  for (KeywordId keyword : {KeywordId::Inherit, KeywordId::Initial, KeywordId::Unset}) {
    if (equals_lower(value, keyword_name(keyword))) {
      whole.set_all(Value::make_keyword(keyword));
      return whole.commit(important, arena, block);
    }
  }
  const dom::ArenaMark mark = arena.mark();
  Expander expander(shorthand, value.data(), value.size(), arena);
  const ParseStatus status = expander.run();
  if (status != ParseStatus::Ok) {
    if (status == ParseStatus::Invalid) arena.rewind(mark);
    return status;
  }
  return expander.expansion().commit(important, arena, block);
}

}  // namespace dunmere::css
