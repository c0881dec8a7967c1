/*
 * Keeps each document's named pictures: their bytes, a parsed SVG or a decoded pixel size, and a
 * generation number, in an open-addressed hash table keyed by atom. The table's slot count is a
 * power of two, collisions probe linearly to the next slot, and the table is kept at most half
 * full. register_image reads and sizes the new data before anything is allocated or replaced, then
 * swaps it into the entry and marks every element that shows the name for layout and paint.
 * image_lookup hands out only entries that have data, and leaves a pending empty entry for a name
 * it does not know yet. destroy_registry frees the entries, their bytes and SVG documents, and the
 * table.
 */
#include "image/registry.hpp"

#include <cstdint>
#include <cstring>

#include "css/style.hpp"
#include "dom/alloc.hpp"
#include "dom/last_error.hpp"
#include "dom/node.hpp"
#include "platform/header_probe.hpp"
#include "svg/svg.hpp"

namespace dunmere::image {
namespace {

using dom::ImageEntry;
using dom::ImageRegistry;

// A power of two, as slot_of and the probing mask with slot_count - 1.
constexpr std::uint32_t kFirstSlots = 16;
constexpr float kLargestExtent = 2147483520.0f;  // the largest float below 2^31

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// The check is written as `length - at` rather than `at + prefix_length`, so it cannot overflow.
// This requires at <= length, which holds at each call.
bool has_prefix(const char* text, std::size_t length, std::size_t at, const char* prefix, std::size_t prefix_length) {
  return length - at >= prefix_length && std::memcmp(text + at, prefix, prefix_length) == 0;
}

// The offset just past the first `terminator` at or after `from`, or
// `length` + 1 when there is none.
std::size_t past(const char* text, std::size_t length, std::size_t from, const char* terminator,
                 std::size_t terminator_length) {
  // The loop never compares past the end of the text. Returning length + 1 makes the caller's `at
  // < length` and `at >= length` tests treat a missing terminator as the end of the input.
  for (std::size_t at = from; at < length && length - at >= terminator_length; ++at) {
    if (std::memcmp(text + at, terminator, terminator_length) == 0) return at + terminator_length;
  }
  return length + 1;
}

// The product wraps modulo 2^32 as unsigned, and the mask keeps the slot in range only because
// slot_count is a power of two.
std::uint32_t slot_of(dom::Atom name, std::uint32_t slot_count) {
  // Atoms are small consecutive numbers: spread them over the table.
  return (name * 2654435761u) & (slot_count - 1);
}

// Linear probing stops at the first empty slot. The loop has no other exit for a missing name, so
// it relies on reserve_slot keeping the table at most half full.
ImageEntry* find_entry(const ImageRegistry* registry, dom::Atom name) {
  if (registry == nullptr || registry->slot_count == 0) return nullptr;
  for (std::uint32_t slot = slot_of(name, registry->slot_count);; slot = (slot + 1) & (registry->slot_count - 1)) {
    ImageEntry* entry = registry->slots[slot];
    if (entry == nullptr) return nullptr;
    if (entry->name == name) return entry;
  }
}

// The caller must guarantee a free slot. The entry goes to the first empty slot on its probe path,
// which is where find_entry will look for it.
void place(ImageEntry** slots, std::uint32_t slot_count, ImageEntry* entry) {
  std::uint32_t slot = slot_of(entry->name, slot_count);
  while (slots[slot] != nullptr) slot = (slot + 1) & (slot_count - 1);
  slots[slot] = entry;
}

// Room for one more entry; out of memory leaves the table as it was.
bool reserve_slot(ImageRegistry* registry) {
  // With 16 slots, up to 8 entries fit. Adding a 9th gives (8 + 1) * 2 = 18 > 16, so the table
  // grows to 32.
  if ((registry->entry_count + 1) * 2 <= registry->slot_count) return true;
  std::uint32_t grown = registry->slot_count == 0 ? kFirstSlots : registry->slot_count * 2;
  // Doubling 2^31 slots wraps to 0, and this check refuses to grow in that case.
  if (grown < registry->slot_count) return false;
  auto* slots = static_cast<ImageEntry**>(dom::heap_allocate(sizeof(ImageEntry*) * grown));
  if (slots == nullptr) return false;
  for (std::uint32_t i = 0; i < grown; ++i) slots[i] = nullptr;
  // Slot positions depend on slot_count, so every entry is probed again into the new table.
  for (std::uint32_t i = 0; i < registry->slot_count; ++i)
    if (registry->slots[i] != nullptr) place(slots, grown, registry->slots[i]);
  // The old table is freed only after the new one is complete, which is what lets a failed
  // allocation leave it untouched.
  dom::heap_free(registry->slots);
  registry->slots = slots;
  registry->slot_count = grown;
  return true;
}

// The registry is created on first use. Its zero slot_count makes find_entry return null before
// any slot exists.
ImageRegistry* ensure_registry(Document* document) {
  if (document->images != nullptr) return document->images;
  auto* registry = static_cast<ImageRegistry*>(dom::heap_allocate(sizeof(ImageRegistry)));
  if (registry == nullptr) return nullptr;
  *registry = ImageRegistry{};
  document->images = registry;
  return registry;
}

// The entry of `name`, created empty when missing. Null when memory runs
// out, with nothing changed.
ImageEntry* find_or_create(Document* document, dom::Atom name) {
  ImageRegistry* registry = ensure_registry(document);
  if (registry == nullptr) return nullptr;
  if (ImageEntry* entry = find_entry(registry, name); entry != nullptr) return entry;
  // The entry is allocated before the table grows. If growing fails, the entry is freed and the
  // table is unchanged; a table that has grown stays valid without it.
  auto* entry = static_cast<ImageEntry*>(dom::heap_allocate(sizeof(ImageEntry)));
  if (entry == nullptr) return nullptr;
  if (!reserve_slot(registry)) {
    dom::heap_free(entry);
    return nullptr;
  }
  *entry = ImageEntry{};
  entry->name = name;
  place(registry->slots, registry->slot_count, entry);
  ++registry->entry_count;
  return entry;
}

std::uint32_t svg_extent(float extent) {
  // Also NaN: a picture is at least one pixel.
  if (!(extent >= 1.5f)) return 1;
  // Clamps before converting, so huge or infinite extents never reach an out-of-range
  // float-to-integer conversion.
  if (extent >= kLargestExtent) return static_cast<std::uint32_t>(kLargestExtent);
  return static_cast<std::uint32_t>(extent + 0.5f);
}

// The document's decoder; documents without a view read headers only.
dom::ImageDecoder& decoder_of(Document* document) {
  // One header-only probe, built on first use and shared by every document that has no decoder of
  // its own.
  static platform::HeaderProbe probe;
  return document->image_decoder != nullptr ? *document->image_decoder : probe;
}

bool same_name(const char* a, std::size_t a_length, const char* name, std::size_t name_length) {
  // Zero lengths never reach memcmp, so a null pointer with length 0 is never passed to it.
  return a_length == name_length && (name_length == 0 || std::memcmp(a, name, name_length) == 0);
}

bool img_shows(const Node* node, dom::Atom src, const char* name, std::size_t name_length) {
  // When "src" has no atom, no attribute can carry that name, so the search is skipped.
  if (node->tag_id != dom::TagId::Img || src == dom::kNoAtom) return false;
  const dom::AttributeRecord* attribute = dom::find_attribute(node, src);
  return attribute != nullptr && same_name(attribute->value, attribute->length, name, name_length);
}

// Whether the element's computed style, as of the last restyle, has a
// background layer url(name). Elements restyled later read the registry
// when they are laid out, so the last computed style is the one to ask.
bool background_shows(const Node* node, const char* name, std::size_t name_length) {
  const auto* style = static_cast<const css::ComputedStyle*>(node->computed_style);
  if (style == nullptr) return false;
  for (const css::ImageLayer& layer : style->lists.background_images.view()) {
    if (layer.kind == css::ImageKind::Url && same_name(layer.name.data, layer.name.length, name, name_length))
      return true;
  }
  return false;
}

// Elements showing `name` need a new box and paint: `img` elements whose
// src is the name byte for byte, and elements (generated ones included)
// with a background layer of that name, since layout is what asks for the
// pictures of background layers. Iterative: trees of any depth.
void mark_users(Document* document, const char* name, std::size_t name_length) {
  static constexpr char kSrc[] = "src";
  // lookup yields an atom directly, unlike intern's Result, so the marking walk has no failure
  // path.
  const dom::Atom src = document->atoms.lookup(kSrc, sizeof kSrc - 1);
  if (document->root == nullptr) return;
  Node* head = document->root;
  // The same iterative preorder walk over the whole tree from the root.
  for (Node* node = head; node != nullptr;) {
    if (node->type == dom::NodeType::Element &&
        (img_shows(node, src, name, name_length) || background_shows(node, name, name_length))) {
      dom::mark(node, dom::DirtyLayout | dom::DirtyPaint);
    }
    if (node->first_child != nullptr) {
      node = node->first_child;
      continue;
    }
    while (node != head && node->next_sibling == nullptr) node = node->parent;
    node = node == head ? nullptr : node->next_sibling;
  }
}

// Names go into the message through "%.*s"; the message buffer holds no
// more anyway.
int name_width(std::size_t name_length) {
  // Limits the precision to the buffer's capacity and keeps the conversion to int in range.
  return name_length > kLastErrorCapacity ? static_cast<int>(kLastErrorCapacity) : static_cast<int>(name_length);
}

}  // namespace

// Recognises SVG by its start: an optional UTF-8 byte order mark, then whitespace, <?...?>,
// <!--...--> or <!...> in any order, then "<svg". The name must be followed by the end of the
// text, whitespace, '>' or '/'. For example, "<?xml?>\n<svg>" matches, but "<svgx" does not.
bool looks_like_svg(const char* text, std::size_t length) {
  if (text == nullptr) return false;
  std::size_t at = has_prefix(text, length, 0, "\xEF\xBB\xBF", 3) ? 3 : 0;
  while (at < length) {
    if (is_space(text[at])) {
      ++at;
    } else if (has_prefix(text, length, at, "<?", 2)) {
      // An unterminated construct moves `at` past the end, so the result is false.
      at = past(text, length, at + 2, "?>", 2);
    } else if (has_prefix(text, length, at, "<!--", 4)) {
      at = past(text, length, at + 4, "-->", 3);
    } else if (has_prefix(text, length, at, "<!", 2)) {
      at = past(text, length, at + 2, ">", 1);
    } else {
      break;
    }
  }
  if (at >= length || !has_prefix(text, length, at, "<svg", 4)) return false;
  at += 4;
  return at == length || is_space(text[at]) || text[at] == '>' || text[at] == '/';
}

EngineStatus register_image(Document* document, const char* name, std::size_t name_length, const void* data,
                            std::size_t data_length) {
  // Name lengths that do not fit in 32 bits are rejected with the other bad arguments.
  if (document == nullptr || name == nullptr || data == nullptr || name_length == 0 || data_length == 0 ||
      name_length > UINT32_MAX) {
    return dom::fail(EngineStatus::BadArgument, "image_set: bad argument");
  }
  const char* text = static_cast<const char*>(data);

  // Read and size the new picture first: until it is complete, nothing of
  // the registered one changes.
  svg::SvgDocument* parsed = nullptr;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // SVG is recognised first and sized from its parsed document. Any other data is sized by the
  // decoder without keeping its pixels.
  if (looks_like_svg(text, data_length)) {
    svg::SvgStatus read = svg::svg_parse(text, data_length, parsed);
    if (read == svg::SvgStatus::OutOfMemory) return dom::fail_out_of_memory();
    if (read != svg::SvgStatus::Ok) {
      return dom::fail(EngineStatus::BadArgument, "image_set: cannot parse SVG '%.*s'", name_width(name_length), name);
    }
    width = svg_extent(svg::svg_width(*parsed));
    height = svg_extent(svg::svg_height(*parsed));
  } else if (!decoder_of(document).decode_size(static_cast<const std::uint8_t*>(data), data_length, width, height)) {
    return dom::fail(EngineStatus::BadArgument, "image_set: unsupported or corrupt image '%.*s'",
                     name_width(name_length), name);
  }

  // The entry keeps its own copy of the bytes, so the caller's buffer is not referenced after the
  // call returns.
  auto* copy = static_cast<std::uint8_t*>(dom::heap_allocate(data_length));
  ImageEntry* entry = nullptr;
  if (copy != nullptr) {
    // Interning may allocate, and a failure there takes the same out-of-memory path as a failed
    // copy.
    Result<dom::Atom> atom = document->atoms.intern(name, name_length);
    if (atom.ok()) entry = find_or_create(document, atom.value());
  }
  // On any allocation failure, the new copy and parsed SVG are released, and the previously
  // registered picture stays as it was.
  if (entry == nullptr) {
    dom::heap_free(copy);
    svg::svg_destroy(parsed);
    return dom::fail_out_of_memory();
  }

  // No step from here on can fail, so the old bytes and SVG are released only once their
  // replacements are in hand.
  std::memcpy(copy, data, data_length);
  dom::heap_free(entry->data);
  svg::svg_destroy(entry->svg);
  entry->data = copy;
  entry->length = data_length;
  entry->svg = parsed;
  entry->width = width;
  entry->height = height;
  // A per-registry counter, so each registration gets a new, larger number even for a repeated
  // name. Registering a, b, then a again gives generations 1, 2 and 3.
  entry->generation = ++document->images->last_generation;
  entry->requested = false;
  entry->pending = false;

  // Marking runs after the entry is complete, so elements laid out again read the new picture.
  mark_users(document, name, name_length);
  return EngineStatus::Ok;
}

// Returns pending entries without data as well, and never creates an entry.
const dom::ImageEntry* find_image(const Document* document, dom::Atom name) {
  return document == nullptr ? nullptr : find_entry(document->images, name);
}

// An unknown name leaves an empty entry marked pending, so the request is recorded. If creating it
// fails, the result is null as well.
const dom::ImageEntry* image_lookup(Document* document, dom::Atom name) {
  if (document == nullptr || name == dom::kNoAtom) return nullptr;
  if (ImageEntry* entry = find_entry(document->images, name); entry != nullptr) {
    return entry->data != nullptr ? entry : nullptr;
  }
  if (ImageEntry* entry = find_or_create(document, name); entry != nullptr) entry->pending = true;
  return nullptr;
}

const dom::ImageEntry* image_lookup(Document* document, const char* name, std::size_t name_length) {
  if (document == nullptr || name == nullptr || name_length == 0) return nullptr;
  // A failure to intern is reported the same way as a missing picture: null.
  Result<dom::Atom> atom = document->atoms.intern(name, name_length);
  return atom.ok() ? image_lookup(document, atom.value()) : nullptr;
}

void destroy_registry(Document* document) {
  if (document == nullptr || document->images == nullptr) return;
  ImageRegistry* registry = document->images;
  // The document is detached from the registry before anything is freed, so it never points at
  // freed memory.
  document->images = nullptr;
  for (std::uint32_t i = 0; i < registry->slot_count; ++i) {
    ImageEntry* entry = registry->slots[i];
    if (entry == nullptr) continue;
    dom::heap_free(entry->data);
    svg::svg_destroy(entry->svg);
    dom::heap_free(entry);
  }
  dom::heap_free(registry->slots);
  dom::heap_free(registry);
}

}  // namespace dunmere::image
