// Declaration blocks as the engine meets them in stylesheets and `style`
// attributes, but written by the fuzzer. The input bytes are read as one
// block; every declaration kept is written back as canonical text, and the
// block is computed into a style against a parent computed once from a
// fixed block (so inherit, em and currentcolor have something to reach),
// then every longhand of the result is written as text too.
//
// Facts checked on the spot (a broken one ends the process with a message
// on stderr): reading only fails for memory, which a fuzzer input never
// exhausts; a kept declaration has a longhand, custom or pending-shorthand
// id; a value's text is the same whether the buffer was big enough or cut
// short (the writer counts past its end like snprintf), and shows no number
// that is not finite (inf, nan), nor does any computed value; a longhand's
// canonical text reads back as a value of that longhand whose text is the
// same again (the text is stable); computing a block that was read
// succeeds, gives a style equal to itself, and gives an equal style when
// done again.
//
// Built by the fuzz preset as a libFuzzer executable; the native builds link
// the same entry into a test that replays corpus/fuzz_css_values.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "css/declarations.hpp"
#include "css/format.hpp"
#include "css/grammar.hpp"
#include "css/properties.hpp"
#include "css/style.hpp"
#include "dom/arena.hpp"

namespace {

namespace css = dunmere::css;

[[noreturn]] void fault(const char* what, std::string_view detail = {}) {
  std::fprintf(stderr, "fuzz_css_values: %s%s%.*s\n", what, detail.empty() ? "" : ": ",
               static_cast<int>(detail.size()), detail.data());
  std::abort();
}

// The parent: what a card's body would hand down, with the inherited
// properties set away from their initial values so inherit is visible.
constexpr std::string_view kParentBlock =
    "font: italic 700 14px/1.5 \"Segoe UI\", sans-serif; color: #3b82f6; "
    "text-align: center; white-space: nowrap; letter-spacing: 1px; "
    "text-decoration: underline; cursor: pointer; visibility: visible; "
    "text-shadow: 0 1px 2px rgba(0, 0, 0, 0.5); --accent: #ff0000; "
    "width: 200px; padding: 8px; border: 1px solid currentcolor";

// Big enough for every value of the seed corpus; longer values (long lists)
// are cut, which the writer reports and the check below covers.
constexpr std::size_t kTextCapacity = 2048;
// Cut writes of the same value must agree with the first bytes of the full
// one.
constexpr std::size_t kShortCapacity = 7;

struct Parent {
  dunmere::dom::Arena arena;
  css::StyleEnvironment environment;
  css::ComputedStyle* style = nullptr;

  Parent() {
    environment.viewport_width = 200.0f;
    environment.viewport_height = 290.0f;
    css::DeclarationBlock block;
    if (css::read_declarations(kParentBlock, arena, block) != css::ParseStatus::Ok) fault("parent block not read");
    if (css::compute_style(nullptr, block.view(), environment, arena, style) != css::ParseStatus::Ok ||
        style == nullptr) {
      fault("parent style not computed");
    }
  }
};

// Properties whose text can hold names the input chose (families, url()
// names, animation and unknown transition names, area and line names,
// strings): any letters may appear there.
bool holds_names(css::PropertyId id) {
  using P = css::PropertyId;
  switch (id) {
    case P::FontFamily: case P::BackgroundImage: case P::Animation: case P::Transition: case P::Content:
    case P::GridTemplateAreas: case P::GridAreaName: case P::GridColumnStart: case P::GridColumnEnd:
    case P::GridRowStart: case P::GridRowEnd: case P::Custom: case P::PendingShorthand:
      return true;
    default:
      return false;
  }
}

// %g writes a number that is not finite as inf or nan (any case); none
// may be stored, so none may be written.
bool shows_non_finite(std::string_view text) {
  for (std::size_t i = 0; i + 3 <= text.size(); ++i) {
    char word[3];
    for (std::size_t k = 0; k < 3; ++k) word[k] = static_cast<char>(text[i + k] | 0x20);
    if (std::memcmp(word, "inf", 3) == 0 || std::memcmp(word, "nan", 3) == 0) return true;
  }
  return false;
}

// Writes a value (or a computed property, by `write`) into a full and a
// short buffer and checks they agree, and (unless the text is the input's
// own) that no number written is not finite.
template <class Write>
void check_text(const char* what, css::PropertyId property, bool as_written, Write write) {
  static char full[kTextCapacity];
  char cut[kShortCapacity];
  const std::string_view name = css::property_name(property);
  const std::size_t length = write(full, sizeof full);
  const std::size_t cut_length = write(cut, sizeof cut);
  if (cut_length != length) fault(what, name);
  const std::size_t compared = length < sizeof cut ? length : sizeof cut;
  if (std::memcmp(full, cut, compared) != 0) fault(what, name);
  const std::string_view text(full, length < sizeof full ? length : sizeof full);
  if (!as_written && !holds_names(property) && shows_non_finite(text)) {
    std::fprintf(stderr, "fuzz_css_values: %.*s: %.*s\n", static_cast<int>(name.size()), name.data(),
                 static_cast<int>(text.size()), text.data());
    fault("a number that is not finite was kept", name);
  }
}

// The canonical text of a parsed longhand value, read again as that
// longhand's value and written again, must not change. Texts cut by the
// buffer are not compared.
void check_stable(const css::Declaration& declaration, dunmere::dom::Arena& arena) {
  if (declaration.property == css::PropertyId::Custom || declaration.property == css::PropertyId::PendingShorthand ||
      declaration.value.kind == css::ValueKind::Unparsed) {
    return;
  }
  static char first[kTextCapacity];
  static char second[kTextCapacity];
  const std::size_t length = css::format_value(declaration.property, declaration.value, first, sizeof first);
  if (length > sizeof first) return;
  const std::string_view text(first, length);
  css::Value again;
  const css::ParseStatus status = css::parse_longhand(declaration.property, text, arena, again);
  if (status == css::ParseStatus::OutOfMemory) fault("out of memory reading a value again");
  if (status != css::ParseStatus::Ok) {
    fault("canonical text does not read back", css::property_name(declaration.property));
  }
  const std::size_t second_length = css::format_value(declaration.property, again, second, sizeof second);
  if (std::string_view(second, second_length < sizeof second ? second_length : sizeof second) != text) {
    std::fprintf(stderr, "fuzz_css_values: %.*s: \"%.*s\" reads back as \"%.*s\"\n",
                 static_cast<int>(css::property_name(declaration.property).size()),
                 css::property_name(declaration.property).data(), static_cast<int>(length), first,
                 static_cast<int>(second_length < sizeof second ? second_length : sizeof second), second);
    fault("canonical text not stable", css::property_name(declaration.property));
  }
}

bool kept_property(css::PropertyId id) {
  const auto number = static_cast<std::size_t>(id);
  return number <= static_cast<std::size_t>(css::PropertyId::Content) || id == css::PropertyId::Custom ||
         id == css::PropertyId::PendingShorthand;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Parent parent;

  // A fresh arena per input: whatever one input takes is given back before
  // the next, so a long run stays flat.
  dunmere::dom::Arena arena;
  css::DeclarationBlock block;
  const char* text = reinterpret_cast<const char*>(data);
  if (css::read_declarations(text, size, arena, block) != css::ParseStatus::Ok) fault("block not read");

  for (const css::Declaration& declaration : block.view()) {
    if (!kept_property(declaration.property)) fault("declaration kept with an unknown id");
    // Unparsed values are the input's own text.
    const bool as_written = declaration.value.kind == css::ValueKind::Unparsed;
    check_text("value text differs when cut", declaration.property, as_written, [&](char* out, std::size_t capacity) {
      return css::format_value(declaration.property, declaration.value, out, capacity);
    });
    check_stable(declaration, arena);
  }

  css::StyleEnvironment environment = parent.environment;
  css::ComputedStyle* style = nullptr;
  if (css::compute_style(parent.style, block.view(), environment, arena, style) != css::ParseStatus::Ok ||
      style == nullptr) {
    fault("style not computed");
  }
  // The comparisons the restyle relies on hold for a style and itself, and
  // computing the same block again gives an equal style.
  if (!css::layout_equal(*style, *style) || !css::paint_equal(*style, *style) || !css::lists_equal(*style, *style)) {
    fault("style differs from itself");
  }
  css::StyleEnvironment again_environment = parent.environment;
  css::ComputedStyle* again = nullptr;
  if (css::compute_style(parent.style, block.view(), again_environment, arena, again) != css::ParseStatus::Ok ||
      again == nullptr) {
    fault("style not computed again");
  }
  if (!css::layout_equal(*style, *again) || !css::paint_equal(*style, *again) || !css::lists_equal(*style, *again) ||
      again_environment.viewport_dependent != environment.viewport_dependent) {
    fault("the same block computed twice differs");
  }
  for (std::size_t id = 0; id <= static_cast<std::size_t>(css::PropertyId::Content); ++id) {
    const auto property = static_cast<css::PropertyId>(id);
    check_text("computed text differs when cut", property, false, [&](char* out, std::size_t capacity) {
      return css::format_computed(*style, property, out, capacity);
    });
  }
  return 0;
}
