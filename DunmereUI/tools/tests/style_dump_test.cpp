// The cascade as the dump tool shows it: pages and sheets loaded into a
// windowless view, restyled, and read back through "~style" lines, in the
// tool's own code, run in-process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dom/node.hpp"
#include "dunmere/dunmere.hpp"
#include "dunmere/testing.hpp"
#include "style_dump.hpp"

namespace dunmere::tools {
namespace {

// One view with a page and a sheet, restyled at a viewport.
class Page {
 public:
  // Builds the view, loads the page and then the sheet, and only then calls resize, which sets the
  // viewport and restyles. Every value read afterwards therefore reflects both inputs. Load
  // failures are reported through EXPECT with last_error(), and construction carries on, so later
  // checks still run and show what went wrong.
  Page(const std::string& html, const std::string& css, float width = 800, float height = 600) {
    view_ = view_create();
    document_ = view_document(view_);
    EXPECT_EQ(load_html(view_, html.data(), html.size()), EngineStatus::Ok) << last_error();
    EXPECT_EQ(load_css(view_, css.data(), css.size()), EngineStatus::Ok) << last_error();
    resize(width, height);
  }
  // The view is destroyed here and copying is deleted, so each view is destroyed by exactly one
  // Page.
  ~Page() { view_destroy(view_); }
  Page(const Page&) = delete;
  Page& operator=(const Page&) = delete;

  Document* document() const { return document_; }

  // Restyling straight after the viewport change is what lets media queries and vw lengths follow
  // the new size. CrossingAMediaBoundRestyles depends on this order.
  void resize(float width, float height) {
    set_viewport(document_, width, height);
    restyle_document(document_);
  }

  // The selector is passed as pointer plus length. A miss is recorded as a failure but still
  // returns nullptr, so callers can answer "(no element)" instead of dereferencing it.
  Node* find(const std::string& selector) const {
    Node* node = query_selector(document_, selector.data(), selector.size());
    EXPECT_NE(node, nullptr) << selector << ": " << last_error();
    return node;
  }

  // The "~style" lines of the element `selector` finds, as "p: v; q: w".
  std::string style(const std::string& selector, const std::string& properties) const {
    Node* element = find(selector);
    if (element == nullptr) return "(no element)";
    PropertyList list;
    std::string bad;
    // On a parse failure, `bad` names the rejected entry and is attached to the failure message.
    EXPECT_TRUE(parse_property_list(properties, list, bad)) << bad;
    std::string dump;
    // Passes false where generated_tree passes true, and dumps only the subtree of `element`.
    EXPECT_TRUE(dump_styles(document_, list, false, dump, element)) << last_error();
    std::string values;
    // Only lines indented one level below the element's "| <tag>" line match this prefix. Style
    // lines of generated or child nodes sit deeper and are skipped. For example, "|   ~style
    // color: #ff0000ff" yields "color: #ff0000ff".
    const std::string prefix = "|   ~style ";
    std::size_t at = 0;
    // Splits the dump on newlines. A final line without a newline is still read, because `end`
    // falls back to the dump size.
    while (at < dump.size()) {
      std::size_t end = dump.find('\n', at);
      if (end == std::string::npos) end = dump.size();
      const std::string line = dump.substr(at, end - at);
      // rfind(prefix, 0) == 0 is a starts-with test. Matches are joined with "; " in dump order,
      // which follows the order of the property list.
      if (line.rfind(prefix, 0) == 0) values += (values.empty() ? "" : "; ") + line.substr(prefix.size());
      at = end + 1;
    }
    return values;
  }

  // The dump below `selector` with the generated nodes, no styles.
  std::string generated_tree(const std::string& selector) const {
    // The empty PropertyList means the result carries no "~style" lines, only the node lines,
    // including generated ones such as <::marker>.
    Node* element = find(selector);
    if (element == nullptr) return "(no element)";
    std::string dump;
    EXPECT_TRUE(dump_styles(document_, PropertyList{}, true, dump, element)) << last_error();
    return dump;
  }

 private:
  // Owned by this Page; released in the destructor.
  View* view_ = nullptr;
  // The view's document, fetched once in the constructor; it is not destroyed separately here.
  Document* document_ = nullptr;
};

// One table row: a page, a sheet, the element to inspect, a comma-separated property list, and the
// exact joined "~style" text expected.
struct StyleCase {
  const char* what;
  const char* html;
  const char* css;
  const char* selector;
  const char* properties;
  const char* expected;
  // Viewport width for this row; rows that test media bounds set it as a trailing field. The
  // height is always 600.
  float width = 800;
};

// Builds a fresh Page per row so no class, style or viewport carries over. SCOPED_TRACE labels
// each failure with the row's `what`.
void run_table(const std::vector<StyleCase>& cases) {
  for (const StyleCase& c : cases) {
    SCOPED_TRACE(c.what);
    Page page(c.html, c.css, c.width, 600);
    EXPECT_EQ(page.style(c.selector, c.properties), c.expected);
  }
}

TEST(CascadeThroughDump, UserAgentValues) {
  // Reads the user-agent sheet with no author CSS. Lengths come out resolved: the h1 margin is
  // 0.67em × 32px = 21.44px, and colours print as #rrggbbaa.
  run_table({
      {"h1 is 32px bold", "<h1>t</h1>", "", "h1", "font-size,font-weight,display", "font-size: 32px; font-weight: 700; display: block"},
      {"h1 margins are 0.67em of 32px", "<h1>t</h1>", "", "h1", "margin-top,margin-left", "margin-top: 21.44px; margin-left: 0px"},
      {"body margin 8px", "<p>t</p>", "", "body", "margin-top,margin-right,margin-bottom,margin-left",
       "margin-top: 8px; margin-right: 8px; margin-bottom: 8px; margin-left: 8px"},
      {"head is not displayed", "<title>x</title>", "", "head", "display", "display: none"},
      {"span stays inline", "<span>t</span>", "", "span", "display", "display: inline"},
      {"ul padding and bullets", "<ul><li>a</ul>", "", "ul", "padding-inline-start,list-style-type",
       "padding-inline-start: 40px; list-style-type: disc"},
      {"li is a list item", "<ul><li>a</ul>", "", "li", "display", "display: list-item"},
      {"a[href] is blue only with href", "<a href=x id=l>t</a><a id=n>u</a>", "", "#l", "color", "color: #0000eeff"},
      {"a without href inherits", "<a href=x id=l>t</a><a id=n>u</a>", "", "#n", "color", "color: #000000ff"},
      {"disabled button is faded", "<button disabled>b</button>", "", "button", "opacity", "opacity: 0.5"},
  });
}

TEST(CascadeThroughDump, OriginsSpecificityAndOrder) {
  // The second row shows that a non-matching author rule leaves the user-agent value (p margin-top
  // 16px) in place. The :is row expects p.b (class + type) to tie :is(.b, p), which counts only
  // its class, and to win by coming later.
  run_table({
      {"author beats user agent", "<h1>t</h1>", "h1 { font-size: 20px }", "h1", "font-size,font-weight",
       "font-size: 20px; font-weight: 700"},
      {"user agent wins over nothing only", "<p>t</p>", "div { margin-top: 3px }", "p", "margin-top", "margin-top: 16px"},
      {"id beats class beats type", "<p id=a class=b>t</p>", "#a { color: red } .b { color: blue } p { color: green }",
       "p", "color", "color: #ff0000ff"},
      {"class beats type written later", "<p class=b>t</p>", ".b { color: blue } p { color: green }", "p", "color",
       "color: #0000ffff"},
      {"later of equal specificity wins", "<p class=b>t</p>", ".b { color: blue } .b { color: green }", "p", "color",
       "color: #008000ff"},
      {"two classes beat one written later", "<p class='b c'>t</p>", ".b.c { color: blue } .c { color: green }", "p",
       "color", "color: #0000ffff"},
      {"best specificity of a list counts", "<p id=a>t</p>", "p, #a { color: blue } p { color: green }", "p", "color",
       "color: #0000ffff"},
      {":where adds nothing", "<p class=b>t</p>", ":where(.b) { color: blue } p { color: green }", "p", "color",
       "color: #008000ff"},
      {":is adds its most specific argument", "<p class=b>t</p>", ":is(.b, p) { color: blue } p.b { color: green }",
       "p", "color", "color: #008000ff"},
      {"invalid selector drops only its rule", "<p>t</p>", "p >> q { color: red } p { color: green }", "p", "color",
       "color: #008000ff"},
      {"inherited through the parent", "<div><p>t</p></div>", "div { color: blue; width: 10px }", "p", "color,width",
       "color: #0000ffff; width: auto"},
  });
}

TEST(CascadeThroughDump, ImportanceAndInlineStyle) {
  // Order exercised: rule < inline < important rule < important inline, with importance outranking
  // any specificity.
  run_table({
      {"inline beats a rule", "<p id=a style='color: blue'>t</p>", "#a { color: red }", "p", "color", "color: #0000ffff"},
      {"important rule beats inline", "<p style='color: blue'>t</p>", "p { color: red !important }", "p", "color",
       "color: #ff0000ff"},
      {"important inline beats an important rule", "<p style='color: blue !important'>t</p>",
       "#x, p { color: red !important }", "p", "color", "color: #0000ffff"},
      {"important beats specificity", "<p id=a>t</p>", "p { color: red !important } #a { color: blue }", "p", "color",
       "color: #ff0000ff"},
      {"important author beats user agent", "<h1>t</h1>", "h1 { font-weight: normal !important }", "h1",
       "font-weight", "font-weight: 400"},
  });
}

TEST(CascadeThroughDump, CustomProperties) {
  // The ten-deep chain is expected to behave like a missing variable: the earlier `color: green`
  // holds, while the three-link chain still resolves to red.
  run_table({
      {"defined", "<p>t</p>", "p { --c: red; color: var(--c) }", "p", "color", "color: #ff0000ff"},
      {"inherited from the parent", "<div><p>t</p></div>", "div { --c: red } p { color: var(--c) }", "p", "color",
       "color: #ff0000ff"},
      {"missing is ignored", "<p>t</p>", "p { color: green; color: var(--missing) }", "p", "color", "color: #008000ff"},
      {"fallback", "<p>t</p>", "p { color: var(--missing, green) }", "p", "color", "color: #008000ff"},
      {"nested fallback", "<p>t</p>", "p { --b: blue; color: var(--missing, var(--b)) }", "p", "color",
       "color: #0000ffff"},
      {"in a shorthand", "<p>t</p>", "p { --m: 3px; margin: var(--m) 0 }", "p", "margin-top,margin-left",
       "margin-top: 3px; margin-left: 0px"},
      {"a short chain resolves", "<p>t</p>", "p { --a: var(--b); --b: var(--c); --c: red; color: var(--a) }", "p",
       "color", "color: #ff0000ff"},
      {"a chain of ten is too deep", "<p>t</p>",
       "p { --v1: var(--v2); --v2: var(--v3); --v3: var(--v4); --v4: var(--v5); --v5: var(--v6); --v6: var(--v7);"
       " --v7: var(--v8); --v8: var(--v9); --v9: var(--v10); --v10: red; color: green; color: var(--v1) }",
       "p", "color", "color: #008000ff"},
      {"later definition wins", "<p class=a>t</p>", "p { --c: red } .a { --c: blue } p { color: var(--c) }", "p",
       "color", "color: #0000ffff"},
  });
}

TEST(CascadeThroughDump, MediaAndSupports) {
  // The bounds are inclusive. max-width 600 matches at exactly 600 but not at 601, and min-width
  // 100 fails at 99. The windowless view is expected to match screen and a dark colour scheme but
  // not hover.
  const char* html = "<p>t</p>";
  run_table({
      {"max-width 600 at 600", html, "@media (max-width: 600px) { p { color: red } }", "p", "color", "color: #ff0000ff",
       600},
      {"max-width 600 at 601", html, "@media (max-width: 600px) { p { color: red } }", "p", "color", "color: #000000ff",
       601},
      {"print never", html, "@media print { p { color: red } }", "p", "color", "color: #000000ff"},
      {"screen and min-width 100 at 800", html, "@media screen and (min-width: 100px) { p { color: red } }", "p",
       "color", "color: #ff0000ff"},
      {"screen and min-width 100 at 99", html, "@media screen and (min-width: 100px) { p { color: red } }", "p",
       "color", "color: #000000ff", 99},
      {"dark scheme holds", html, "@media (prefers-color-scheme: dark) { p { color: red } }", "p", "color",
       "color: #ff0000ff"},
      {"no hover", html, "@media (hover) { p { color: red } }", "p", "color", "color: #000000ff"},
      {"supports display grid", html, "@supports (display: grid) { p { color: red } }", "p", "color",
       "color: #ff0000ff"},
      {"supports foo bar", html, "@supports (foo: bar) { p { color: red } }", "p", "color", "color: #000000ff"},
      {"supports not foo", html, "@supports not (foo: bar) { p { color: red } }", "p", "color", "color: #ff0000ff"},
  });
}

TEST(CascadeThroughDump, CrossingAMediaBoundRestyles) {
  // Starts at 601 wide, just outside the media bound, so the first reads show the unmatched state.
  // 50vw of 601 is 300.5px.
  Page page("<p>t</p><div>d</div>", "@media (max-width: 600px) { p { color: red } } div { width: 50vw }", 601, 600);
  EXPECT_EQ(page.style("p", "color"), "color: #000000ff");
  EXPECT_EQ(page.style("div", "width"), "width: 300.5px");
  // Shrinking to 600 must flip the media rule on and recompute vw (50vw = 300px). Growing back
  // must drop the rule again.
  page.resize(600, 600);
  EXPECT_EQ(page.style("p", "color"), "color: #ff0000ff");
  EXPECT_EQ(page.style("div", "width"), "width: 300px");
  page.resize(601, 600);
  EXPECT_EQ(page.style("p", "color"), "color: #000000ff");
}

TEST(CascadeThroughDump, ComputedAdjustments) {
  // Floating or absolute positioning turns inline display into block (inline-flex into flex),
  // while relative positioning does not. Border colours default to currentColor, including an
  // inherited color. An outline width computes to 0px unless an outline style is set.
  run_table({
      {"floated span is a block", "<span>t</span>", "span { float: left }", "span", "display", "display: block"},
      {"floated inline-flex is flex", "<span>t</span>", "span { float: right; display: inline-flex }", "span",
       "display", "display: flex"},
      {"absolute span is a block", "<span>t</span>", "span { position: absolute }", "span", "display",
       "display: block"},
      {"relative span stays inline", "<span>t</span>", "span { position: relative }", "span", "display",
       "display: inline"},
      {"border colours from color", "<p>t</p>", "p { color: red; border: 1px solid }", "p",
       "border-top-color,border-left-color", "border-top-color: #ff0000ff; border-left-color: #ff0000ff"},
      {"border colour from an inherited color", "<div><p>t</p></div>", "div { color: blue } p { border-top: 1px solid }",
       "p", "border-top-color", "border-top-color: #0000ffff"},
      {"a given border colour stays", "<p>t</p>", "p { color: red; border: 1px solid green }", "p", "border-top-color",
       "border-top-color: #008000ff"},
      {"outline width 0 without a style", "<p>t</p>", "p { outline-width: 5px }", "p", "outline-width",
       "outline-width: 0px"},
      {"outline width kept with a style", "<p>t</p>", "p { outline: 5px solid }", "p", "outline-width",
       "outline-width: 5px"},
  });
}

TEST(CascadeThroughDump, MarkersAndTheirStart) {
  struct Case {
    const char* what;
    const char* html;
    const char* selector;
    const char* marker;
  };
  // Marker glyphs change with list nesting depth, whatever the list types are. Decimal markers
  // count from the ol's start attribute, so the second item under start=5 shows "6.".
  const Case cases[] = {
      {"disc", "<ul><li id=x>a</ul>", "#x", "•"},
      {"circle in ul ul", "<ul><li>a<ul><li id=x>b</ul></ul>", "#x", "◦"},
      {"circle in ol ul", "<ol><li>a<ul><li id=x>b</ul></ol>", "#x", "◦"},
      {"square three deep", "<ul><li><ul><li><ul><li id=x>c</ul></ul></ul>", "#x", "▪"},
      {"decimal second", "<ol><li>a</li><li id=x>b</li></ol>", "#x", "2."},
      {"start 5", "<ol start=5><li id=x>a</li><li>b</li></ol>", "#x", "5."},
      {"start 5 second", "<ol start=5><li>a</li><li id=x>b</li></ol>", "#x", "6."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Page page(c.html, "");
    const std::string tree = page.generated_tree(c.selector);
    // The marker must be the li's first generated child, one level deeper, with its text a level
    // below that.
    EXPECT_NE(tree.find("|   <::marker>\n|     \"" + std::string(c.marker) + "\"\n"), std::string::npos) << tree;
  }
}

TEST(CascadeThroughDump, BeforeAndAfterComeAndGoWithAClass) {
  // The ::before and ::after rules only match once class "on" is present, so the first dump must
  // equal the plain element.
  Page page("<p id=p>text</p>", ".on::before { content: 'B' } .on::after { content: 'A'; color: red }");
  const std::string plain = "| <p>\n|   id=\"p\"\n|   \"text\"\n";
  EXPECT_EQ(page.generated_tree("#p"), plain);
  Node* p = page.find("#p");
  // The 2 is the byte length of "on". The generated nodes appear only after the restyle that
  // follows.
  ASSERT_EQ(add_class(p, "on", 2), EngineStatus::Ok);
  restyle_document(page.document());
  EXPECT_EQ(page.generated_tree("#p"),
            "| <p>\n|   class=\"on\"\n|   id=\"p\"\n|   <::before>\n|     \"B\"\n|   \"text\"\n|   <::after>\n|     \"A\"\n");
  PropertyList list;
  std::string bad;
  ASSERT_TRUE(parse_property_list("color", list, bad));
  std::string dump;
  // With generated nodes included and a property list, each pseudo-element gets its own style
  // lines. ::after takes red from its rule, and ::before keeps the default black.
  ASSERT_TRUE(dump_styles(page.document(), list, true, dump, p));
  EXPECT_NE(dump.find("|   <::after>\n|     ~style color: #ff0000ff\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("|   <::before>\n|     ~style color: #000000ff\n"), std::string::npos) << dump;
  ASSERT_EQ(remove_class(p, "on", 2), EngineStatus::Ok);
  restyle_document(page.document());
  // Removing the last class leaves an empty class attribute in place rather than removing it.
  EXPECT_EQ(page.generated_tree("#p"), "| <p>\n|   class=\"\"\n|   id=\"p\"\n|   \"text\"\n");
}

// The dump without an annotation callback is the plain dump; with one it
// only adds lines.
TEST(CascadeThroughDump, StyleLinesOnlyAddToThePlainDump) {
  // The comment node checks that style annotation leaves non-element nodes' lines untouched.
  Page page("<div class=a><p>t</p><!-- c --></div>", "p { color: red }");
  std::string_view plain;
  // No annotation callback and no flags: the reference text.
  ASSERT_EQ(dump_tree(page.document(), nullptr, 0, &plain), EngineStatus::Ok);
  const std::string plain_text(plain);
  std::string styled;
  PropertyList list;
  std::string bad;
  ASSERT_TRUE(parse_property_list("color,display", list, bad));
  // No element argument, so the whole document is dumped and compared against the plain reference.
  ASSERT_TRUE(dump_styles(page.document(), list, false, styled));
  std::string without;
  std::size_t at = 0;
  // Each line keeps its newline (end - at + 1), so concatenating the kept lines reproduces the
  // plain dump byte for byte.
  while (at < styled.size()) {
    const std::size_t end = styled.find('\n', at);
    const std::string line = styled.substr(at, end - at + 1);
    if (line.find("~style ") == std::string::npos) without += line;
    at = end + 1;
  }
  EXPECT_EQ(without, plain_text);
  // The style lines sit one level deeper than the <p>, in list order, before the p's text child.
  EXPECT_NE(styled.find("|       <p>\n|         ~style color: #ff0000ff\n|         ~style display: block\n|         \"t\"\n"),
            std::string::npos)
      << styled;
}

// The annotation lines come after the node's own annotations, one level
// deeper than the node, for every node shown (text nodes included: the
// callback decides), and a callback that adds nothing changes nothing.
TEST(CascadeThroughDump, AnnotationLinesFollowTheNodesOwnLines) {
  Page page("<button disabled>b</button>", "");
  // Called once per node shown. It labels text nodes "text" and elements by tag, and each add_line
  // call becomes one line at the node's annotation depth.
  const auto note = [](void*, Node* node, DumpAddLine add_line, void* sink) {
    add_line(sink, std::string("note ") + std::string(node->type == dom::NodeType::Text ? "text" : tag_name(node)));
  };
  std::string_view text;
  // The dump is rooted at the button. The expected text puts the callback's line after the
  // built-in ~state line, and gives the text node its own note one level deeper.
  ASSERT_EQ(dump_tree(page.document(), page.find("button"), DumpAnnotations, note, nullptr, &text), EngineStatus::Ok);
  // Layout has not run here, so the dirty bits it clears stay: not what
  // this test looks at.
  std::string without_dirty(text);
  const std::size_t dirty = without_dirty.find("|   ~dirty: ");
  // Drops the ~dirty line together with its newline, so the comparison does not depend on layout
  // state.
  if (dirty != std::string::npos) without_dirty.erase(dirty, without_dirty.find('\n', dirty) + 1 - dirty);
  EXPECT_EQ(without_dirty,
            "| <button>\n"
            "|   disabled=\"\"\n"
            "|   ~state: disabled\n"
            "|   note button\n"
            "|   \"b\"\n"
            "|     note text\n");
  // A callback that adds no lines must give exactly the text of a dump with the same flags and no
  // callback.
  const auto nothing = [](void*, Node*, DumpAddLine, void*) {};
  std::string_view plain;
  ASSERT_EQ(dump_tree(page.document(), nullptr, DumpAnnotations, nothing, nullptr, &text), EngineStatus::Ok);
  const std::string with_nothing(text);
  ASSERT_EQ(dump_tree(page.document(), nullptr, DumpAnnotations, &plain), EngineStatus::Ok);
  EXPECT_EQ(with_nothing, plain);
}

TEST(StyleDumpHelpers, PropertyListsAndLabels) {
  // In each row, `ok` is the expected parse result and `bad` is the entry it should report when
  // rejected.
  struct ListCase {
    const char* text;
    bool ok;
    const char* bad;
  };
  // Rejected lists are a misspelled property, a custom property and a shorthand (reported by
  // name), plus a trailing comma and an empty list (reported as an empty string).
  const ListCase lists[] = {
      {"color", true, ""},         {"color,width,margin-top", true, ""}, {"colour", false, "colour"},
      {"color,", false, ""},       {"--x", false, "--x"},                 {"margin", false, "margin"},
      {"", false, ""},
  };
  for (const ListCase& c : lists) {
    PropertyList list;
    // Seeded with a non-empty value, so the check proves parse_property_list overwrites `bad` on
    // every failure.
    std::string bad = "unset";
    EXPECT_EQ(parse_property_list(c.text, list, bad), c.ok) << c.text;
    if (!c.ok) {
      EXPECT_EQ(bad, c.bad) << c.text;
    }
  }
  // The padded class attribute checks that labels collapse whitespace into ".a.b".
  Page page("<div id=main class=' a  b '>x</div><span class=c>y</span><p id=q>z</p>", "");
  std::string out;
  // Labels are tag, then #id, then .class per class, one line per match in document order. The
  // unmatched em adds no line.
  ASSERT_TRUE(query_lines(page.document(), "div, span, p, em", out));
  EXPECT_EQ(out, "div#main.a.b\nspan.c\np#q\n");
  out.clear();
  ASSERT_TRUE(query_lines(page.document(), "em", out));
  EXPECT_EQ(out, "");
  // An invalid selector returns false and writes nothing to `out`.
  EXPECT_FALSE(query_lines(page.document(), "div >> p", out));
  EXPECT_EQ(out, "");
}

}  // namespace
}  // namespace dunmere::tools
