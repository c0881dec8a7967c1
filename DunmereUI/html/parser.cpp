// The HTML parser. One pass over the bytes with a stack of open elements;
// text runs are decoded once into a pending buffer and become one text node
// when the next tag (or the end) flushes them. Element and attribute names
// are interned, never copied. Nodes are linked without dirty marking: the
// caller marks the root once the whole tree is there.
#include "html/parser.hpp"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "dom/alloc.hpp"
#include "dom/ascii.hpp"
#include "dom/last_error.hpp"
#include "dom/tables.hpp"
#include "dunmere/dunmere.hpp"

namespace dunmere::html {
namespace {

using dom::Atom;
using dom::TagId;

// html, body and html's children: enough for any real page; deeper elements
// are appended, unpushed, to the last one that fitted.
constexpr std::size_t kStackCapacity = 256;
// Starting size for both growable arrays in this file: bytes for a Buffer and entries for the
// seen_ table. Each doubles from here, so a first append of 300 bytes gets 512.
constexpr std::size_t kFirstBufferCapacity = 256;
// Numeric references above this are rejected while their digits are read, so the text stays as
// written.
constexpr std::uint32_t kMaxCodePoint = 0x10FFFF;
// A named reference longer than this is given up after letter 10, without a table search; the
// longest name in kNamedReferences is far shorter.
constexpr std::size_t kMaxReferenceNameLetters = 9;

// Element serials for attribute bookkeeping: html, head and body may take
// attributes from several tags, so theirs never change within a parse.
constexpr std::uint32_t kHtmlSerial = 1;
constexpr std::uint32_t kHeadSerial = 2;
constexpr std::uint32_t kBodySerial = 3;
// Every other element takes the next serial from here, one per start tag, so it never repeats the
// three fixed ones. No serial is 0, so a zeroed seen_ entry always reads as "not seen on this
// element".
constexpr std::uint32_t kFirstOtherSerial = 4;

bool is_letter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
bool is_name_char(unsigned char c) { return is_letter(c) || is_digit(c) || c == '-' || c == ':' || c == '_'; }
// Digits may continue a name but not start one, so "<1>" is not a tag.
bool is_name_start(unsigned char c) { return is_letter(c) || c == '-' || c == ':' || c == '_'; }
// The five HTML white space bytes; vertical tab is not among them.
bool is_space(unsigned char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

// -1 for any byte that is not a hex digit, which read_reference treats as the end of the digits.
int hex_value(unsigned char c) {
  if (is_digit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Returns null for an empty or inverted range, so memchr never gets a length cast from a negative
// difference; callers may pass `from` one past the last byte.
const char* find_byte(const char* from, const char* end, char byte) {
  if (from >= end) return nullptr;
  return static_cast<const char*>(std::memchr(from, byte, static_cast<std::size_t>(end - from)));
}

// The first "-->" at or after `from`, or null.
const char* find_comment_end(const char* from, const char* end) {
  // Only dashes are visited, via memchr. Each one is tested for "->" after it, and end - dash >= 3
  // keeps dash[2] in range. In "a--->" the dash at 1 fails ("--") and the dash at 2 matches, so
  // the comment ends at the last "-->".
  for (const char* dash = find_byte(from, end, '-'); dash != nullptr; dash = find_byte(dash + 1, end, '-')) {
    if (end - dash >= 3 && dash[1] == '-' && dash[2] == '>') return dash;
  }
  return nullptr;
}

// Writes `code_point` as UTF-8; 0 bytes for surrogates and values past the
// last code point.
std::size_t encode_utf8(std::uint32_t code_point, char* out) {
  // Picks the shortest form by range. For U+00E9: 0xE9 >> 6 = 3 gives 0xC3, and 0xE9 & 0x3F = 0x29
  // gives 0xA9.
  if (code_point < 0x80) {
    out[0] = static_cast<char>(code_point);
    return 1;
  }
  if (code_point < 0x800) {
    out[0] = static_cast<char>(0xC0 | (code_point >> 6));
    out[1] = static_cast<char>(0x80 | (code_point & 0x3F));
    return 2;
  }
  if (code_point < 0x10000) {
    // Surrogates yield 0 bytes, which makes read_reference fail, so "&#xD800;" stays literal text.
    if (code_point >= 0xD800 && code_point <= 0xDFFF) return 0;
    out[0] = static_cast<char>(0xE0 | (code_point >> 12));
    out[1] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (code_point & 0x3F));
    return 3;
  }
  if (code_point > kMaxCodePoint) return 0;
  out[0] = static_cast<char>(0xF0 | (code_point >> 18));
  out[1] = static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (code_point & 0x3F));
  return 4;
}

// A reference name without "&" and ";", and the UTF-8 it stands for; each text fits the four-byte
// out buffer.
struct NamedReference {
  std::string_view name;
  std::string_view text;
};

// Searched linearly and case-sensitively, so "&AMP;" is not decoded.
constexpr NamedReference kNamedReferences[] = {
    {"amp", "&"}, {"apos", "'"}, {"gt", ">"}, {"lt", "<"}, {"nbsp", "\xC2\xA0"}, {"quot", "\""},
};

// Reads the character reference at `from` (an "&") within [from, end).
// On success `out` holds its UTF-8 bytes and `after` points past the ";".
bool read_reference(const char* from, const char* end, char* out, std::size_t* written, const char** after) {
  // "&x;" is the shortest possible reference; three bytes also make from[1] safe to read.
  if (end - from < 3) return false;
  const char* p = from + 1;
  if (*p == '#') {
    ++p;
    unsigned base = 10;
    // "x" or "X" switches to hex. "&#x;" then has no digits and fails at the digits check.
    if (p < end && (*p == 'x' || *p == 'X')) {
      base = 16;
      ++p;
    }
    std::uint32_t value = 0;
    std::size_t digits = 0;
    for (; p < end; ++p) {
      const int digit = base == 16 ? hex_value(static_cast<unsigned char>(*p))
                                   : (is_digit(static_cast<unsigned char>(*p)) ? *p - '0' : -1);
      if (digit < 0) break;
      // The range check after each digit keeps value at most 0x10FFFF * 16 + 15 before it runs, so
      // uint32 never wraps. "&#1114112;" is rejected this way.
      value = value * base + static_cast<std::uint32_t>(digit);
      // Checked at every digit, so a long run of digits cannot wrap around.
      if (value > kMaxCodePoint) return false;
      ++digits;
    }
    // A semicolon is required, so "&#65" followed by a space stays literal.
    if (digits == 0 || p >= end || *p != ';') return false;
    // A zero reference becomes U+FFFD rather than a NUL byte.
    if (value == 0) value = 0xFFFD;
    *written = encode_utf8(value, out);
    if (*written == 0) return false;
    *after = p + 1;
    return true;
  }
  std::size_t letters = 0;
  // Stops after ten letters at most. Reaching ten means the name is too long, whatever follows.
  while (p < end && letters <= kMaxReferenceNameLetters && is_letter(static_cast<unsigned char>(*p))) {
    ++p;
    ++letters;
  }
  // The letters must be followed directly by ";", so "&amp" and "&amp1;" stay literal.
  if (letters == 0 || letters > kMaxReferenceNameLetters || p >= end || *p != ';') return false;
  const std::string_view name(from + 1, letters);
  for (const NamedReference& reference : kNamedReferences) {
    if (reference.name != name) continue;
    std::memcpy(out, reference.text.data(), reference.text.size());
    *written = reference.text.size();
    *after = p + 1;
    return true;
  }
  return false;
}

// A byte buffer on the engine's heap, doubling from 256 bytes.
class Buffer {
 public:
  // Holds nothing until the first non-empty append; data() is null until then.
  Buffer() = default;
  ~Buffer() { dom::heap_free(bytes_); }
  // Copying is deleted because the destructor frees bytes_, and two copies would free the same
  // block twice.
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;

  const char* data() const { return bytes_; }
  std::size_t size() const { return length_; }
  // Keeps the block, so reusing the buffer for the next text run or value does not reallocate.
  void clear() { length_ = 0; }

  bool append(const char* bytes, std::size_t length) {
    if (length == 0) return true;
    // Written as a subtraction so length_ + length cannot overflow in the test.
    if (length > capacity_ - length_) {
      // Keeping the total at or below SIZE_MAX / 4 lets the doubling loop below finish without
      // overflowing.
      if (length > SIZE_MAX / 4 - length_) return false;
      std::size_t capacity = capacity_ == 0 ? kFirstBufferCapacity : capacity_;
      while (capacity < length_ + length) capacity *= 2;
      // The new block is taken before the old one is freed. On failure the existing bytes stay
      // intact and false is returned.
      char* grown = static_cast<char*>(dom::heap_allocate(capacity));
      if (grown == nullptr) return false;
      if (length_ != 0) std::memcpy(grown, bytes_, length_);
      dom::heap_free(bytes_);
      bytes_ = grown;
      capacity_ = capacity;
    }
    std::memcpy(bytes_ + length_, bytes, length);
    length_ += length;
    return true;
  }

 private:
  char* bytes_ = nullptr;
  std::size_t length_ = 0;
  std::size_t capacity_ = 0;
};

// Appends [from, end) to `out` with character references decoded; false
// when memory runs out.
bool append_decoded(Buffer& out, const char* from, const char* end) {
  const char* p = from;
  while (p < end) {
    const char* amp = find_byte(p, end, '&');
    // With no "&" left, the rest goes in one call.
    if (amp == nullptr) return out.append(p, static_cast<std::size_t>(end - p));
    if (!out.append(p, static_cast<std::size_t>(amp - p))) return false;
    char bytes[4];
    std::size_t written = 0;
    const char* after = nullptr;
    if (read_reference(amp, end, bytes, &written, &after)) {
      if (!out.append(bytes, written)) return false;
      p = after;
      continue;
    }
    // Not a reference: the "&" and what follows up to the next one stay as
    // they are (every byte is looked at a bounded number of times).
    const char* next = find_byte(amp + 1, end, '&');
    if (next == nullptr) next = end;
    if (!out.append(amp, static_cast<std::size_t>(next - amp))) return false;
    p = next;
  }
  return true;
}

// Single-use: constructed on one input, run once. position_ only moves forward, and out_of_memory_
// stops every step once set.
class Parser {
 public:
  // The input need not be NUL-terminated; every read is bounded by end_.
  Parser(Document* document, const char* text, std::size_t length)
      : document_(document), position_(text), end_(text + length) {}
  ~Parser() { dom::heap_free(seen_); }
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;

  // Each scan_next consumes at least one byte, so the loop ends. Text left pending at the end of
  // input is flushed last, and body is made even for empty input.
  bool run() {
    while (position_ < end_ && !out_of_memory_) scan_next();
    if (!out_of_memory_) flush_text();
    if (!out_of_memory_) ensure_body();
    return !out_of_memory_;
  }

 private:
  void scan_next() {
    // A text run is decoded into text_ but becomes a node only when the next tag or the end
    // flushes it.
    if (*position_ != '<') {
      const char* run_end = find_byte(position_, end_, '<');
      if (run_end == nullptr) run_end = end_;
      if (!append_decoded(text_, position_, run_end)) out_of_memory_ = true;
      position_ = run_end;
      return;
    }
    const std::size_t left = static_cast<std::size_t>(end_ - position_);
    // An unterminated comment swallows the rest of the input.
    if (left >= 4 && std::memcmp(position_, "<!--", 4) == 0) {
      const char* close = find_comment_end(position_ + 4, end_);
      position_ = close != nullptr ? close + 3 : end_;
      return;
    }
    // "<!" (doctype) and "<?" are skipped to the next ">", their content discarded.
    if (left >= 2 && (position_[1] == '!' || position_[1] == '?')) {
      skip_past_close(position_ + 2);
      return;
    }
    if (left >= 2 && is_name_start(static_cast<unsigned char>(position_[1]))) {
      start_tag();
      return;
    }
    if (left >= 2 && position_[1] == '/') {
      // "</" as the last two bytes is dropped. "</ x>" and other "</" without a name byte are
      // skipped as a whole tag.
      if (left == 2) {
        position_ = end_;
      } else if (is_name_char(static_cast<unsigned char>(position_[2]))) {
        end_tag();
      } else {
        skip_past_close(position_ + 2);
      }
      return;
    }
    // Any other "<", as in "a < b" or "<3", is kept as a literal character of the text.
    if (!text_.append("<", 1)) out_of_memory_ = true;
    ++position_;
  }

  void skip_past_close(const char* from) {
    const char* close = find_byte(from, end_, '>');
    position_ = close != nullptr ? close + 1 : end_;
  }

  // ------------------------------------------------------------ the stack

  Node* top() const { return depth_ == 0 ? nullptr : stack_[depth_ - 1]; }

  // Linear over at most kStackCapacity entries.
  bool on_stack(const Node* node) const {
    for (std::size_t i = 0; i < depth_; ++i)
      if (stack_[i] == node) return true;
    return false;
  }

  // When full, the node is silently not pushed. It is already linked to its parent, and later
  // content keeps going to the current top.
  void push(Node* node) {
    if (depth_ < kStackCapacity) stack_[depth_++] = node;
  }

  // ------------------------------------------------------------ building

  Node* new_element(const char* name, std::size_t length) {
    Node* element = create_element(document_, name, length);
    // A null element is taken as out of memory.
    if (element == nullptr) out_of_memory_ = true;
    return element;
  }

  // Makes html once, under root. After "</html>" has emptied the stack, html is pushed again so it
  // stays at the bottom.
  bool ensure_html() {
    if (document_->html == nullptr) {
      Node* html = new_element("html", 4);
      if (html == nullptr) return false;
      dom::append_unmarked(document_->root, html);
      document_->html = html;
    }
    if (depth_ == 0) push(document_->html);
    return true;
  }

  bool ensure_head() {
    if (!ensure_html()) return false;
    if (document_->head != nullptr) return true;
    Node* head = new_element("head", 4);
    if (head == nullptr) return false;
    Node* body = document_->body;
    // head goes before body when body already sits under html, keeping head first. head is not
    // pushed here; start_tag pushes it.
    dom::insert_unmarked(document_->html, head, body != nullptr && body->parent == document_->html ? body : nullptr);
    document_->head = head;
    return true;
  }

  bool ensure_body() {
    if (!ensure_html()) return false;
    if (document_->body == nullptr) {
      Node* body = new_element("body", 4);
      if (body == nullptr) return false;
      dom::append_unmarked(document_->html, body);
      document_->body = body;
    }
    // If body is not open, everything above html is popped, which closes head and any stray
    // elements. For stack [html, head] this gives [html, body].
    if (on_stack(document_->body)) return true;
    while (depth_ > 0 && top() != document_->html) --depth_;
    // If html was not on the stack at all, the loop emptied it, and html is pushed back beneath
    // body.
    if (depth_ == 0) push(document_->html);
    push(document_->body);
    return true;
  }

  // Where text and elements go while nothing but the document's outer
  // elements is open.
  bool only_outer_open() const {
    const Node* node = top();
    // The states in which text or non-head elements have no proper parent and must go to head or
    // body.
    return node == nullptr || node == document_->root || node == document_->html || node == document_->head;
  }

  void flush_text() {
    if (text_.size() == 0) return;
    Node* parent = nullptr;
    // Under outer elements only, white-space-only text is dropped. Any other text forces body
    // open, so "<head>x" puts "x" in body and closes head.
    if (only_outer_open()) {
      bool blank = true;
      for (std::size_t i = 0; blank && i < text_.size(); ++i) blank = is_space(static_cast<unsigned char>(text_.data()[i]));
      if (blank) {
        text_.clear();
        return;
      }
      // ensure_body can only fail by running out of memory. text_ then stays pending and run
      // stops.
      if (!ensure_body()) return;
      parent = document_->body;
    } else {
      parent = top();
    }
    Node* text = create_text(document_, text_.data(), text_.size());
    if (text == nullptr) {
      out_of_memory_ = true;
      return;
    }
    dom::append_unmarked(parent, text);
    text_.clear();
  }

  // ------------------------------------------------------------ tags

  void start_tag() {
    // The name runs over name bytes only, so in "<a.b>" the tag is "a" and ".b" is read as an
    // attribute.
    const char* name = position_ + 1;
    const char* name_end = name;
    while (name_end < end_ && is_name_char(static_cast<unsigned char>(*name_end))) ++name_end;
    const std::size_t name_length = static_cast<std::size_t>(name_end - name);
    // A name longer than any known tag skips the lookup and gets TagId::None flags.
    const TagId id = name_length <= dom::tag_name_max ? dom::tag_lookup(name, name_length) : TagId::None;
    const std::uint8_t flags = dom::tag_flags(id);
    position_ = name_end;

    // Pending text becomes a node before the new element is created, keeping document order.
    flush_text();
    if (out_of_memory_) return;

    // Repeated <html> tags add attributes to the one html element and push nothing. The fixed
    // serial makes a name an earlier <html> tag set count as not first.
    if (id == TagId::Html) {
      if (ensure_html()) read_attributes(document_->html, kHtmlSerial);
      return;
    }
    if (id == TagId::Head) {
      if (!ensure_head()) return;
      read_attributes(document_->head, kHeadSerial);
      // A second <head> tag does not push head twice.
      if (!on_stack(document_->head)) push(document_->head);
      return;
    }
    if (id == TagId::Body) {
      if (ensure_body()) read_attributes(document_->body, kBodySerial);
      return;
    }

    const bool head_content = (flags & dom::TagHeadContent) != 0;
    // Any non-head element closes an open head. In "<head><title>t</title><div>" head is popped
    // and div goes to body.
    if (top() != nullptr && top() == document_->head && !head_content) --depth_;
    Node* parent = top();
    // With only outer elements open, head content goes to head and everything else to body.
    if (parent == nullptr || parent == document_->root || parent == document_->html) {
      if (head_content) {
        if (!ensure_head()) return;
        parent = document_->head;
      } else {
        if (!ensure_body()) return;
        parent = document_->body;
      }
    }
    Node* element = new_element(name, name_length);
    if (element == nullptr) return;
    // Linked at once, so running out of memory in its attributes leaves it
    // in the tree rather than lost.
    dom::append_unmarked(parent, element);
    // A fresh serial per element keeps seen_ entries from an earlier element from counting here.
    const bool self_closing = read_attributes(element, next_serial_++);
    if (out_of_memory_) return;
    // Void elements and any tag ending in "/>" are never pushed, so what follows goes to the
    // parent.
    if ((flags & dom::TagVoid) != 0 || self_closing) return;
    // Raw-text elements consume their content directly and are never pushed, so no tag inside them
    // is parsed.
    if ((flags & (dom::TagRawText | dom::TagEscapableRawText)) != 0) {
      raw_text(element, dom::tag_name(id), (flags & dom::TagEscapableRawText) != 0);
      return;
    }
    // Not pushed if the stack is full.
    push(element);
  }

  // True when the tag ended with "/>".
  bool read_attributes(Node* element, std::uint32_t serial) {
    for (;;) {
      while (position_ < end_ && is_space(static_cast<unsigned char>(*position_))) ++position_;
      // Input ending inside the tag ends the tag as not self-closing, keeping the attributes read
      // so far.
      if (position_ >= end_) return false;
      if (*position_ == '>') {
        ++position_;
        return false;
      }
      // A "/" not followed by ">" is skipped, so "<a / b / >" gives just b.
      if (*position_ == '/') {
        ++position_;
        if (position_ < end_ && *position_ == '>') {
          ++position_;
          return true;
        }
        continue;
      }
      const char* name = position_;
      // A name is everything up to white space, "/", "=" or ">", so bytes like "@" and "." are
      // accepted.
      while (position_ < end_ && !is_space(static_cast<unsigned char>(*position_)) && *position_ != '/' &&
             *position_ != '=' && *position_ != '>')
        ++position_;
      const char* name_end = position_;
      while (position_ < end_ && is_space(static_cast<unsigned char>(*position_))) ++position_;
      // With no "=" the value stays empty: value == value_end.
      const char* value = position_;
      const char* value_end = position_;
      if (position_ < end_ && *position_ == '=') {
        ++position_;
        while (position_ < end_ && is_space(static_cast<unsigned char>(*position_))) ++position_;
        if (position_ < end_ && (*position_ == '"' || *position_ == '\'')) {
          // A quoted value ends at the same quote mark only; without one it runs to the end of
          // input.
          const char* close = find_byte(position_ + 1, end_, *position_);
          value = position_ + 1;
          value_end = close != nullptr ? close : end_;
          position_ = close != nullptr ? close + 1 : end_;
        } else {
          // An unquoted value stops only at white space or ">", so in "x=1/>" the "/" is part of
          // the value and the tag is not self-closing.
          value = position_;
          while (position_ < end_ && !is_space(static_cast<unsigned char>(*position_)) && *position_ != '>')
            ++position_;
          value_end = position_;
        }
      }
      set_attribute(element, serial, name, static_cast<std::size_t>(name_end - name), value, value_end);
      if (out_of_memory_) return false;
    }
  }

  // Remembers, per attribute name, the serial of the last element that got
  // it, so a name new to the element is stored without searching its list.
  bool first_on_element(Atom name, std::uint32_t serial) {
    // The table is indexed by the atom value and grows to cover it, doubling from 256 entries.
    if (name >= seen_capacity_) {
      std::size_t capacity = seen_capacity_ == 0 ? kFirstBufferCapacity : seen_capacity_;
      while (capacity <= name) capacity *= 2;
      auto* grown = static_cast<std::uint32_t*>(dom::heap_allocate(capacity * sizeof(std::uint32_t)));
      if (grown == nullptr) {
        out_of_memory_ = true;
        return false;
      }
      if (seen_capacity_ != 0) std::memcpy(grown, seen_, seen_capacity_ * sizeof(std::uint32_t));
      // New entries are zero, a serial never used, so a name not yet seen reads as first.
      std::memset(grown + seen_capacity_, 0, (capacity - seen_capacity_) * sizeof(std::uint32_t));
      dom::heap_free(seen_);
      seen_ = grown;
      seen_capacity_ = capacity;
    }
    // For "<a x=1 X=2 x=3>", if all three names intern to one atom, only the first call returns
    // true.
    const bool first = seen_[name] != serial;
    seen_[name] = serial;
    return first;
  }

  void set_attribute(Node* element, std::uint32_t serial, const char* name, std::size_t name_length,
                     const char* value, const char* value_end) {
    // "<p =x>": a value without a name is read and dropped.
    if (name_length == 0) return;
    // Failing to intern for any other reason drops only this attribute.
    Result<Atom> atom = document_->atoms.intern_name(name, name_length);
    if (!atom.ok()) {
      if (atom.status() == EngineStatus::OutOfMemory) out_of_memory_ = true;
      return;
    }
    const char* stored = value;
    std::size_t stored_length = static_cast<std::size_t>(value_end - value);
    // Values with an "&" are decoded into value_, which is reused; others are passed as spans of
    // the input.
    if (find_byte(value, value_end, '&') != nullptr) {
      value_.clear();
      if (!append_decoded(value_, value, value_end)) {
        out_of_memory_ = true;
        return;
      }
      stored = value_.data();
      stored_length = value_.size();
    }
    // Looked up only after decoding succeeded, so a failed attribute does not update seen_.
    const bool first = first_on_element(atom.value(), serial);
    if (out_of_memory_) return;
    // A zero-length value is passed as a non-null empty string, not a pointer into the input or a
    // never-grown buffer.
    if (stored_length == 0) stored = "";
    if (dom::set_attribute_unmarked(element, atom.value(), stored, stored_length, first) != EngineStatus::Ok)
      out_of_memory_ = true;
  }

  // The content of a script, style, textarea or title: up to "</" + its
  // name + white space or ">", or to the end of input.
  void raw_text(Node* element, std::string_view name, bool decode) {
    // With no matching close tag, the content runs to the end of input.
    const char* content = position_;
    const char* content_end = end_;
    const char* resume = end_;
    for (const char* lt = find_byte(position_, end_, '<'); lt != nullptr; lt = find_byte(lt + 1, end_, '<')) {
      // Needs room for "</", the name and one byte after it; the byte after the name is therefore
      // inside the input.
      if (end_ - lt < static_cast<std::ptrdiff_t>(name.size()) + 3 || lt[1] != '/') continue;
      bool same = true;
      // Input bytes are lowered before comparing, so "</SCRIPT >" closes a script.
      for (std::size_t i = 0; same && i < name.size(); ++i) same = dom::ascii_lower(lt[2 + i]) == name[i];
      const char* after = lt + 2 + name.size();
      // The name must be followed by white space or ">", so "</scripts>" does not close script.
      if (!same || !(is_space(static_cast<unsigned char>(*after)) || *after == '>')) continue;
      content_end = lt;
      const char* close = find_byte(after, end_, '>');
      // A close tag without ">" ends the input.
      resume = close != nullptr ? close + 1 : end_;
      break;
    }
    position_ = resume;
    if (content_end == content) return;
    const char* text = content;
    std::size_t length = static_cast<std::size_t>(content_end - content);
    // Only escapable raw text (textarea, title) has references decoded; script and style keep
    // their bytes.
    if (decode) {
      value_.clear();
      if (!append_decoded(value_, content, content_end)) {
        out_of_memory_ = true;
        return;
      }
      text = value_.data();
      length = value_.size();
      if (length == 0) return;
    }
    Node* node = create_text(document_, text, length);
    if (node == nullptr) {
      out_of_memory_ = true;
      return;
    }
    dom::append_unmarked(element, node);
  }

  void end_tag() {
    const char* name = position_ + 2;
    const char* name_end = name;
    while (name_end < end_ && is_name_char(static_cast<unsigned char>(*name_end))) ++name_end;
    // Anything after the name up to ">" is ignored.
    skip_past_close(name_end);
    // Text is flushed before popping so it lands inside the element being closed.
    flush_text();
    if (out_of_memory_) return;
    // Looked up, never interned: a name no element has matches nothing.
    Result<Atom> atom = document_->atoms.lookup_name(name, static_cast<std::size_t>(name_end - name));
    if (!atom.ok()) {
      if (atom.status() == EngineStatus::OutOfMemory) out_of_memory_ = true;
      return;
    }
    if (atom.value() == dom::kNoAtom) return;
    // Searches from the top for the nearest open element with that tag and pops it and all above
    // it; an unmatched end tag changes nothing. For [html, body, div, span], "</div>" leaves
    // [html, body].
    for (std::size_t i = depth_; i > 0; --i) {
      if (stack_[i - 1]->tag == atom.value()) {
        depth_ = i - 1;
        return;
      }
    }
  }

  Document* document_;
  const char* position_;
  const char* end_;
  // Open elements, bottom to top; only the first depth_ entries are meaningful.
  Node* stack_[kStackCapacity] = {};
  std::size_t depth_ = 0;
  // The pending text run, turned into one node by flush_text.
  Buffer text_;
  // Scratch space for decoded attribute values and decoded raw text; cleared before each use.
  Buffer value_;
  // seen_capacity_ entries of the last serial that got each attribute name.
  std::uint32_t* seen_ = nullptr;
  std::size_t seen_capacity_ = 0;
  std::uint32_t next_serial_ = kFirstOtherSerial;
  // Sticky: once set, every step returns early and run reports failure.
  bool out_of_memory_ = false;
};

}  // namespace

EngineStatus parse_html(Document* document, const char* text, std::size_t length) {
  // A null text with length 0 is accepted and yields html and body.
  if (document == nullptr || (text == nullptr && length != 0))
    return dom::fail(EngineStatus::BadArgument, "load_html: bad argument");
  Parser parser(document, text, length);
  // On failure the tree built so far stays in the document.
  if (!parser.run()) return dom::fail(EngineStatus::OutOfMemory, "html: out of memory");
  return EngineStatus::Ok;
}

}  // namespace dunmere::html
