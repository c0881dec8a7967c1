// Selector lists: reading them into arena records, their specificity, and
// matching them against elements.
//
// The reader is a small recursive-descent parser over the tokenizer; the
// only recursion is into the arguments of functional pseudo-classes, which
// is refused past kMaxSelectorNesting levels before it happens. Matching a
// complex selector goes right to left one compound per level (at most
// kMaxCompounds deep) and walks ancestors and siblings in loops, keeping
// every answer in the context's memo, so each (compound, element) pair is
// worked out at most once per match, or per pass while one is open.
#include "css/selector.hpp"

#include <cstring>
#include <string_view>

#include "css/tokenizer.hpp"
#include "dom/alloc.hpp"
#include "dom/ascii.hpp"
#include "dom/document.hpp"
#include "dom/node.hpp"
#include "dom/tables.hpp"

namespace dunmere::css {

namespace {

// ------------------------------------------------------------ small helpers

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (dom::ascii_lower(a[i]) != dom::ascii_lower(b[i])) return false;
  return true;
}

bool is_data_name(std::string_view name) {
  return name.size() > 5 && equals_ignoring_case(name.substr(0, 5), "data-");
}

// Specificity while it is being summed: one counter per byte, saturated
// only when packed, so adding never carries into the next byte.
struct Weight {
  std::uint32_t ids = 0;
  std::uint32_t classes = 0;
  std::uint32_t types = 0;

  void add(const Weight& other) {
    ids = saturating(ids + other.ids);
    classes = saturating(classes + other.classes);
    types = saturating(types + other.types);
  }
  Specificity pack() const { return (clamp(ids) << 16) | (clamp(classes) << 8) | clamp(types); }
  static std::uint32_t clamp(std::uint32_t v) { return v > 255 ? 255 : v; }
  // Counters stay far below overflow: nothing is added more than a few
  // thousand times, and each addend is itself capped here.
  static std::uint32_t saturating(std::uint32_t v) { return v > 0xFFFFu ? 0xFFFFu : v; }
};

bool heavier(const Weight& a, const Weight& b) { return a.pack() > b.pack(); }

// -------------------------------------------------------------- the reader

// A growable array of arena records: doubled into fresh arena storage when
// full (the old block stays behind in the arena; at most as much again).
template <class T>
struct ArenaArray {
  T* items = nullptr;
  std::uint32_t count = 0;
  std::uint32_t capacity = 0;

  ParseStatus push(dom::Arena& arena, const T& item) {
    if (count == capacity) {
      const std::uint32_t grown = capacity == 0 ? 4 : capacity * 2;
      Result<void*> block = arena.allocate(sizeof(T) * grown, alignof(T) > 8 ? alignof(T) : 8);
      if (!block.ok()) return ParseStatus::OutOfMemory;
      T* fresh = static_cast<T*>(block.value());
      if (count != 0) std::memcpy(static_cast<void*>(fresh), items, sizeof(T) * count);
      items = fresh;
      capacity = grown;
    }
    items[count++] = item;
    return ParseStatus::Ok;
  }
};

template <class T>
ParseStatus copy_to_arena(dom::Arena& arena, const T* items, std::uint32_t count, const T*& out) {
  out = nullptr;
  if (count == 0) return ParseStatus::Ok;
  Result<void*> block = arena.allocate(sizeof(T) * count, alignof(T) > 8 ? alignof(T) : 8);
  if (!block.ok()) return ParseStatus::OutOfMemory;
  std::memcpy(block.value(), static_cast<const void*>(items), sizeof(T) * count);
  out = static_cast<const T*>(block.value());
  return ParseStatus::Ok;
}

ParseStatus status_of(EngineStatus status) {
  return status == EngineStatus::OutOfMemory ? ParseStatus::OutOfMemory : ParseStatus::Invalid;
}

// Where a compound is being read: at the top of a complex selector, or as
// an argument of :not()/:is()/:where()/:has() (no pseudo-elements there).
struct Place {
  std::uint32_t depth = 0;  // functional pseudo-classes around it
  bool inside_has = false;
};

class Reader {
 public:
  Reader(const char* text, std::size_t length, dom::Arena& arena, dom::AtomTable& atoms)
      : text_(text), tokens_(text, length), arena_(arena), atoms_(atoms) {
    advance();
  }

  ParseStatus read_list(SelectorList& out);
  const SelectorUse& use() const { return use_; }

 private:
  void advance() { token_ = tokens_.next(); }
  void skip_whitespace() {
    while (token_.is(TokenKind::Whitespace)) advance();
  }
  bool at_compound_start() const {
    return token_.is_delim('*') || token_.is(TokenKind::Ident) || token_.is(TokenKind::Hash) ||
           token_.is_delim('.') || token_.is(TokenKind::BracketOpen) || token_.is(TokenKind::Colon);
  }
  static bool is_combinator(const Token& token) {
    return token.is_delim('>') || token.is_delim('+') || token.is_delim('~');
  }
  static Combinator combinator_of(const Token& token) {
    if (token.is_delim('>')) return Combinator::Child;
    if (token.is_delim('+')) return Combinator::NextSibling;
    return Combinator::SubsequentSibling;
  }

  ParseStatus read_complex(ComplexSelector& out);
  // Reads one compound at the current token. `pseudo` is null where
  // pseudo-elements are not allowed.
  ParseStatus read_compound(const Place& place, CompoundSelector& out, Weight& weight, PseudoElement* pseudo);
  ParseStatus read_attribute(AttributeTest& out);
  ParseStatus read_pseudo(const Place& place, CompoundSelector& out, Weight& weight, PseudoElement* pseudo,
                          ArenaArray<CompoundSelector>& nots, ArenaArray<RelativeSelector>& has);
  ParseStatus read_nth(NthKind kind, NthTest& out);
  // The comma-separated compounds of :not()/:is()/:where(), up to `limit`.
  ParseStatus read_compound_arguments(const Place& place, std::uint32_t limit, CompoundSelector* args,
                                      Weight* weights, std::uint32_t& count);
  ParseStatus read_has_arguments(const Place& place, ArenaArray<RelativeSelector>& has, Weight& weight);

  // The token's name decoded and interned (as written, or lower-cased).
  ParseStatus intern(const Token& token, bool lower, dom::Atom& out);
  ParseStatus decoded_text(const Token& token, TextRef& out);

  const char* text_;
  Tokenizer tokens_;
  Token token_;
  dom::Arena& arena_;
  dom::AtomTable& atoms_;
  SelectorUse use_;
};

ParseStatus Reader::intern(const Token& token, bool lower, dom::Atom& out) {
  Result<dom::Atom> atom(dom::kNoAtom);
  if (!token.has(TokenEscaped)) {
    const std::string_view raw = raw_name(text_, token);
    atom = lower ? atoms_.intern_name(raw.data(), raw.size()) : atoms_.intern(raw.data(), raw.size());
  } else {
    // Escaped names are rare: decode into the arena, intern, and give the
    // bytes back.
    const std::size_t length = decode_name(text_, token, nullptr, 0);
    const dom::ArenaMark mark = arena_.mark();
    Result<void*> block = arena_.allocate(length == 0 ? 1 : length, 1);
    if (!block.ok()) return ParseStatus::OutOfMemory;
    char* bytes = static_cast<char*>(block.value());
    decode_name(text_, token, bytes, length);
    atom = lower ? atoms_.intern_name(bytes, length) : atoms_.intern(bytes, length);
    arena_.rewind(mark);
  }
  if (!atom.ok()) return status_of(atom.status());
  out = atom.value();
  return ParseStatus::Ok;
}

ParseStatus Reader::decoded_text(const Token& token, TextRef& out) {
  const std::size_t length = decode_name(text_, token, nullptr, 0);
  if (length > UINT32_MAX) return ParseStatus::Invalid;
  out = {};
  if (length == 0) return ParseStatus::Ok;
  Result<void*> block = arena_.allocate(length, 1);
  if (!block.ok()) return ParseStatus::OutOfMemory;
  char* bytes = static_cast<char*>(block.value());
  decode_name(text_, token, bytes, length);
  out.data = bytes;
  out.length = static_cast<std::uint32_t>(length);
  return ParseStatus::Ok;
}

ParseStatus Reader::read_list(SelectorList& out) {
  ComplexSelector items[kMaxComplexSelectors];
  std::uint32_t count = 0;
  skip_whitespace();
  for (;;) {
    if (count == kMaxComplexSelectors) return ParseStatus::Invalid;
    ParseStatus status = read_complex(items[count]);
    if (status != ParseStatus::Ok) return status;
    ++count;
    if (token_.is(TokenKind::End)) break;
    // read_complex stops only at the end or at a comma.
    advance();
    skip_whitespace();
  }
  const ComplexSelector* stored = nullptr;
  ParseStatus status = copy_to_arena(arena_, items, count, stored);
  if (status != ParseStatus::Ok) return status;
  out.items = stored;
  out.count = count;
  return ParseStatus::Ok;
}

ParseStatus Reader::read_complex(ComplexSelector& out) {
  CompoundSelector compounds[kMaxCompounds];
  std::uint32_t count = 0;
  Weight weight;
  PseudoElement pseudo = PseudoElement::None;
  Combinator link = Combinator::None;
  for (;;) {
    if (!at_compound_start()) return ParseStatus::Invalid;
    if (count == kMaxCompounds) return ParseStatus::Invalid;
    CompoundSelector& compound = compounds[count];
    compound = CompoundSelector{};
    Weight compound_weight;
    ParseStatus status = read_compound(Place{}, compound, compound_weight, &pseudo);
    if (status != ParseStatus::Ok) return status;
    compound.combinator = link;
    weight.add(compound_weight);
    ++count;

    // What follows the compound: the end of this selector, or a combinator.
    const bool spaced = token_.is(TokenKind::Whitespace);
    skip_whitespace();
    if (token_.is(TokenKind::End) || token_.is(TokenKind::Comma)) break;
    // Nothing may follow a pseudo-element.
    if (pseudo != PseudoElement::None) return ParseStatus::Invalid;
    if (is_combinator(token_)) {
      link = combinator_of(token_);
      if (link == Combinator::NextSibling || link == Combinator::SubsequentSibling)
        use_.features |= FeatureSiblingCombinator;
      advance();
      skip_whitespace();
    } else if (spaced) {
      link = Combinator::Descendant;
    } else {
      return ParseStatus::Invalid;
    }
  }
  const CompoundSelector* stored = nullptr;
  ParseStatus status = copy_to_arena(arena_, compounds, count, stored);
  if (status != ParseStatus::Ok) return status;
  out.compounds = stored;
  out.compound_count = static_cast<std::uint8_t>(count);
  out.pseudo_element = pseudo;
  if (pseudo != PseudoElement::None) weight.types = Weight::saturating(weight.types + 1);
  out.specificity = weight.pack();
  return ParseStatus::Ok;
}

ParseStatus Reader::read_compound(const Place& place, CompoundSelector& out, Weight& weight, PseudoElement* pseudo) {
  ArenaArray<dom::Atom> classes;
  ArenaArray<AttributeTest> attributes;
  ArenaArray<CompoundSelector> nots;
  ArenaArray<RelativeSelector> has;
  bool first = true;
  bool read_any = false;
  for (;; first = false) {
    // After a pseudo-element nothing else belongs to the compound.
    if (pseudo != nullptr && *pseudo != PseudoElement::None && at_compound_start()) return ParseStatus::Invalid;
    if (token_.is_delim('*')) {
      if (!first) return ParseStatus::Invalid;
      advance();
    } else if (token_.is(TokenKind::Ident)) {
      if (!first) return ParseStatus::Invalid;
      ParseStatus status = intern(token_, true, out.tag);
      if (status != ParseStatus::Ok) return status;
      weight.types = Weight::saturating(weight.types + 1);
      advance();
    } else if (token_.is(TokenKind::Hash)) {
      // An id must read as an identifier: "#1a" is not one.
      const std::string_view raw = raw_name(text_, token_);
      const auto digit = [](char c) { return c >= '0' && c <= '9'; };
      if (raw.empty() || digit(raw[0]) || (raw.size() > 1 && raw[0] == '-' && digit(raw[1])) ||
          raw == "-")
        return ParseStatus::Invalid;
      dom::Atom id = dom::kNoAtom;
      ParseStatus status = intern(token_, false, id);
      if (status != ParseStatus::Ok) return status;
      // "#a#b" can never match one element: the atom table's empty-slot
      // number, which no element's id carries, stands for that.
      if (out.id != dom::kNoAtom && out.id != id) out.id = dom::AtomTable::kEmptySlot;
      else out.id = id;
      weight.ids = Weight::saturating(weight.ids + 1);
      advance();
    } else if (token_.is_delim('.')) {
      advance();
      if (!token_.is(TokenKind::Ident)) return ParseStatus::Invalid;
      dom::Atom name = dom::kNoAtom;
      ParseStatus status = intern(token_, false, name);
      if (status != ParseStatus::Ok) return status;
      if (classes.count == dom::kMaxClasses) return ParseStatus::Invalid;
      status = classes.push(arena_, name);
      if (status != ParseStatus::Ok) return status;
      weight.classes = Weight::saturating(weight.classes + 1);
      advance();
    } else if (token_.is(TokenKind::BracketOpen)) {
      if (attributes.count == kMaxAttributeTests) return ParseStatus::Invalid;
      AttributeTest test;
      ParseStatus status = read_attribute(test);
      if (status != ParseStatus::Ok) return status;
      status = attributes.push(arena_, test);
      if (status != ParseStatus::Ok) return status;
      weight.classes = Weight::saturating(weight.classes + 1);
    } else if (token_.is(TokenKind::Colon)) {
      ParseStatus status = read_pseudo(place, out, weight, pseudo, nots, has);
      if (status != ParseStatus::Ok) return status;
    } else {
      break;
    }
    read_any = true;
  }
  if (!read_any) return ParseStatus::Invalid;
  out.classes = classes.items;
  out.class_count = static_cast<std::uint16_t>(classes.count);
  out.attributes = attributes.items;
  out.attribute_count = static_cast<std::uint8_t>(attributes.count);
  out.not_arguments = nots.items;
  out.not_count = static_cast<std::uint8_t>(nots.count);
  out.has_arguments = has.items;
  out.has_count = static_cast<std::uint8_t>(has.count);
  // Each bit counts once, as the class byte of the specificity.
  std::uint32_t bits = 0;
  for (std::uint16_t v = out.pseudo_classes; v != 0; v &= static_cast<std::uint16_t>(v - 1)) ++bits;
  weight.classes = Weight::saturating(weight.classes + bits);
  if (out.pseudo_classes & kStructuralPseudoClasses) use_.features |= FeatureStructural;
  if (out.pseudo_classes & PseudoFocusWithin) use_.features |= FeatureFocusWithin;
  return ParseStatus::Ok;
}

ParseStatus Reader::read_attribute(AttributeTest& out) {
  advance();  // [
  skip_whitespace();
  if (!token_.is(TokenKind::Ident)) return ParseStatus::Invalid;
  ParseStatus status = intern(token_, true, out.name);
  if (status != ParseStatus::Ok) return status;
  use_.attributes.add(atoms_, out.name);
  advance();
  skip_whitespace();
  if (token_.is(TokenKind::BracketClose)) {
    out.op = AttributeOperator::Exists;
    advance();
    return ParseStatus::Ok;
  }
  if (token_.is_delim('=')) {
    out.op = AttributeOperator::Equals;
  } else if (token_.kind == TokenKind::Delim) {
    switch (token_.delim) {
      case '~': out.op = AttributeOperator::Includes; break;
      case '|': out.op = AttributeOperator::DashMatch; break;
      case '^': out.op = AttributeOperator::Prefix; break;
      case '$': out.op = AttributeOperator::Suffix; break;
      case '*': out.op = AttributeOperator::Substring; break;
      default: return ParseStatus::Invalid;
    }
    advance();
    if (!token_.is_delim('=')) return ParseStatus::Invalid;
  } else {
    return ParseStatus::Invalid;
  }
  advance();
  skip_whitespace();
  if (token_.is(TokenKind::String)) {
    if (token_.has(TokenUnterminated)) return ParseStatus::Invalid;
  } else if (!token_.is(TokenKind::Ident)) {
    return ParseStatus::Invalid;
  }
  status = decoded_text(token_, out.value);
  if (status != ParseStatus::Ok) return status;
  advance();
  skip_whitespace();
  if (token_.is(TokenKind::Ident)) {
    if (!name_equals(text_, token_, "i")) return ParseStatus::Invalid;
    out.ignore_case = true;
    advance();
    skip_whitespace();
  }
  if (!token_.is(TokenKind::BracketClose)) return ParseStatus::Invalid;
  advance();
  return ParseStatus::Ok;
}

struct NamedBits {
  std::string_view name;
  std::uint16_t bits;
};

constexpr NamedBits kPseudoClasses[] = {
    {"hover", PseudoHover},
    {"active", PseudoActive},
    {"focus", PseudoFocus},
    {"focus-visible", PseudoFocus},
    {"disabled", PseudoDisabled},
    {"enabled", PseudoEnabled},
    {"root", PseudoRoot},
    {"checked", PseudoChecked},
    {"first-child", PseudoFirstChild},
    {"last-child", PseudoLastChild},
    {"only-child", PseudoFirstChild | PseudoLastChild},
    {"empty", PseudoEmpty},
    {"first-of-type", PseudoFirstOfType},
    {"last-of-type", PseudoLastOfType},
    {"only-of-type", PseudoFirstOfType | PseudoLastOfType},
    {"focus-within", PseudoFocusWithin},
};

struct NamedPseudoElement {
  std::string_view name;
  PseudoElement kind;
  bool one_colon;  // also written with a single colon
};

constexpr NamedPseudoElement kPseudoElements[] = {
    {"before", PseudoElement::Before, true},         {"after", PseudoElement::After, true},
    {"placeholder", PseudoElement::Placeholder, false}, {"marker", PseudoElement::Marker, false},
    {"selection", PseudoElement::Selection, false},
};

ParseStatus Reader::read_pseudo(const Place& place, CompoundSelector& out, Weight& weight, PseudoElement* pseudo,
                                ArenaArray<CompoundSelector>& nots, ArenaArray<RelativeSelector>& has) {
  advance();  // :
  const bool two_colons = token_.is(TokenKind::Colon);
  if (two_colons) advance();

  if (token_.is(TokenKind::Ident)) {
    if (!two_colons) {
      for (const NamedBits& entry : kPseudoClasses) {
        if (name_equals(text_, token_, entry.name)) {
          out.pseudo_classes = static_cast<std::uint16_t>(out.pseudo_classes | entry.bits);
          advance();
          return ParseStatus::Ok;
        }
      }
    }
    for (const NamedPseudoElement& entry : kPseudoElements) {
      if (!name_equals(text_, token_, entry.name)) continue;
      if (!two_colons && !entry.one_colon) return ParseStatus::Invalid;
      if (pseudo == nullptr || *pseudo != PseudoElement::None) return ParseStatus::Invalid;
      *pseudo = entry.kind;
      use_.features |= FeaturePseudoElement;
      if (entry.kind == PseudoElement::Selection) use_.features |= FeatureSelection;
      if (entry.kind == PseudoElement::Placeholder) use_.features |= FeaturePlaceholder;
      advance();
      return ParseStatus::Ok;
    }
    return ParseStatus::Invalid;
  }
  if (!token_.is(TokenKind::Function) || two_colons) return ParseStatus::Invalid;

  struct NamedNth {
    std::string_view name;
    NthKind kind;
  };
  static constexpr NamedNth kNth[] = {
      {"nth-child", NthKind::Child},
      {"nth-last-child", NthKind::LastChild},
      {"nth-of-type", NthKind::OfType},
      {"nth-last-of-type", NthKind::LastOfType},
  };
  for (const NamedNth& entry : kNth) {
    if (!name_equals(text_, token_, entry.name)) continue;
    // One nth test per compound: the record has room for one.
    if (out.nth.present) return ParseStatus::Invalid;
    advance();
    ParseStatus status = read_nth(entry.kind, out.nth);
    if (status != ParseStatus::Ok) return status;
    weight.classes = Weight::saturating(weight.classes + 1);
    use_.features |= FeatureStructural;
    return ParseStatus::Ok;
  }

  const bool is_not = name_equals(text_, token_, "not");
  const bool is_is = name_equals(text_, token_, "is");
  const bool is_where = name_equals(text_, token_, "where");
  const bool is_has = name_equals(text_, token_, "has");
  if (!is_not && !is_is && !is_where && !is_has) return ParseStatus::Invalid;
  // The arguments would sit one level deeper: refuse before reading them.
  if (place.depth + 1 > kMaxSelectorNesting) return ParseStatus::Invalid;
  if (is_has && place.inside_has) return ParseStatus::Invalid;
  Place inner{place.depth + 1, place.inside_has || is_has};
  advance();

  if (is_has) {
    use_.features |= FeatureHas;
    return read_has_arguments(inner, has, weight);
  }
  CompoundSelector args[kMaxIsArguments];
  Weight weights[kMaxIsArguments];
  std::uint32_t count = 0;
  if (is_not) {
    ParseStatus status = read_compound_arguments(inner, kMaxNotArguments, args, weights, count);
    if (status != ParseStatus::Ok) return status;
    if (nots.count + count > kMaxNotArguments) return ParseStatus::Invalid;
    for (std::uint32_t i = 0; i < count; ++i) {
      status = nots.push(arena_, args[i]);
      if (status != ParseStatus::Ok) return status;
      weight.add(weights[i]);
    }
    return ParseStatus::Ok;
  }
  // One :is()/:where() list per compound: the record has room for one.
  if (out.is_count != 0) return ParseStatus::Invalid;
  ParseStatus status = read_compound_arguments(inner, kMaxIsArguments, args, weights, count);
  if (status != ParseStatus::Ok) return status;
  const CompoundSelector* stored = nullptr;
  status = copy_to_arena(arena_, args, count, stored);
  if (status != ParseStatus::Ok) return status;
  out.is_arguments = stored;
  out.is_count = static_cast<std::uint8_t>(count);
  out.is_where = is_where;
  if (is_is) {
    Weight best = weights[0];
    for (std::uint32_t i = 1; i < count; ++i)
      if (heavier(weights[i], best)) best = weights[i];
    weight.add(best);
  }
  return ParseStatus::Ok;
}

ParseStatus Reader::read_compound_arguments(const Place& place, std::uint32_t limit, CompoundSelector* args,
                                            Weight* weights, std::uint32_t& count) {
  count = 0;
  for (;;) {
    skip_whitespace();
    if (count == limit || !at_compound_start()) return ParseStatus::Invalid;
    args[count] = CompoundSelector{};
    weights[count] = Weight{};
    ParseStatus status = read_compound(place, args[count], weights[count], nullptr);
    if (status != ParseStatus::Ok) return status;
    ++count;
    skip_whitespace();
    if (token_.is(TokenKind::ParenClose)) {
      advance();
      return ParseStatus::Ok;
    }
    if (!token_.is(TokenKind::Comma)) return ParseStatus::Invalid;
    advance();
  }
}

ParseStatus Reader::read_has_arguments(const Place& place, ArenaArray<RelativeSelector>& has, Weight& weight) {
  for (;;) {
    skip_whitespace();
    RelativeSelector relative;
    if (is_combinator(token_)) {
      relative.relation = combinator_of(token_);
      if (relative.relation != Combinator::Child) use_.features |= FeatureSiblingCombinator;
      advance();
      skip_whitespace();
    }
    if (has.count == kMaxHasArguments || !at_compound_start()) return ParseStatus::Invalid;
    CompoundSelector compound;
    Weight compound_weight;
    ParseStatus status = read_compound(place, compound, compound_weight, nullptr);
    if (status != ParseStatus::Ok) return status;
    const CompoundSelector* stored = nullptr;
    status = copy_to_arena(arena_, &compound, 1, stored);
    if (status != ParseStatus::Ok) return status;
    relative.compound = stored;
    status = has.push(arena_, relative);
    if (status != ParseStatus::Ok) return status;
    weight.add(compound_weight);
    skip_whitespace();
    if (token_.is(TokenKind::ParenClose)) {
      advance();
      return ParseStatus::Ok;
    }
    if (!token_.is(TokenKind::Comma)) return ParseStatus::Invalid;
    advance();
  }
}

// Reads digits of an :nth-* argument; false past the 16-bit range.
bool read_digits(std::string_view text, std::size_t& at, std::int32_t& value) {
  const std::size_t start = at;
  value = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
    value = value * 10 + (text[at] - '0');
    if (value > 32768) return false;  // past any int16 already, negative included
    ++at;
  }
  return at > start;
}

bool fits16(std::int32_t v) { return v >= -32768 && v <= 32767; }

// "odd", "even", "b", "an", "an+b", "an-b" (signs optional, a coefficient
// of 1 may be left out), already without whitespace and lower-cased.
bool parse_nth_text(std::string_view s, std::int32_t& a, std::int32_t& b) {
  if (s == "odd") {
    a = 2;
    b = 1;
    return true;
  }
  if (s == "even") {
    a = 2;
    b = 0;
    return true;
  }
  std::size_t at = 0;
  const std::size_t n_at = s.find('n');
  if (n_at == std::string_view::npos) {
    std::int32_t sign = 1;
    if (at < s.size() && (s[at] == '+' || s[at] == '-')) sign = s[at++] == '-' ? -1 : 1;
    std::int32_t value = 0;
    if (!read_digits(s, at, value) || at != s.size()) return false;
    a = 0;
    b = sign * value;
    return fits16(b);
  }
  std::int32_t sign = 1;
  if (at < s.size() && (s[at] == '+' || s[at] == '-')) sign = s[at++] == '-' ? -1 : 1;
  std::int32_t coefficient = 1;
  if (at < n_at) {
    if (!read_digits(s, at, coefficient) || at != n_at) return false;
  }
  a = sign * coefficient;
  if (!fits16(a)) return false;
  at = n_at + 1;
  b = 0;
  if (at == s.size()) return true;
  if (s[at] != '+' && s[at] != '-') return false;
  const std::int32_t offset_sign = s[at++] == '-' ? -1 : 1;
  std::int32_t offset = 0;
  if (!read_digits(s, at, offset) || at != s.size()) return false;
  b = offset_sign * offset;
  return fits16(b);
}

ParseStatus Reader::read_nth(NthKind kind, NthTest& out) {
  // The argument's tokens glued together without whitespace or comments.
  char buffer[kMaxNthArgument];
  std::size_t length = 0;
  for (;;) {
    if (token_.is(TokenKind::ParenClose)) break;
    if (token_.is(TokenKind::End) || token_.is(TokenKind::Function) || token_.is(TokenKind::ParenOpen))
      return ParseStatus::Invalid;
    if (!token_.is(TokenKind::Whitespace)) {
      const std::size_t bytes = token_.end - token_.begin;
      if (bytes > kMaxNthArgument - length) return ParseStatus::Invalid;
      dom::lower_ascii(text_ + token_.begin, bytes, buffer + length);
      length += bytes;
    }
    advance();
  }
  advance();  // )
  std::int32_t a = 0;
  std::int32_t b = 0;
  if (!parse_nth_text(std::string_view(buffer, length), a, b)) return ParseStatus::Invalid;
  out.present = true;
  out.kind = kind;
  out.a = static_cast<std::int16_t>(a);
  out.b = static_cast<std::int16_t>(b);
  return ParseStatus::Ok;
}

// ----------------------------------------------------------- tree helpers

bool is_element(const Node* node) { return node != nullptr && node->type == dom::NodeType::Element; }

// Element siblings and children that are not generated. A node without a
// parent has no siblings (a detached head's sibling links belong to the
// document's detached list).
const Node* previous_element(const Node* node) {
  if (node->parent == nullptr) return nullptr;
  for (const Node* n = node->previous_sibling; n != nullptr; n = n->previous_sibling)
    if (n->generated == dom::GeneratedNone && n->type == dom::NodeType::Element) return n;
  return nullptr;
}

const Node* next_element(const Node* node) {
  if (node->parent == nullptr) return nullptr;
  for (const Node* n = node->next_sibling; n != nullptr; n = n->next_sibling)
    if (n->generated == dom::GeneratedNone && n->type == dom::NodeType::Element) return n;
  return nullptr;
}

const Node* parent_element(const Node* node) {
  const Node* parent = node->parent;
  return is_element(parent) ? parent : nullptr;
}

const Node* first_child_element(const Node* node) {
  for (const Node* n = node->first_child; n != nullptr; n = n->next_sibling)
    if (n->generated == dom::GeneratedNone && n->type == dom::NodeType::Element) return n;
  return nullptr;
}

// Pre-order successor of `node` within the subtree of `head`, over
// non-generated elements.
const Node* next_in_subtree(const Node* node, const Node* head) {
  if (const Node* child = first_child_element(node)) return child;
  while (node != head) {
    if (const Node* sibling = next_element(node)) return sibling;
    node = node->parent;
  }
  return nullptr;
}

bool has_real_child(const Node* node) {
  for (const Node* n = node->first_child; n != nullptr; n = n->next_sibling)
    if (n->generated == dom::GeneratedNone) return true;
  return false;
}

// The 1-based position among non-generated element siblings, from the
// start or from the end, optionally among those of the same tag only.
std::int64_t sibling_index(const Node* element, bool from_end, bool same_tag) {
  std::int64_t index = 1;
  const Node* n = element;
  for (;;) {
    n = from_end ? next_element(n) : previous_element(n);
    if (n == nullptr) return index;
    if (!same_tag || n->tag == element->tag) ++index;
  }
}

// ------------------------------------------------------------------- memo
//
// One open-addressing table holds every fact matching learns, keyed by a
// record address with a kind in its low three bits (compounds and :has()
// arguments are 8-byte aligned) and a node. Slots stamped with an older
// serial are free, so forgetting everything is a counter step. Every entry
// is a fact about the document as it is during the pass; losing entries
// (the table full or refused) only costs time.

enum MemoKind : std::uintptr_t {
  // Compounds 0..i of a selector match with compound i at the node.
  KindPrefix = 0,
  // The node or one of its ancestor elements has KindPrefix.
  KindAncestorOrSelf = 1,
  // The node or one of its preceding element siblings has KindPrefix.
  KindPrecedingOrSelf = 2,
  // The node or one of its following element siblings matches a :has()
  // argument's compound.
  KindFollowingOrSelf = 3,
  // Some element below the node matches a :has() argument's compound.
  KindBelow = 4,
  // The node's 1-based position among its parent's element children.
  KindIndex = 5,
  // The same among the children with its tag.
  KindTypeIndex = 6,
  // Per parent: how many element children (key kKindCount) or how many of
  // one tag (the tag folded into the key).
  KindCount = 7,
};

std::uintptr_t memo_key(const void* record, MemoKind kind) { return reinterpret_cast<std::uintptr_t>(record) | kind; }
std::uintptr_t count_key(dom::Atom tag) { return (static_cast<std::uintptr_t>(tag) + 1u) << 3 | KindCount; }
constexpr std::uintptr_t kAllChildrenKey = KindCount;

std::uint64_t memo_hash(std::uintptr_t key, const void* node) {
  std::uint64_t h = key * 0x9E3779B97F4A7C15ull;
  h ^= reinterpret_cast<std::uintptr_t>(node) + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2);
  return h * 0xBF58476D1CE4E5B9ull;
}

// Forgets every entry.
void memo_forget(MatchContext& context) {
  ++context.serial;
  if (context.serial == 0) {
    // Wrapped: old stamps could look current, so clear them.
    if (context.memo != nullptr)
      std::memset(static_cast<void*>(context.memo), 0, sizeof(MatchContext::MemoSlot) * context.memo_capacity);
    context.serial = 1;
  }
  context.memo_used = 0;
  ++context.generation;
}

bool memo_find(const MatchContext& context, std::uintptr_t key, const void* node, std::uint32_t& value) {
  if (context.memo == nullptr || context.memo_used == 0) return false;
  const std::uint32_t mask = context.memo_capacity - 1;
  for (std::uint32_t i = static_cast<std::uint32_t>(memo_hash(key, node) >> 32) & mask;; i = (i + 1) & mask) {
    const MatchContext::MemoSlot& slot = context.memo[i];
    if (slot.serial != context.serial) return false;
    if (slot.key == key && slot.node == node) {
      value = slot.value;
      return true;
    }
  }
}

void memo_insert_slot(MatchContext& context, std::uintptr_t key, const void* node, std::uint32_t value) {
  const std::uint32_t mask = context.memo_capacity - 1;
  for (std::uint32_t i = static_cast<std::uint32_t>(memo_hash(key, node) >> 32) & mask;; i = (i + 1) & mask) {
    MatchContext::MemoSlot& slot = context.memo[i];
    if (slot.serial != context.serial) {
      slot = {key, node, context.serial, value};
      ++context.memo_used;
      return;
    }
    if (slot.key == key && slot.node == node) {
      slot.value = value;
      return;
    }
  }
}

// Past this many slots (24 MiB) the table stops growing and is emptied
// when full instead: a pass that needs more runs over a document far
// beyond any real one, and relearning costs time, never a wrong answer.
constexpr std::uint32_t kMaxMemoSlots = 1u << 20;
// A table bigger than this is given back when a pass ends, so a document
// at rest does not keep a large memo on its heap.
constexpr std::size_t kKeptMemoBytes = 1024 * 1024;

bool memo_grow(MatchContext& context) {
  if (context.memo_capacity >= kMaxMemoSlots) return false;
  const std::uint32_t grown = context.memo_capacity == 0 ? 64 : context.memo_capacity * 2;
  auto* fresh = static_cast<MatchContext::MemoSlot*>(dom::heap_allocate(sizeof(MatchContext::MemoSlot) * grown));
  if (fresh == nullptr) return false;
  std::memset(static_cast<void*>(fresh), 0, sizeof(MatchContext::MemoSlot) * grown);
  MatchContext::MemoSlot* old = context.memo;
  const std::uint32_t old_capacity = context.memo_capacity;
  context.memo = fresh;
  context.memo_capacity = grown;
  context.memo_used = 0;
  for (std::uint32_t i = 0; i < old_capacity; ++i)
    if (old[i].serial == context.serial) memo_insert_slot(context, old[i].key, old[i].node, old[i].value);
  dom::heap_free(old);
  return true;
}

// Records a fact. A table that cannot grow is emptied first (the
// generation then changes); with no table at all nothing is kept.
void memo_put(MatchContext& context, std::uintptr_t key, const void* node, std::uint32_t value) {
  if ((context.memo_used + 1) * 2 > context.memo_capacity && !memo_grow(context)) {
    if (context.memo_capacity == 0) return;
    memo_forget(context);
  }
  memo_insert_slot(context, key, node, value);
}

// ------------------------------------------------------ sibling positions

// Numbers every element child of `parent` (plainly and among its tag) and
// counts them, in one walk. False when the table lost entries on the way:
// counts read back could then be wrong, so everything is forgotten.
bool number_children(const Node* parent, MatchContext& context) {
  const std::uint32_t generation = context.generation;
  std::uint32_t index = 0;
  for (const Node* child = first_child_element(parent); child != nullptr; child = next_element(child)) {
    ++index;
    memo_put(context, memo_key(nullptr, KindIndex), child, index);
    std::uint32_t of_type = 0;
    memo_find(context, count_key(child->tag), parent, of_type);
    ++of_type;
    memo_put(context, count_key(child->tag), parent, of_type);
    memo_put(context, memo_key(nullptr, KindTypeIndex), child, of_type);
    if (context.generation != generation) break;
  }
  if (context.generation == generation) memo_put(context, kAllChildrenKey, parent, index);
  if (context.generation == generation && context.memo_capacity != 0) return true;
  if (context.generation != generation) memo_forget(context);
  return false;
}

// sibling_index, from the numbers of the open pass (counted once per
// parent) when it can be.
std::int64_t sibling_position(const Node* element, bool from_end, bool same_tag, MatchContext& context) {
  const Node* parent = element->parent;
  if (!context.in_pass || parent == nullptr) return sibling_index(element, from_end, same_tag);
  const std::uintptr_t key = memo_key(nullptr, same_tag ? KindTypeIndex : KindIndex);
  std::uint32_t index = 0;
  if (!memo_find(context, key, element, index) &&
      !(number_children(parent, context) && memo_find(context, key, element, index)))
    return sibling_index(element, from_end, same_tag);
  if (!from_end) return index;
  std::uint32_t total = 0;
  if (!memo_find(context, same_tag ? count_key(element->tag) : kAllChildrenKey, parent, total) || total < index)
    return sibling_index(element, from_end, same_tag);
  return static_cast<std::int64_t>(total) - index + 1;
}

bool nth_matches(const NthTest& nth, const Node* element, MatchContext& context) {
  const bool from_end = nth.kind == NthKind::LastChild || nth.kind == NthKind::LastOfType;
  const bool same_tag = nth.kind == NthKind::OfType || nth.kind == NthKind::LastOfType;
  const std::int64_t n = sibling_position(element, from_end, same_tag, context);
  const std::int64_t a = nth.a;
  const std::int64_t b = nth.b;
  if (a == 0) return n == b;
  const std::int64_t diff = n - b;
  return diff % a == 0 && diff / a >= 0;
}

// ------------------------------------------------------ attribute tests

bool bytes_equal(const char* a, const char* b, std::size_t length, bool ignore_case) {
  if (!ignore_case) return length == 0 || std::memcmp(a, b, length) == 0;
  for (std::size_t i = 0; i < length; ++i)
    if (dom::ascii_lower(a[i]) != dom::ascii_lower(b[i])) return false;
  return true;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

bool attribute_matches(const AttributeTest& test, const Node* element) {
  const dom::AttributeRecord* record = dom::find_attribute(element, test.name);
  if (record == nullptr) return false;
  if (test.op == AttributeOperator::Exists) return true;
  const char* value = record->value != nullptr ? record->value : "";
  const std::size_t length = record->value != nullptr ? record->length : 0;
  const char* operand = test.value.data != nullptr ? test.value.data : "";
  const std::size_t operand_length = test.value.length;
  const bool icase = test.ignore_case;
  switch (test.op) {
    case AttributeOperator::Exists:
      return true;
    case AttributeOperator::Equals:
      return length == operand_length && bytes_equal(value, operand, length, icase);
    case AttributeOperator::Includes: {
      if (operand_length == 0) return false;
      for (std::size_t i = 0; i < operand_length; ++i)
        if (is_space(operand[i])) return false;
      std::size_t i = 0;
      while (i < length) {
        while (i < length && is_space(value[i])) ++i;
        const std::size_t start = i;
        while (i < length && !is_space(value[i])) ++i;
        if (i - start == operand_length && bytes_equal(value + start, operand, operand_length, icase)) return true;
      }
      return false;
    }
    case AttributeOperator::DashMatch:
      if (length == operand_length) return bytes_equal(value, operand, length, icase);
      return length > operand_length && value[operand_length] == '-' &&
             bytes_equal(value, operand, operand_length, icase);
    case AttributeOperator::Prefix:
      return operand_length != 0 && length >= operand_length && bytes_equal(value, operand, operand_length, icase);
    case AttributeOperator::Suffix:
      return operand_length != 0 && length >= operand_length &&
             bytes_equal(value + length - operand_length, operand, operand_length, icase);
    case AttributeOperator::Substring:
      if (operand_length == 0 || length < operand_length) return false;
      if (!icase) return std::string_view(value, length).find(std::string_view(operand, operand_length)) !=
                         std::string_view::npos;
      for (std::size_t i = 0; i + operand_length <= length; ++i)
        if (bytes_equal(value + i, operand, operand_length, true)) return true;
      return false;
  }
  return false;
}

bool focus_within(const Node* element, const Document* document) {
  for (const Node* n = document != nullptr ? document->focused : nullptr; n != nullptr; n = n->parent)
    if (n == element) return true;
  return false;
}


bool compound_matches(const CompoundSelector& compound, const Node* element, MatchContext& context);

// Whether `compound` matches some element from `start` on along `step`
// (parent or sibling links), with every node passed recorded under `key`:
// the walk stops at the first node whose answer is known, so over a pass
// each node is tested once per key.
template <class Step, class Test>
bool some_along(std::uintptr_t key, const Node* start, Step step, Test test, MatchContext& context) {
  bool answer = false;
  const Node* stop = nullptr;  // the first node not recorded by this walk
  for (const Node* n = start; n != nullptr; n = step(n)) {
    std::uint32_t known = 0;
    if (memo_find(context, key, n, known)) {
      answer = known != 0;
      stop = n;
      break;
    }
    if (test(n)) {
      answer = true;
      stop = step(n);
      break;
    }
  }
  for (const Node* n = start; n != stop; n = step(n)) memo_put(context, key, n, answer ? 1u : 0u);
  return answer;
}

// Whether some element in the subtree below `head` matches `compound`,
// found by walking the subtree.
bool scan_below(const CompoundSelector& compound, const Node* head, MatchContext& context) {
  for (const Node* n = first_child_element(head); n != nullptr; n = next_in_subtree(n, head))
    if (compound_matches(compound, n, context)) return true;
  return false;
}

// The same, answered for every element of the subtree on the way
// (children before parents, a loop over links, no recursion): each element
// is tested once per pass.
bool any_below(const RelativeSelector& relative, const Node* head, MatchContext& context) {
  const std::uintptr_t key = memo_key(&relative, KindBelow);
  const CompoundSelector& compound = *relative.compound;
  std::uint32_t known = 0;
  if (memo_find(context, key, head, known)) return known != 0;
  // Settles `n` from its children's answers (a child whose answer was
  // lost is scanned afresh).
  const auto settle = [&](const Node* n) {
    std::uint32_t value = 0;
    if (memo_find(context, key, n, value)) return value != 0;
    bool answer = false;
    for (const Node* child = first_child_element(n); child != nullptr && !answer; child = next_element(child)) {
      std::uint32_t below = 0;
      answer = compound_matches(compound, child, context) ||
               (memo_find(context, key, child, below) ? below != 0 : scan_below(compound, child, context));
    }
    memo_put(context, key, n, answer ? 1u : 0u);
    return answer;
  };
  // The deepest first unsettled descendant of `n`, or the first settled
  // one on the way down.
  const auto down = [&](const Node* n) {
    for (;;) {
      std::uint32_t value = 0;
      if (memo_find(context, key, n, value)) return n;
      const Node* child = first_child_element(n);
      if (child == nullptr) return n;
      n = child;
    }
  };
  const Node* n = first_child_element(head);
  if (n != nullptr) {
    n = down(n);
    while (n != head) {
      settle(n);
      if (const Node* sibling = next_element(n))
        n = down(sibling);
      else
        n = n->parent;
    }
  }
  return settle(head);
}

bool has_argument_matches(const RelativeSelector& relative, const Node* element, MatchContext& context) {
  const CompoundSelector& compound = *relative.compound;
  switch (relative.relation) {
    case Combinator::None:
    case Combinator::Descendant:
      if (context.in_pass) return any_below(relative, element, context);
      return scan_below(compound, element, context);
    case Combinator::Child:
      // Each element is a child of one parent: linear over a pass as is.
      for (const Node* n = first_child_element(element); n != nullptr; n = next_element(n))
        if (compound_matches(compound, n, context)) return true;
      return false;
    case Combinator::NextSibling: {
      const Node* n = next_element(element);
      return n != nullptr && compound_matches(compound, n, context);
    }
    case Combinator::SubsequentSibling: {
      const Node* n = next_element(element);
      if (n == nullptr) return false;
      if (!context.in_pass) {
        for (; n != nullptr; n = next_element(n))
          if (compound_matches(compound, n, context)) return true;
        return false;
      }
      return some_along(
          memo_key(&relative, KindFollowingOrSelf), n, [](const Node* x) { return next_element(x); },
          [&](const Node* x) { return compound_matches(compound, x, context); }, context);
    }
  }
  return false;
}

bool compound_matches(const CompoundSelector& compound, const Node* element, MatchContext& context) {
  if (!is_element(element)) return false;
  if (compound.tag != dom::kNoAtom && compound.tag != element->tag) return false;
  if (compound.id != dom::kNoAtom && compound.id != element->id) return false;
  for (std::uint16_t i = 0; i < compound.class_count; ++i) {
    bool found = false;
    for (std::uint16_t j = 0; j < element->class_count && !found; ++j) found = element->classes[j] == compound.classes[i];
    if (!found) return false;
  }
  const std::uint16_t bits = compound.pseudo_classes;
  if (bits != 0) {
    const std::uint16_t state = element->state;
    if ((bits & PseudoHover) && !(state & dom::StateHover)) return false;
    if ((bits & PseudoActive) && !(state & dom::StateActive)) return false;
    if ((bits & PseudoFocus) && !(state & dom::StateFocus)) return false;
    if ((bits & PseudoDisabled) && !(state & dom::StateDisabled)) return false;
    if ((bits & PseudoChecked) && !(state & dom::StateChecked)) return false;
    if ((bits & PseudoEnabled) && (state & dom::StateDisabled)) return false;
    const Document* document = context.document != nullptr ? context.document : element->document;
    if ((bits & PseudoRoot) && (document == nullptr || document->html != element)) return false;
    if ((bits & PseudoEmpty) && has_real_child(element)) return false;
    if ((bits & PseudoFirstChild) && previous_element(element) != nullptr) return false;
    if ((bits & PseudoLastChild) && next_element(element) != nullptr) return false;
    if ((bits & PseudoFirstOfType) && sibling_position(element, false, true, context) != 1) return false;
    if ((bits & PseudoLastOfType) && sibling_position(element, true, true, context) != 1) return false;
    if ((bits & PseudoFocusWithin) && !focus_within(element, document)) return false;
  }
  if (compound.nth.present && !nth_matches(compound.nth, element, context)) return false;
  for (std::uint8_t i = 0; i < compound.attribute_count; ++i)
    if (!attribute_matches(compound.attributes[i], element)) return false;
  // The arguments below are bounded in depth by the reader.
  for (std::uint8_t i = 0; i < compound.not_count; ++i)
    if (compound_matches(compound.not_arguments[i], element, context)) return false;
  if (compound.is_count != 0) {
    bool any = false;
    for (std::uint8_t i = 0; i < compound.is_count && !any; ++i)
      any = compound_matches(compound.is_arguments[i], element, context);
    if (!any) return false;
  }
  for (std::uint8_t i = 0; i < compound.has_count; ++i)
    if (!has_argument_matches(compound.has_arguments[i], element, context)) return false;
  return true;
}

bool prefix_matches(const CompoundSelector* compounds, std::uint32_t index, const Node* element,
                    MatchContext& context);

// Whether compounds 0..index-1 match to the left of `element` as compound
// index's combinator asks. A descendant or subsequent-sibling link is the
// "some ancestor (preceding sibling) has the prefix" fact, walked once per
// node and pass; the recursion here goes one compound left per level, so
// it is at most kMaxCompounds deep whatever the document.
bool left_matches(const CompoundSelector* compounds, std::uint32_t index, const Node* element,
                  MatchContext& context) {
  const std::uint32_t left = index - 1;
  const auto prefix = [&](const Node* n) { return prefix_matches(compounds, left, n, context); };
  switch (compounds[index].combinator) {
    case Combinator::Child: {
      const Node* parent = parent_element(element);
      return parent != nullptr && prefix(parent);
    }
    case Combinator::NextSibling: {
      const Node* sibling = previous_element(element);
      return sibling != nullptr && prefix(sibling);
    }
    case Combinator::SubsequentSibling: {
      const Node* sibling = previous_element(element);
      return sibling != nullptr &&
             some_along(
                 memo_key(&compounds[left], KindPrecedingOrSelf), sibling,
                 [](const Node* x) { return previous_element(x); }, prefix, context);
    }
    case Combinator::None:
    case Combinator::Descendant: {
      const Node* parent = parent_element(element);
      return parent != nullptr &&
             some_along(
                 memo_key(&compounds[left], KindAncestorOrSelf), parent,
                 [](const Node* x) { return parent_element(x); }, prefix, context);
    }
  }
  return false;
}

bool prefix_matches(const CompoundSelector* compounds, std::uint32_t index, const Node* element,
                    MatchContext& context) {
  if (index == 0) return compound_matches(compounds[0], element, context);
  const std::uintptr_t key = memo_key(&compounds[index], KindPrefix);
  std::uint32_t known = 0;
  if (memo_find(context, key, element, known)) return known != 0;
  const bool answer =
      compound_matches(compounds[index], element, context) && left_matches(compounds, index, element, context);
  memo_put(context, key, element, answer ? 1u : 0u);
  return answer;
}

}  // namespace

// ------------------------------------------------------------ public API

void AttributeNames::add(const dom::AtomTable& atoms, dom::Atom name) {
  if (all || !is_data_name(atoms.text(name))) return;
  for (std::uint8_t i = 0; i < count; ++i)
    if (names[i] == name) return;
  // Two atoms may spell the same name in different cases.
  for (std::uint8_t i = 0; i < count; ++i)
    if (equals_ignoring_case(atoms.text(names[i]), atoms.text(name))) return;
  if (count == kMaxNamedAttributes) {
    all = true;
    return;
  }
  names[count++] = name;
}

bool AttributeNames::mentions(dom::Atom name) const {
  if (all) return true;
  for (std::uint8_t i = 0; i < count; ++i)
    if (names[i] == name) return true;
  return false;
}

ParseStatus parse_selector_list(const char* text, std::size_t length, dom::Arena& arena, dom::AtomTable& atoms,
                                SelectorList& out, SelectorUse* use) {
  if (text == nullptr && length != 0) return ParseStatus::Invalid;
  const dom::ArenaMark mark = arena.mark();
  Reader reader(text, length, arena, atoms);
  SelectorList list;
  const ParseStatus status = reader.read_list(list);
  if (status != ParseStatus::Ok) {
    // Nothing of a refused list is kept.
    arena.rewind(mark);
    return status;
  }
  out = list;
  if (use != nullptr) {
    use->features |= reader.use().features;
    const AttributeNames& names = reader.use().attributes;
    if (names.all) use->attributes.all = true;
    for (std::uint8_t i = 0; i < names.count; ++i) use->attributes.add(atoms, names.names[i]);
  }
  return ParseStatus::Ok;
}


void match_context_release(MatchContext& context) {
  dom::heap_free(context.memo);
  context.memo = nullptr;
  context.memo_capacity = 0;
  context.memo_used = 0;
  ++context.generation;
}

void match_pass_begin(MatchContext& context) {
  memo_forget(context);
  context.in_pass = true;
}

void match_pass_end(MatchContext& context) {
  memo_forget(context);
  context.in_pass = false;
  if (static_cast<std::size_t>(context.memo_capacity) * sizeof(MatchContext::MemoSlot) > kKeptMemoBytes)
    match_context_release(context);
}

bool match_compound(const CompoundSelector& compound, const Node* element, MatchContext& context) {
  if (!context.in_pass) memo_forget(context);
  return compound_matches(compound, element, context);
}

bool match_selector(const ComplexSelector& selector, const Node* element, PseudoElement pseudo,
                    MatchContext& context) {
  if (selector.pseudo_element != pseudo) return false;
  if (!is_element(element) || element->generated != dom::GeneratedNone) return false;
  if (selector.compound_count == 0 || selector.compounds == nullptr) return false;
  // Outside a pass the document may have changed since the last call.
  if (!context.in_pass) memo_forget(context);
  const CompoundSelector* compounds = selector.compounds;
  const std::uint32_t last = selector.compound_count - 1u;
  // The rightmost compound's own answer is never asked again: not kept.
  if (!compound_matches(compounds[last], element, context)) return false;
  return last == 0 || left_matches(compounds, last, element, context);
}

std::int64_t match_list(const SelectorList& list, const Node* element, PseudoElement pseudo, MatchContext& context) {
  std::int64_t best = -1;
  for (const ComplexSelector& selector : list.view()) {
    if (static_cast<std::int64_t>(selector.specificity) <= best) continue;
    if (match_selector(selector, element, pseudo, context)) best = selector.specificity;
  }
  return best;
}

}  // namespace dunmere::css
