// var() substitution: the references in a value are replaced by the
// element's custom properties (or their fallbacks), and what they bring in
// is scanned again, so one custom property may use another.
//
// Hostile values are bounded three ways: nesting deeper than kMaxVarDepth
// is invalid; more than kMaxSubstitutedText bytes of output is invalid;
// and the text scanned over all levels is capped, so references that
// expand to nothing (an empty fallback used a million times over) stop as
// quickly as those that expand to much.
#include <cstring>

#include "css/cascade.hpp"
#include "css/declaration_text.hpp"
#include "dom/alloc.hpp"

namespace dunmere::css {
namespace {

using namespace declaration_text;

// Scanning beyond this many bytes (all levels together) gives up.
constexpr std::size_t kMaxScannedText = 4 * kMaxSubstitutedText;
// Lists up to this long are searched directly; longer ones get a hash index.
constexpr std::size_t kDirectSearch = 16;

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

std::uint32_t hash_name(std::string_view name) {
  std::uint32_t hash = 2166136261u;
  for (char c : name) {
    hash ^= static_cast<unsigned char>(ascii_lower(c));
    hash *= 16777619u;
  }
  return hash;
}

bool is_name_byte(char c) {
  const auto b = static_cast<unsigned char>(c);
  return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '-' || b == '_' ||
         b >= 0x80;
}

bool var_at(const char* text, std::size_t length, std::size_t at) {
  return at + 4 <= length && equals_lower(std::string_view(text + at, 4), "var(") &&
         (at == 0 || !is_name_byte(text[at - 1]));
}

// The latest definition of a name in a custom-property list.
class Lookup {
 public:
  explicit Lookup(std::span<const CustomProperty> items) : items_(items) {}
  ~Lookup() { dom::heap_free(slots_); }
  Lookup(const Lookup&) = delete;
  Lookup& operator=(const Lookup&) = delete;

  // OutOfMemory, or Ok with `found` null when the name is not defined.
  ParseStatus find(std::string_view name, const CustomProperty*& found) {
    found = nullptr;
    if (items_.size() <= kDirectSearch) {
      for (std::size_t i = items_.size(); i-- > 0;) {
        if (same_name(items_[i].name.view(), name)) {
          found = &items_[i];
          break;
        }
      }
      return ParseStatus::Ok;
    }
    if (slots_ == nullptr && build() != ParseStatus::Ok) return ParseStatus::OutOfMemory;
    for (std::size_t slot = hash_name(name) & mask_; slots_[slot] != 0; slot = (slot + 1) & mask_) {
      const CustomProperty& item = items_[slots_[slot] - 1];
      if (same_name(item.name.view(), name)) {
        found = &item;
        break;
      }
    }
    return ParseStatus::Ok;
  }

 private:
  ParseStatus build() {
    std::size_t count = 32;
    while (count < items_.size() * 2) count *= 2;
    slots_ = static_cast<std::uint32_t*>(dom::heap_allocate(count * sizeof(std::uint32_t)));
    if (slots_ == nullptr) return ParseStatus::OutOfMemory;
    std::memset(slots_, 0, count * sizeof(std::uint32_t));
    mask_ = count - 1;
    // Later items replace earlier ones of the same name.
    for (std::size_t i = 0; i < items_.size(); ++i) {
      std::size_t slot = hash_name(items_[i].name.view()) & mask_;
      while (slots_[slot] != 0 && !same_name(items_[slots_[slot] - 1].name.view(), items_[i].name.view())) {
        slot = (slot + 1) & mask_;
      }
      slots_[slot] = static_cast<std::uint32_t>(i + 1);
    }
    return ParseStatus::Ok;
  }

  std::span<const CustomProperty> items_;
  std::uint32_t* slots_ = nullptr;  // positions + 1; 0 = free
  std::size_t mask_ = 0;
};

// The substituted text, grown on the heap up to kMaxSubstitutedText.
class Output {
 public:
  Output() = default;
  ~Output() { dom::heap_free(data_); }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  ParseStatus append(const char* bytes, std::size_t count) {
    if (count == 0) return ParseStatus::Ok;
    if (count > kMaxSubstitutedText - length_) return ParseStatus::Invalid;
    if (length_ + count > capacity_) {
      std::size_t capacity = capacity_ == 0 ? 256 : capacity_;
      while (capacity < length_ + count) capacity *= 2;
      if (capacity > kMaxSubstitutedText) capacity = kMaxSubstitutedText;
      char* grown = static_cast<char*>(dom::heap_allocate(capacity));
      if (grown == nullptr) return ParseStatus::OutOfMemory;
      if (length_ != 0) std::memcpy(grown, data_, length_);
      dom::heap_free(data_);
      data_ = grown;
      capacity_ = capacity;
    }
    std::memcpy(data_ + length_, bytes, count);
    length_ += count;
    return ParseStatus::Ok;
  }

  ParseStatus copy_to(dom::Arena& arena, TextRef& out) const {
    Result<void*> block = arena.allocate(length_ == 0 ? 1 : length_, 1);
    if (!block.ok()) return ParseStatus::OutOfMemory;
    if (length_ != 0) std::memcpy(block.value(), data_, length_);
    out = TextRef{static_cast<const char*>(block.value()), static_cast<std::uint32_t>(length_)};
    return ParseStatus::Ok;
  }

 private:
  char* data_ = nullptr;
  std::size_t length_ = 0;
  std::size_t capacity_ = 0;
};

// One var() reference, read from just after "var(".
struct Reference {
  std::string_view name;
  bool has_fallback = false;
  std::string_view fallback;
  std::size_t end = 0;  // just past its ")" (or the end of the text)
};

bool read_reference(const char* text, std::size_t length, std::size_t at, Reference& out) {
  std::size_t i = at;
  while (i < length && is_space(text[i])) ++i;
  const std::size_t name_start = i;
  while (i < length && !is_space(text[i]) && text[i] != ',' && text[i] != ')') ++i;
  out.name = std::string_view(text + name_start, i - name_start);
  if (out.name.size() < 3 || out.name[0] != '-' || out.name[1] != '-') return false;
  while (i < length && is_space(text[i])) ++i;
  if (i >= length || text[i] == ')') {
    out.end = i < length ? i + 1 : length;
    return true;
  }
  if (text[i] != ',') return false;
  ++i;
  // The fallback runs to the ")" that closes this var().
  const std::size_t fallback_start = i;
  std::size_t depth = 0;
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
      if (depth == 0) break;
      --depth;
    }
    ++i;
  }
  std::size_t fallback_end = i;
  std::size_t trimmed_start = fallback_start;
  while (trimmed_start < fallback_end && is_space(text[trimmed_start])) ++trimmed_start;
  while (fallback_end > trimmed_start && is_space(text[fallback_end - 1])) --fallback_end;
  out.has_fallback = true;
  out.fallback = std::string_view(text + trimmed_start, fallback_end - trimmed_start);
  out.end = i < length ? i + 1 : length;
  return true;
}

// A text being scanned: the value itself at depth 0, each substitution one
// deeper.
struct Frame {
  const char* text;
  std::size_t length;
  std::size_t position;
  std::uint32_t depth;
};

}  // namespace

ParseStatus substitute_variables(const char* text, std::size_t length, const ComputedStyle& style,
                                 dom::Arena& arena, TextRef& out) {
  if (text == nullptr && length != 0) return ParseStatus::Invalid;
  Lookup lookup(style.lists.custom_properties.view());
  Output output;
  Frame frames[kMaxVarDepth + 1];
  std::uint32_t frame_count = 1;
  frames[0] = Frame{text, length, 0, 0};
  std::size_t scanned = length;
  if (scanned > kMaxScannedText) return ParseStatus::Invalid;

  while (frame_count > 0) {
    Frame& frame = frames[frame_count - 1];
    const char* bytes = frame.text;
    const std::size_t size = frame.length;
    // Copy up to the next reference (or the end), skipping strings and
    // comments whole so a "var(" inside them stays text.
    std::size_t i = frame.position;
    while (i < size && !var_at(bytes, size, i)) {
      if (bytes[i] == '"' || bytes[i] == '\'') {
        i = skip_string(bytes, size, i);
      } else if (comment_at(bytes, size, i)) {
        i = skip_comment(bytes, size, i);
      } else {
        ++i;
      }
    }
    ParseStatus status = output.append(bytes + frame.position, i - frame.position);
    if (status != ParseStatus::Ok) return status;
    if (i >= size) {
      --frame_count;
      continue;
    }
    Reference reference;
    if (!read_reference(bytes, size, i + 4, reference)) return ParseStatus::Invalid;
    frame.position = reference.end;
    const CustomProperty* found = nullptr;
    status = lookup.find(reference.name, found);
    if (status != ParseStatus::Ok) return status;
    std::string_view replacement;
    if (found != nullptr) {
      replacement = found->text.view();
    } else if (reference.has_fallback) {
      replacement = reference.fallback;
    } else {
      return ParseStatus::Invalid;
    }
    const std::uint32_t depth = frame.depth + 1;
    if (depth > kMaxVarDepth) return ParseStatus::Invalid;
    scanned += replacement.size() + 1;
    if (scanned > kMaxScannedText) return ParseStatus::Invalid;
    frames[frame_count++] = Frame{replacement.data(), replacement.size(), 0, depth};
  }
  return output.copy_to(arena, out);
}

}  // namespace dunmere::css
