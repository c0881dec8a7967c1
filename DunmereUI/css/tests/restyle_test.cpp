// Restyle on real documents (view, HTML, CSS): what a change marks dirty,
// sharing and private copies, the arena swap and its memory bound, deep
// documents, generated ::before/::after/::marker children, the installed
// hook, and running out of memory part way.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "css/cascade.hpp"
#include "css/generated.hpp"
#include "css/properties.hpp"
#include "dom/alloc.hpp"
#include "dom/document.hpp"
#include "dunmere/dunmere.hpp"
#include "dunmere/testing.hpp"

namespace dunmere::css {
namespace {

// One view with its document, loaded and restyled.
class Page {
 public:
  // Creates the view, loads the HTML, optionally loads a sheet, then restyles once, so each test
  // starts from computed styles.
  explicit Page(std::string_view html, std::string_view sheet = {}) {
    view_ = view_create();
    document_ = view_document(view_);
    EXPECT_EQ(load_html(view_, html.data(), html.size()), EngineStatus::Ok);
    if (!sheet.empty()) load(sheet);
    restyle(document_);
  }
  // Copying is deleted, so each view is destroyed exactly once, by its owner.
  ~Page() { view_destroy(view_); }
  Page(const Page&) = delete;
  Page& operator=(const Page&) = delete;

  Document* document() const { return document_; }
  // Dereferences document_->styles. The tests rely on it being set once the constructor's restyle
  // has run.
  StyleState& styles() const { return *document_->styles; }
  void load(std::string_view sheet) { EXPECT_EQ(load_css(view_, sheet.data(), sheet.size()), EngineStatus::Ok); }
  // A missing id records a failure that names it, and the null result is still returned to the
  // caller.
  Node* id(std::string_view name) const {
    Node* node = get_element_by_id(document_, name.data(), name.size());
    EXPECT_NE(node, nullptr) << name;
    return node;
  }
  // What layout and painting would leave behind.
  void settle() const {
    // Clears every dirty bit on every node, generated children included, and drops layout_needed.
    // Bits seen afterwards then come only from the next restyle.
    for (Node* node = document_->root; node != nullptr; node = next_any(node)) node->dirty = 0;
    document_->layout_needed = false;
  }
  // Pre-order successor without recursion: go to the first child if there is one. Otherwise climb
  // until an ancestor has a next sibling, and return nullptr once the climb passes the root. For
  // a>b>c with no siblings, the step from c climbs through b and a and returns nullptr.
  static Node* next_any(Node* node) {
    if (node->first_child != nullptr) return node->first_child;
    while (node != nullptr && node->next_sibling == nullptr) node = node->parent;
    return node != nullptr ? node->next_sibling : nullptr;
  }

 private:
  View* view_ = nullptr;
  Document* document_ = nullptr;
};

std::string value(const Node* node, std::string_view property) {
  const ComputedStyle* style = computed_style(node);
  if (style == nullptr) return "<none>";
  char out[256];
  const std::size_t length =
      format_computed(*style, property_lookup(property.data(), property.size()), out, sizeof out);
  return std::string(out, length < sizeof out ? length : sizeof out);
}

// Every element's values of a few properties, in document order.
std::vector<std::string> snapshot(Document* document) {
  // A mix of box, colour, text and list properties, so snapshots differ when any of these differs
  // between passes.
  static constexpr std::string_view kProperties[] = {"display", "color", "margin-top", "width", "font-size",
                                                     "background-color", "list-style-type", "font-weight"};
  std::vector<std::string> lines;
  for (Node* node = document->root; node != nullptr; node = Page::next_any(node)) {
    if (node->type != dom::NodeType::Element) continue;
    // Each line starts with the element's tag text taken from the document's atom table.
    std::string line = std::string(document->atoms.text(node->tag)) + ":";
    for (std::string_view property : kProperties) line += " " + value(node, property);
    // For a generated element whose first child is text, the text is appended in quotes, so
    // snapshot comparisons also cover generated content.
    if (node->first_child != nullptr && node->first_child->type == dom::NodeType::Text && node->generated != 0)
      line += " \"" + std::string(text_content(node->first_child)) + "\"";
    lines.push_back(line);
  }
  return lines;
}

std::string generated_text(const Node* node) {
  if (node == nullptr || node->first_child == nullptr) return "<none>";
  return std::string(node->first_child->text != nullptr ? node->first_child->text : "", node->first_child->text_length);
}

// First child whose generated kind equals `kind`, or nullptr when there is none.
const Node* generated_child(const Node* element, std::uint8_t kind) {
  for (const Node* child = element->first_child; child != nullptr; child = child->next_sibling)
    if (child->generated == kind) return child;
  return nullptr;
}

std::string marker_of(const Node* element) { return generated_text(generated_child(element, dom::GeneratedMarker)); }

// Marks the root style-dirty before restyling. The tests use this as the full-pass reference.
void full_restyle(Document* document) {
  dom::mark(document->root, dom::DirtyStyle);
  restyle(document);
}

// ------------------------------------------------------------ dirty marking

TEST(RestyleDirty, ChangeOfSheetMarksByWhatChanged) {
  // Expected state of #t's layout and paint bits after the sheet change.
  struct Case {
    const char* name;
    const char* before;
    const char* after;
    bool layout;
    bool paint;
  };
  // Colour, background, shadow and transition changes are expected to need paint only. Margin,
  // display and font family also need layout. A new rule matching only #other must leave #t with
  // neither bit.
  const Case cases[] = {
      {"colour only", "#t{color:red;margin:4px}", "#t{color:blue;margin:4px}", false, true},
      {"background only", "#t{background-color:red}", "#t{background-color:green}", false, true},
      {"shadow list only", "#t{box-shadow:1px 1px red}", "#t{box-shadow:2px 2px red}", false, true},
      {"transition list only", "#t{transition:color 1s}", "#t{transition:color 2s}", false, true},
      {"margin", "#t{margin:4px}", "#t{margin:5px}", true, true},
      {"display", "#t{display:block}", "#t{display:inline}", true, true},
      {"font family list", "#t{font-family:serif}", "#t{font-family:monospace}", true, true},
      {"nothing", "#t{color:red}", "#t{color:red} #other{color:blue}", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh page per case, so bits from one case cannot leak into the next.
    Page page("<div id=t>text</div><p id=other>x</p>", c.before);
    // settle runs before the new sheet is loaded, so only bits set by the following restyle are
    // examined.
    page.settle();
    page.load(c.after);
    restyle(page.document());
    const Node* target = page.id("t");
    EXPECT_EQ((target->dirty & dom::DirtyLayout) != 0, c.layout);
    EXPECT_EQ((target->dirty & dom::DirtyPaint) != 0, c.paint);
    // The restyle must consume the style bit it acted on.
    EXPECT_EQ(target->dirty & dom::DirtyStyle, 0);
    if (c.layout) {
      EXPECT_TRUE(page.document()->layout_needed);
    }
  }
}

// Styling only #c must leave DirtyDescendant on each ancestor, while #a itself needs neither paint
// nor layout.
TEST(RestyleDirty, ChangedElementsMarkTheirAncestorsDescendantDirty) {
  Page page("<div id=a><div id=b><span id=c>x</span></div></div>", ".on{color:red}");
  page.settle();
  ASSERT_EQ(add_class(page.id("c"), "on", 2), EngineStatus::Ok);
  restyle(page.document());
  EXPECT_NE(page.id("c")->dirty & dom::DirtyPaint, 0);
  EXPECT_NE(page.id("b")->dirty & dom::DirtyDescendant, 0);
  EXPECT_NE(page.id("a")->dirty & dom::DirtyDescendant, 0);
  EXPECT_EQ(page.id("a")->dirty & (dom::DirtyPaint | dom::DirtyLayout), 0);
}

// ------------------------------------------------------ incremental = full

TEST(RestyleIncremental, EqualsAFullRestyleAfterChanges) {
  // The sheet mixes descendant, compound (#w.red p), child and class-on-type selectors, so class
  // changes on #w reach p, span and li through different paths.
  const char* sheet =
      ".big{font-size:30px} .big span{margin-top:3px} .red{color:red} #w.red p{width:50px}"
      "li.x{list-style-type:square} div > p{background-color:yellow}";
  Page page("<div id=w><p id=p1>a<span id=s>b</span></p><ul id=u><li id=l1>1</li><li id=l2>2</li></ul></div>",
            sheet);
  struct Change {
    const char* id;
    const char* add;
    const char* remove;
  };
  // Changes apply in order on one page. The third both adds and removes a class on #w before a
  // single restyle.
  const Change changes[] = {{"w", "big", nullptr}, {"s", "red", nullptr}, {"w", "red", "big"}, {"l2", "x", nullptr},
                        {"p1", "red", nullptr}, {"w", nullptr, "red"}};
  for (const Change& change : changes) {
    SCOPED_TRACE(change.id);
    Node* node = page.id(change.id);
    if (change.add != nullptr) {
      ASSERT_EQ(add_class(node, change.add, std::strlen(change.add)), EngineStatus::Ok);
    }
    if (change.remove != nullptr) {
      ASSERT_EQ(remove_class(node, change.remove, std::strlen(change.remove)), EngineStatus::Ok);
    }
    restyle(page.document());
    // The incremental result is taken before full_restyle. The next change therefore starts from a
    // fully restyled tree.
    const std::vector<std::string> incremental = snapshot(page.document());
    full_restyle(page.document());
    EXPECT_EQ(snapshot(page.document()), incremental);
  }
}

// b1's record pointer is saved before the change. Restyling only #a's subtree must leave that
// pointer untouched.
TEST(RestyleIncremental, OnlyDirtySubtreesAreRecomputed) {
  Page page("<div id=a><p id=a1>x</p></div><div id=b><p id=b1>y</p></div>", ".on{color:red}");
  const void* untouched = page.id("b1")->computed_style;
  ASSERT_EQ(add_class(page.id("a"), "on", 2), EngineStatus::Ok);
  restyle(page.document());
  // color inherits, so a1 must pick up #a's new colour.
  EXPECT_EQ(value(page.id("a1"), "color"), value(page.id("a"), "color"));
  EXPECT_EQ(page.id("b1")->computed_style, untouched);
}

// ----------------------------------------------------------------- sharing

TEST(RestyleSharing, EqualNearElementsShareOneRecord) {
  // `shared` expects both pointer equality of the two records and the NodeStyleShared flag on each
  // element.
  struct Case {
    const char* name;
    const char* html;
    const char* first;
    const char* second;
    bool shared;
  };
  // One differently styled element between the pair still allows sharing, but two do not. Elements
  // in the same child position under consecutive parents also share.
  const Case cases[] = {
      {"adjacent siblings", "<p id=a>1</p><p id=b>2</p>", "a", "b", true},
      {"one apart", "<p id=a>1</p><p id=x class=odd>x</p><p id=b>2</p>", "a", "b", true},
      {"same place under the previous parent",
       "<div><span id=a>1</span><b id=x1>x</b></div><div><span id=b>2</span><b id=x2>y</b></div>", "a", "b", true},
      {"different style", "<p id=a>1</p><p id=b class=odd>2</p>", "a", "b", false},
      {"too far apart", "<p id=a>1</p><p class=odd>x</p><p class=odd>y</p><p id=b>2</p>", "a", "b", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // .odd and b get their own colours, so those elements cannot share with the plain p or span
    // around them.
    Page page(c.html, ".odd{color:red} b{color:green}");
    const Node* first = page.id(c.first);
    const Node* second = page.id(c.second);
    ASSERT_NE(first->computed_style, nullptr);
    EXPECT_EQ(first->computed_style == second->computed_style, c.shared);
    EXPECT_EQ((second->flags & dom::NodeStyleShared) != 0, c.shared);
    if (c.shared) {
      EXPECT_NE(first->flags & dom::NodeStyleShared, 0);
    }
  }
}

// 200 identical items must end up with one record among them, and their markers with one more.
TEST(RestyleSharing, ManyEqualItemsUseFewRecords) {
  std::string html = "<ul id=u>";
  for (int i = 0; i < 200; ++i) html += "<li>item</li>";
  html += "</ul>";
  Page page(html);
  std::set<const void*> records;
  std::set<const void*> markers;
  for (Node* li = first_child(page.id("u")); li != nullptr; li = next_sibling(li)) {
    if (li->type != dom::NodeType::Element) continue;
    records.insert(li->computed_style);
    markers.insert(generated_child(li, dom::GeneratedMarker)->computed_style);
  }
  EXPECT_EQ(records.size(), 1u);
  EXPECT_EQ(markers.size(), 1u);
}

// The text child must point at its element's record, so a private copy must repoint it too.
TEST(RestyleSharing, WritableStyleCopiesASharedRecordOnly) {
  Page page("<p id=a>one</p><p id=b>two</p><div id=c class=own>three</div>", ".own{color:red}");
  Node* a = page.id("a");
  Node* b = page.id("b");
  ASSERT_EQ(a->computed_style, b->computed_style);
  EXPECT_EQ(a->first_child->computed_style, a->computed_style) << "text takes its element's record";
  const void* shared = b->computed_style;

  // b's record is shared, so writable_style must return a fresh copy, clear b's shared flag and
  // repoint b's text child. a keeps the old record.
  ComputedStyle* mine = writable_style(b);
  ASSERT_NE(mine, nullptr);
  EXPECT_NE(static_cast<const void*>(mine), shared);
  EXPECT_EQ(b->flags & dom::NodeStyleShared, 0);
  EXPECT_EQ(b->first_child->computed_style, mine) << "the text follows its element";
  // Writing into the copy changes b's formatted colour and leaves a's unchanged.
  mine->paint.colors[ColorSlotColor] = 0xFF00FF00u;
  EXPECT_EQ(a->computed_style, shared);
  EXPECT_NE(value(a, "color"), value(b, "color"));

  // A record of its own is written in place.
  Node* c = page.id("c");
  // c matches .own, so its record is not shared and writable_style hands back that same record. A
  // null node gives null.
  EXPECT_EQ(static_cast<void*>(writable_style(c)), c->computed_style);
  EXPECT_EQ(writable_style(nullptr), nullptr);
}

// ------------------------------------------------------------- the arenas

TEST(RestyleArenas, FullRestyleSwapsAndEmptiesTheOldArena) {
  // A new sheet forces a full pass. The pass must switch `current` to the other arena, leave the
  // previous one with 0 bytes, and record the new arena's total in full_pass_bytes.
  Page page("<div id=a><p>x</p></div>", "p{color:red}");
  StyleState& styles = page.styles();
  const std::uint8_t before = styles.current;
  // arenas_swapped is cleared by the test before each pass, so it shows whether that pass swapped.
  styles.arenas_swapped = false;
  page.load("p{color:blue}");
  restyle(page.document());
  EXPECT_NE(styles.current, before);
  EXPECT_TRUE(styles.arenas_swapped);
  // 1 - current indexes the other arena of the two.
  EXPECT_EQ(styles.arenas[1 - styles.current].total(), 0u);
  EXPECT_EQ(styles.full_pass_bytes, styles.arenas[styles.current].total());
  EXPECT_GT(styles.full_pass_bytes, 0u);

  // A small change stays in the current arena.
  styles.arenas_swapped = false;
  // No rule matches class "x", so this incremental pass must stay in the current arena.
  ASSERT_EQ(add_class(page.id("a"), "x", 1), EngineStatus::Ok);
  restyle(page.document());
  EXPECT_FALSE(styles.arenas_swapped);
}

TEST(RestyleArenas, FullRestyleForgetsViewportDependenceNoLongerUsed) {
  struct Case {
    const char* name;
    const char* sheet;
    bool dependent;
  };
  const Case cases[] = {
      {"vw length", "p{width:10vw}", true},
      {"media rule", "@media (max-width:600px){p{color:red}}", true},
      {"neither", "p{width:10px}", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every page starts viewport-dependent through 5vh. The test expects the loaded sheet to
    // replace that one, so a full pass must recompute the flag from the new sheet alone.
    Page page("<p>x</p>", "p{height:5vh}");
    ASSERT_TRUE(page.styles().viewport_dependent);
    page.load(c.sheet);
    restyle(page.document());
    EXPECT_EQ(page.styles().viewport_dependent, c.dependent);
  }
}

// 100000 alternating add and remove passes on #a. The loop tracks the peak bytes reserved across
// both arenas and counts the passes that swapped.
TEST(RestyleArenas, MemoryStaysBoundedUnderManyClassToggles) {
  Page page("<div id=a><p>one <span>two</span></p><p>three</p></div><div>other</div>",
            ".on{color:red;margin:2px} .on p{padding:1px}");
  StyleState& styles = page.styles();
  Node* a = page.id("a");
  std::size_t most = 0;
  int swaps = 0;
  for (int i = 0; i < 100000; ++i) {
    const EngineStatus status = (i % 2 == 0) ? add_class(a, "on", 2) : remove_class(a, "on", 2);
    ASSERT_EQ(status, EngineStatus::Ok);
    // Reset before every pass, so each pass is counted as a swap at most once.
    styles.arenas_swapped = false;
    restyle(page.document());
    if (styles.arenas_swapped) ++swaps;
    const std::size_t held = styles.arenas[0].reserved() + styles.arenas[1].reserved();
    if (held > most) most = held;
  }
  // Each arena holds at most the swap threshold plus a chunk or two.
  const std::size_t threshold = 2 * styles.full_pass_bytes + 1024 * 1024;
  EXPECT_LE(most, 2 * (threshold + 2 * dom::kDefaultChunkSize));
  // Requires at least one incremental pass to have triggered a swap, so the bound is reached
  // through swapping.
  EXPECT_GT(swaps, 0);
  EXPECT_EQ(value(a, "margin-top"), value(page.id("a"), "margin-top"));
}

// ----------------------------------------------------------- deep documents

TEST(RestyleDeep, HundredThousandLevelsRestyleWithoutRecursion) {
  // Builds a chain of 100000 detached divs, classes its top and attaches the whole chain under
  // #top with one append, so one restyle must walk all levels.
  Page page("<div id=top></div>", ".deep{color:red} .on{font-size:20px}");
  Document* document = page.document();
  constexpr int kDepth = 100000;
  Node* top = create_element(document, "div", 3);
  Node* at = top;
  for (int i = 1; i < kDepth; ++i) {
    Node* child = create_element(document, "div", 3);
    ASSERT_EQ(append(at, child), EngineStatus::Ok);
    at = child;
  }
  ASSERT_EQ(set_attribute(top, "class", 5, "deep", 4), EngineStatus::Ok);
  ASSERT_EQ(append(page.id("top"), top), EngineStatus::Ok);
  restyle(document);
  // The deepest div inherits its colour from the classed top of the chain, which differs from
  // #top's.
  EXPECT_EQ(value(at, "color"), value(top, "color"));
  EXPECT_NE(value(at, "color"), value(page.id("top"), "color"));

  // font-size set on #top must reach the bottom of the chain, both incrementally and after a full
  // pass.
  ASSERT_EQ(add_class(page.id("top"), "on", 2), EngineStatus::Ok);
  restyle(document);
  EXPECT_EQ(value(at, "font-size"), "20px");
  full_restyle(document);
  EXPECT_EQ(value(at, "font-size"), "20px");
}

// ---------------------------------------------------------- generated boxes

TEST(RestyleGenerated, BeforeAndAfterFollowTheirContent) {
  // ::after joins two strings into "BC". When .no-after is also present, its ::after has content
  // none.
  Page page("<ul><li id=t>body</li></ul>",
            ".on::before{content:'A'} .on::after{content:'B' 'C'} .on.no-after::after{content:none}");
  Node* t = page.id("t");
  // Before .on is added, the li carries only its marker.
  EXPECT_EQ(generated_child(t, dom::GeneratedBefore), nullptr);
  EXPECT_EQ(generated_child(t, dom::GeneratedAfter), nullptr);

  ASSERT_EQ(add_class(t, "on", 2), EngineStatus::Ok);
  restyle(page.document());
  // The expected child order is marker, then ::before, then content, with ::after last.
  ASSERT_NE(t->first_child, nullptr);
  EXPECT_EQ(t->first_child->generated, dom::GeneratedMarker);
  ASSERT_NE(t->first_child->next_sibling, nullptr);
  EXPECT_EQ(t->first_child->next_sibling->generated, dom::GeneratedBefore);
  EXPECT_EQ(t->last_child->generated, dom::GeneratedAfter);
  EXPECT_EQ(generated_text(generated_child(t, dom::GeneratedBefore)), "A");
  EXPECT_EQ(generated_text(generated_child(t, dom::GeneratedAfter)), "BC");
  // text_content skips generated children, so only the authored text is returned.
  EXPECT_EQ(text_content(t), "body") << "generated text is not content";
  // The text inside ::before takes the pseudo-element's computed style.
  EXPECT_EQ(computed_style(generated_child(t, dom::GeneratedBefore)->first_child),
            computed_style(generated_child(t, dom::GeneratedBefore)));

  // Content appended after ::after: it moves back to the end.
  Node* extra = create_text(page.document(), "more", 4);
  ASSERT_EQ(append(t, extra), EngineStatus::Ok);
  restyle(page.document());
  EXPECT_EQ(t->last_child->generated, dom::GeneratedAfter);

  // content:none removes ::after and keeps ::before.
  ASSERT_EQ(add_class(t, "no-after", 8), EngineStatus::Ok);
  restyle(page.document());
  EXPECT_NE(generated_child(t, dom::GeneratedBefore), nullptr);
  EXPECT_EQ(generated_child(t, dom::GeneratedAfter), nullptr);

  // With .on gone, ::before is removed as well, and check_tree must still accept the tree's links.
  ASSERT_EQ(remove_class(t, "on", 2), EngineStatus::Ok);
  restyle(page.document());
  EXPECT_EQ(generated_child(t, dom::GeneratedBefore), nullptr);
  EXPECT_EQ(check_tree(page.document()), EngineStatus::Ok);
}

// Flags 0 leave pseudo-elements out of the dump. DumpGenerated includes them with their quoted
// text.
TEST(RestyleGenerated, DumpsShowGeneratedNodesOnlyWhenAsked) {
  Page page("<p id=t>x</p>", "#t::before{content:'hi'}");
  std::string_view plain;
  ASSERT_EQ(dump_tree(page.document(), page.id("t"), 0, &plain), EngineStatus::Ok);
  EXPECT_EQ(std::string(plain).find("::before"), std::string::npos);
  std::string_view with;
  ASSERT_EQ(dump_tree(page.document(), page.id("t"), DumpGenerated, &with), EngineStatus::Ok);
  EXPECT_NE(std::string(with).find("<::before>"), std::string::npos);
  EXPECT_NE(std::string(with).find("\"hi\""), std::string::npos);
}

// Once the new sheet has no ::after rule, the next restyle must remove the box.
TEST(RestyleGenerated, NewSheetWithoutPseudoElementsRemovesBoxes) {
  Page page("<p id=t>x</p>", "#t::after{content:'z'}");
  ASSERT_NE(generated_child(page.id("t"), dom::GeneratedAfter), nullptr);
  page.load("#t{color:red}");
  restyle(page.document());
  EXPECT_EQ(generated_child(page.id("t"), dom::GeneratedAfter), nullptr);
}

// Each target must match even though a generated child sits before or after it, or is its only
// child. #ff0000 is expected to read back as "#ff0000ff".
TEST(RestyleGenerated, StructuralSelectorsDoNotSeeGeneratedChildren) {
  struct Case {
    const char* name;
    const char* html;
    const char* sheet;
  };
  const Case cases[] = {
      {"first child after a marker", "<ul><li><span id=t>x</span></li></ul>", "li > span:first-child{color:#ff0000}"},
      {"first child after ::before", "<div class=g><span id=t>x</span></div>",
       ".g::before{content:'b'} .g > span:first-child{color:#ff0000}"},
      {"last child before ::after", "<div class=g><p id=t>x</p></div>",
       ".g::after{content:'a'} .g > p:last-child{color:#ff0000}"},
      {"empty with ::before", "<div><p id=t class=e></p></div>", ".e::before{content:'x'} .e:empty{color:#ff0000}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Page page(c.html, c.sheet);
    EXPECT_EQ(value(page.id("t"), "color"), "#ff0000ff");
    // And again once the generated children exist before the restyle.
    full_restyle(page.document());
    EXPECT_EQ(value(page.id("t"), "color"), "#ff0000ff");
  }
}

// ----------------------------------------------------------------- markers

TEST(RestyleMarkers, TextByListTypeAndPlace) {
  struct Case {
    const char* name;
    const char* html;
    const char* sheet;
    const char* id;
    const char* marker;
  };
  // Items outside a list element, text and non-item elements do not advance the count. Nested list
  // items do not count for the outer list. The start attribute skips leading spaces, ignores
  // trailing characters, accepts a minus sign and falls back to 1 on "abc". With upper-alpha, 28
  // is "AB" because 27 is "AA".
  const Case cases[] = {
      {"ul", "<ul><li id=t>a</li></ul>", "", "t", "\xE2\x80\xA2"},
      {"ul ul", "<ul><li><ul><li id=t>a</li></ul></li></ul>", "", "t", "\xE2\x97\xA6"},
      {"ol ul", "<ol><li><ul><li id=t>a</li></ul></li></ol>", "", "t", "\xE2\x97\xA6"},
      {"ul ul ul", "<ul><li><ul><li><ul><li id=t>a</li></ul></li></ul></li></ul>", "", "t", "\xE2\x96\xAA"},
      {"ol first", "<ol><li id=t>a</li><li>b</li></ol>", "", "t", "1."},
      {"ol third", "<ol><li>a</li><li>b</li><li id=t>c</li></ol>", "", "t", "3."},
      {"text between items", "<ol><li>a</li> text <p>p</p><li id=t>c</li></ol>", "", "t", "2."},
      {"after a nested list", "<ol><li>a<ol><li>x</li><li>y</li><li>z</li></ol></li><li id=t>b</li></ol>", "", "t",
       "2."},
      {"inside a nested list", "<ol><li>a</li><li>b<ol><li>x</li><li id=t>y</li></ol></li></ol>", "", "t", "2."},
      {"start", "<ol start=5><li id=t>a</li></ol>", "", "t", "5."},
      {"start, second", "<ol start=5><li>a</li><li id=t>b</li></ol>", "", "t", "6."},
      {"negative start", "<ol start=-2><li id=t>a</li></ol>", "", "t", "-2."},
      {"start with spaces", "<ol start=' 7x'><li id=t>a</li></ol>", "", "t", "7."},
      {"start not a number", "<ol start=abc><li id=t>a</li></ol>", "", "t", "1."},
      {"lower-alpha", "<ol><li>a</li><li id=t>b</li></ol>", "ol{list-style-type:lower-alpha}", "t", "b."},
      {"upper-alpha", "<ol start=28><li id=t>a</li></ol>", "ol{list-style-type:upper-alpha}", "t", "AB."},
      {"lower-roman", "<ol start=4><li id=t>a</li></ol>", "ol{list-style-type:lower-roman}", "t", "iv."},
      {"upper-roman", "<ol start=1994><li id=t>a</li></ol>", "ol{list-style-type:upper-roman}", "t", "MCMXCIV."},
      {"none", "<ul><li id=t>a</li></ul>", "ul{list-style-type:none}", "t", "<none>"},
      {"not a list item", "<ul><li id=t>a</li></ul>", "li{display:block}", "t", "<none>"},
      {"div as list item", "<ol><div id=t>a</div></ol>", "div{display:list-item}", "t", "1."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Page page(c.html, c.sheet);
    const Node* t = page.id(c.id);
    EXPECT_EQ(marker_of(t), c.marker);
    // When a marker exists, it must be the item's first child.
    if (std::string_view(c.marker) != "<none>") {
      EXPECT_EQ(t->first_child->generated, dom::GeneratedMarker);
    }
  }
}

TEST(RestyleMarkers, MarkerTextForms) {
  struct Case {
    KeywordId type;
    std::int64_t ordinal;
    const char* text;
  };
  // Alphabetic counting has no zero digit: 26 is "z", 27 is "aa", 702 = 26 × 26 + 26 is "zz" and
  // 703 is "aaa". Values the alphabetic or roman forms cannot show (0, and 4000 in roman) fall
  // back to decimal. None gives empty text.
  const Case cases[] = {
      {KeywordId::Disc, 1, "\xE2\x80\xA2"}, {KeywordId::Decimal, 0, "0."},
      {KeywordId::Decimal, -12, "-12."},   {KeywordId::LowerAlpha, 1, "a."},
      {KeywordId::LowerAlpha, 26, "z."},   {KeywordId::LowerAlpha, 27, "aa."},
      {KeywordId::LowerAlpha, 702, "zz."}, {KeywordId::LowerAlpha, 703, "aaa."},
      {KeywordId::LowerAlpha, 0, "0."},    {KeywordId::UpperRoman, 3999, "MMMCMXCIX."},
      {KeywordId::LowerRoman, 4000, "4000."}, {KeywordId::LowerRoman, 9, "ix."},
      {KeywordId::LowerRoman, 0, "0."},    {KeywordId::None, 3, ""},
  };
  for (const Case& c : cases) {
    // The caller's buffer has kMarkerTextCapacity bytes, and marker_text returns the number of
    // bytes written.
    char out[kMarkerTextCapacity];
    const std::size_t length = marker_text(c.type, c.ordinal, out);
    EXPECT_EQ(std::string(out, length), c.text) << c.ordinal;
  }
}

// Inserting an item before #a renumbers every item after it. Removing it renumbers them back.
// Setting start to 10 renumbers the whole list.
TEST(RestyleMarkers, NumbersFollowInsertions) {
  Page page("<ol id=o><li id=a>a</li><li id=b>b</li></ol>");
  EXPECT_EQ(marker_of(page.id("b")), "2.");
  Node* item = create_element(page.document(), "li", 2);
  ASSERT_EQ(insert(page.id("o"), item, page.id("a")), EngineStatus::Ok);
  restyle(page.document());
  EXPECT_EQ(marker_of(item), "1.");
  EXPECT_EQ(marker_of(page.id("a")), "2.");
  EXPECT_EQ(marker_of(page.id("b")), "3.");
  remove(item);
  restyle(page.document());
  EXPECT_EQ(marker_of(page.id("b")), "2.");
  ASSERT_EQ(set_attribute(page.id("o"), "start", 5, "10", 2), EngineStatus::Ok);
  restyle(page.document());
  EXPECT_EQ(marker_of(page.id("a")), "10.");
  EXPECT_EQ(marker_of(page.id("b")), "11.");
}

TEST(RestyleMarkers, FiftyThousandItemsInOneList) {
  std::string html = "<ol id=o>";
  // Item index 24999 is the 25000th, and #last follows 50000 items, so it is the 50001st.
  for (int i = 0; i < 50000; ++i) html += i == 24999 ? "<li id=mid>x</li>" : "<li>x</li>";
  html += "<li id=last>x</li></ol>";
  Page page(html);
  EXPECT_EQ(marker_of(page.id("mid")), "25000.");
  EXPECT_EQ(marker_of(page.id("last")), "50001.");
  // Renumbering all of them again (an item taken away) stays linear too.
  remove(first_child(page.id("o")));
  restyle(page.document());
  EXPECT_EQ(marker_of(page.id("last")), "50000.");
}

// -------------------------------------------------------------------- hook

struct Installed {
  Node* element;
  std::string old_color;
  std::string new_color;
  bool had_old;
};

// context is the test's vector. A missing old style means the element is styled for the first
// time, so old_color stays empty.
void record_installed(void* context, Node* element, const ComputedStyle* old_style, const ComputedStyle* new_style) {
  auto& seen = *static_cast<std::vector<Installed>*>(context);
  auto color = [](const ComputedStyle* style) {
    char out[64];
    const std::size_t length = format_computed(*style, PropertyId::Color, out, sizeof out);
    return std::string(out, length);
  };
  seen.push_back({element, old_style != nullptr ? color(old_style) : "", color(new_style), old_style != nullptr});
}

TEST(RestyleHook, SeesTheOldAndTheNewStyle) {
  Page page("<div id=a>x</div><div id=b>y</div>", ".on{color:#ff0000}");
  std::vector<Installed> seen;
  page.styles().installed_hook = record_installed;
  page.styles().installed_context = &seen;
  const std::string before = value(page.id("a"), "color");
  ASSERT_EQ(add_class(page.id("a"), "on", 2), EngineStatus::Ok);
  restyle(page.document());
  // Only #a changed, so the hook must run exactly once.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].element, page.id("a"));
  EXPECT_TRUE(seen[0].had_old);
  EXPECT_EQ(seen[0].old_color, before);
  EXPECT_EQ(seen[0].new_color, value(page.id("a"), "color"));
  EXPECT_NE(seen[0].old_color, seen[0].new_color);

  // A full restyle tells every element, with its previous record intact.
  seen.clear();
  const std::string red_before = value(page.id("a"), "color");
  page.load(".on{color:#0000ff}");
  restyle(page.document());
  const std::string blue = value(page.id("a"), "color");
  int told_a = 0;
  // In the full pass the hook must see #a once, with its old record still holding red. The old
  // record must not have been overwritten before the hook ran.
  for (const Installed& item : seen) {
    if (item.element != page.id("a")) continue;
    ++told_a;
    EXPECT_TRUE(item.had_old);
    EXPECT_EQ(item.new_color, blue);
    EXPECT_EQ(item.old_color, red_before);
    EXPECT_NE(item.old_color, item.new_color) << "the old record was read after being overwritten";
  }
  EXPECT_EQ(told_a, 1);
  EXPECT_GE(seen.size(), 4u) << "html, body and both divs";

  // An element styled for the first time has no old style.
  seen.clear();
  // A newly appended element is styled for the first time, so its single hook call has no old
  // style.
  Node* fresh = create_element(page.document(), "div", 3);
  ASSERT_EQ(append(page.id("b"), fresh), EngineStatus::Ok);
  restyle(page.document());
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].element, fresh);
  EXPECT_FALSE(seen[0].had_old);
  page.styles().installed_hook = nullptr;
}

// Writes green into each element's record as it is installed, as a
// transition would.
void paint_green(void* context, Node* element, const ComputedStyle*, const ComputedStyle*) {
  if (element != context) return;
  if (ComputedStyle* style = writable_style(element)) style->paint.colors[ColorSlotColor] = 0xFF00FF00u;
}

// The hook runs during the full pass triggered by the new sheet, so #a ends up green while #b
// keeps the sheet's colour.
TEST(RestyleHook, RecordsWrittenFromTheHookOutliveTheSwap) {
  Page page("<div id=a>x</div><div id=b>y</div>", "div{color:red}");
  page.styles().installed_hook = paint_green;
  page.styles().installed_context = page.id("a");
  page.load("div{color:blue}");
  restyle(page.document());
  page.styles().installed_hook = nullptr;
  const std::string green = value(page.id("a"), "color");
  EXPECT_NE(green, value(page.id("b"), "color"));
  // The next full pass fills the other arena; the written record is not there.
  dom::Arena& other = page.styles().arenas[1 - page.styles().current];
  // Filling the other arena with 64 records, as the next full pass would, must not change #a's
  // colour.
  for (int i = 0; i < 64; ++i) ASSERT_TRUE(other.allocate(sizeof(ComputedStyle)).ok());
  EXPECT_EQ(value(page.id("a"), "color"), green);
  // Rewinds the arena to its empty state so the page is torn down as the pass left it.
  other.rewind(dom::ArenaMark{nullptr, 0, 0});
}

// ----------------------------------------------------------- out of memory

TEST(RestyleMemory, FailuresKeepPreviousStylesAndRecover) {
  const char* html = "<ol><li id=a class=k>one</li><li>two</li></ol><div id=d><p id=p>t</p></div>";
  const char* first = ".k::before{content:'x'} p{color:red}";
  const char* second = ".k::before{content:'yy'} .k::after{content:'z'} p{color:blue} li{margin:3px}";
  std::vector<std::string> expected;
  {
    // A page built directly with the second sheet gives the values every failed-then-retried page
    // must reach.
    Page reference(html, second);
    expected = snapshot(reference.document());
  }
  bool finished = false;
  // Each n arms a different failure point. The loop ends at the first n for which the failure is
  // still pending after the pass, meaning the pass completed before reaching it, and that must
  // happen below 200.
  for (std::uint64_t n = 1; !finished && n < 200; ++n) {
    SCOPED_TRACE(n);
    Page page(html, first);
    std::vector<const void*> before;
    // Record pointers are saved in document order, so a pass that gave up can be checked pointer
    // by pointer.
    for (Node* node = page.document()->root; node != nullptr; node = Page::next_any(node))
      before.push_back(node->computed_style);
    const std::vector<std::string> old_values = snapshot(page.document());
    page.load(second);
    {
      dom::ScopedAllocationFailure failure(n);
      restyle(page.document());
      finished = dom::allocation_failure_pending();
    }
    EXPECT_EQ(check_tree(page.document()), EngineStatus::Ok);
    // A root still marked style-dirty means the pass gave up. Every node must then keep its old
    // record and old values.
    if ((page.document()->root->dirty & dom::DirtyStyle) != 0) {
      // The pass gave up: everything as it was.
      std::vector<const void*> after;
      for (Node* node = page.document()->root; node != nullptr; node = Page::next_any(node))
        after.push_back(node->computed_style);
      EXPECT_EQ(after, before);
      EXPECT_EQ(snapshot(page.document()), old_values);
    }
    // Two further unhindered passes must bring the page to the reference values.
    restyle(page.document());
    restyle(page.document());
    EXPECT_EQ(snapshot(page.document()), expected);
  }
  EXPECT_TRUE(finished);
}

TEST(RestyleMemory, IncrementalFailuresKeepTheElementsStyle) {
  // 300 paragraphs, each with its own width, so they cannot share records and the pass makes many
  // allocations.
  std::string html = "<div id=a>";
  for (int i = 0; i < 300; ++i) html += "<p class=c" + std::to_string(i) + ">x</p>";
  html += "</div>";
  std::string sheet = ".on p{margin:1px}";
  for (int i = 0; i < 300; ++i) sheet += " .c" + std::to_string(i) + "{width:" + std::to_string(i) + "px}";
  bool finished = false;
  for (std::uint64_t n = 1; !finished && n < 100; ++n) {
    SCOPED_TRACE(n);
    Page page(html, sheet);
    ASSERT_EQ(add_class(page.id("a"), "on", 2), EngineStatus::Ok);
    {
      dom::ScopedAllocationFailure failure(n);
      restyle(page.document());
      finished = dom::allocation_failure_pending();
    }
    // After a failed incremental pass, every paragraph still needs a record.
    for (Node* p = first_child(page.id("a")); p != nullptr; p = next_sibling(p))
      ASSERT_NE(p->computed_style, nullptr);
    // An unhindered pass follows, and its result must equal a full pass.
    restyle(page.document());
    std::vector<std::string> incremental = snapshot(page.document());
    full_restyle(page.document());
    EXPECT_EQ(snapshot(page.document()), incremental);
  }
  EXPECT_TRUE(finished);
}

}  // namespace
}  // namespace dunmere::css
