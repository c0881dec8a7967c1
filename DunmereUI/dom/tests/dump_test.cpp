// The dump's exact text (later work compares trees through it) and the
// consistency check finding each kind of broken link.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "dom/last_error.hpp"
#include "dom/tests/dom_test_support.hpp"

namespace dunmere::dom {
namespace {

using testing::DomTest;
using namespace std::string_literals;

// Adds one shared tree to the plain fixture. build() fills the four pointers, so a test reads them
// only after calling it.
class DumpTest : public DomTest {
 public:
  // html > body > (div(title, class, data-x) > (::before, "a", ::after),
  // input, li > ::marker)
  void build() {
    // The attributes are given out of name order, so the dump's sorting shows. The title holds
    // quotes, the class keeps its double space and data-x is empty, which checks that values are
    // printed as stored, with no escaping or trimming.
    div = el("div", {{"title", "T \"q\""}, {"class", "b  a"}, {"data-x", ""}});
    Node* before = el("span");
    Node* after = el("span");
    add(div, {before, txt("a"), after});
    // Generated kinds are set on nodes that are already appended. The append calls above saw
    // ordinary spans.
    before->generated = GeneratedBefore;
    after->generated = GeneratedAfter;
    input = el("input", {{"type", "text"}});
    Node* marker = txt("1.");
    li = add(el("li"), {marker});
    // The marker is the li's only child, so a plain dump shows the li with nothing under it.
    marker->generated = GeneratedMarker;
    body = add(el("body"), {div, input, li});
    ASSERT_EQ(append(doc_root, add(el("html"), {body})), EngineStatus::Ok);
    // Clears the marks left by building, so a later annotation dump shows only what the test
    // itself marks.
    clear_dirty();
  }
  Node* div = nullptr;
  Node* input = nullptr;
  Node* li = nullptr;
  Node* body = nullptr;
};

// Each line starts with "| " plus two spaces per depth. Attributes sort by name and come before
// the children. The ::before, ::after and ::marker nodes are dropped without DumpGenerated.
TEST_F(DumpTest, PlainDumpSortsAttributesAndHidesGeneratedNodes) {
  build();
  EXPECT_EQ(dump(),
            "| <html>\n"
            "|   <body>\n"
            "|     <div>\n"
            "|       class=\"b  a\"\n"
            "|       data-x=\"\"\n"
            "|       title=\"T \"q\"\"\n"
            "|       \"a\"\n"
            "|     <input>\n"
            "|       type=\"text\"\n"
            "|     <li>\n");
}

// Starting at body puts body at depth zero. Generated nodes print as their pseudo-element name in
// angle brackets, in child order.
TEST_F(DumpTest, GeneratedNodesOnRequest) {
  build();
  EXPECT_EQ(dump(body, DumpGenerated),
            "| <body>\n"
            "|   <div>\n"
            "|     class=\"b  a\"\n"
            "|     data-x=\"\"\n"
            "|     title=\"T \"q\"\"\n"
            "|     <::before>\n"
            "|     \"a\"\n"
            "|     <::after>\n"
            "|   <input>\n"
            "|     type=\"text\"\n"
            "|   <li>\n"
            "|     <::marker>\n");
}

// Lines after the attributes come in a fixed order: state, then dirty, then value, and the
// children follow them. An unnamed bit adds no word, and a node with only unnamed bits gets no
// state line.
TEST_F(DumpTest, AnnotationsFollowTheAttributesInTheirOrder) {
  build();
  input->state = StateHover | StateFocus | StateChecked | 0x100;  // bits above checked are not named
  input->value_changed = true;
  ASSERT_EQ(node_set_text(input, "typed \"x\"", 9), EngineStatus::Ok);
  li->state = StateActive | StateDisabled;
  // Only input is marked, yet body shows "descendant". The mark is recorded on its ancestors too,
  // while div and li stay unmarked.
  mark(input, DirtyStyle | DirtyPaint);
  div->state = 0x200;  // no named bit: no line
  EXPECT_EQ(dump(body, DumpAnnotations),
            "| <body>\n"
            "|   ~dirty: descendant\n"
            "|   <div>\n"
            "|     class=\"b  a\"\n"
            "|     data-x=\"\"\n"
            "|     title=\"T \"q\"\"\n"
            "|     \"a\"\n"
            "|   <input>\n"
            "|     type=\"text\"\n"
            "|     ~state: hover focus checked\n"
            "|     ~dirty: style paint\n"
            "|     ~value: \"typed \"x\"\"\n"
            "|   <li>\n"
            "|     ~state: active disabled\n");
}

// A subtree that was never attached dumps from its own top like any other start node.
TEST_F(DumpTest, StartNodeAndDetachedSubtrees) {
  build();
  Node* loose = add(el("ul"), {add(el("li"), {txt("x")})});
  EXPECT_EQ(dump(loose), "| <ul>\n|   <li>\n|     \"x\"\n");
  EXPECT_EQ(dump(loose->first_child->first_child), "| \"x\"\n");
  // The document root itself prints no line, so starting there equals the default whole-document
  // dump.
  EXPECT_EQ(dump(doc_root), dump());
  EXPECT_EQ(dump(li), "| <li>\n");
  // A generated start node is only shown on request.
  Node* marker = li->first_child;
  // A generated start node without DumpGenerated gives empty text, not an error.
  EXPECT_EQ(dump(marker), "");
  EXPECT_EQ(dump(marker, DumpGenerated), "| <::marker>\n");
}

// A fresh document has only its root, which prints nothing.
TEST_F(DumpTest, EmptyDocumentAndBadArguments) {
  EXPECT_EQ(dump(), "");
  std::string_view out = "unchanged";
  EXPECT_EQ(dump_tree(nullptr, nullptr, 0, &out), EngineStatus::BadArgument);
  EXPECT_STREQ(last_error(), "dump_tree: bad argument");
  EXPECT_EQ(dump_tree(doc, nullptr, 0, nullptr), EngineStatus::BadArgument);
  Result<Document*> other = document_create();
  ASSERT_TRUE(other.ok());
  Node* foreign = create_element(other.value(), "p", 1);
  // A start node owned by another document is rejected, and `out` is left as it was on every
  // failure.
  EXPECT_EQ(dump_tree(doc, foreign, 0, &out), EngineStatus::BadArgument);
  EXPECT_EQ(out, "unchanged");
  document_destroy(other.value());
}

TEST_F(DumpTest, BytesAreCopiedVerbatim) {
  // The s suffix keeps the embedded NUL and every byte after it, which a plain C string would cut
  // off.
  std::string odd = "\xff\x01\n\"\0end"s;
  Node* p = el("p");
  ASSERT_EQ(set_attribute(p, "title", 5, odd.data(), odd.size()), EngineStatus::Ok);
  ASSERT_EQ(append(p, txt(odd)), EngineStatus::Ok);
  // The same bytes appear unchanged in both the attribute line and the text line.
  EXPECT_EQ(dump(p), "| <p>\n|   title=\"" + odd + "\"\n|   \"" + odd + "\"\n");
}

// 2000 entries give a dump far longer than any small first buffer. The expected text is built step
// by step in the same loop.
TEST_F(DumpTest, LongDumpsGrowTheirBuffer) {
  Node* list = el("ul");
  std::string expected = "| <ul>\n";
  for (int i = 0; i < 2000; ++i) {
    std::string text = std::to_string(i);
    ASSERT_EQ(append(list, txt(text)), EngineStatus::Ok);
    expected += "|   \"" + text + "\"\n";
  }
  EXPECT_EQ(dump(list), expected);
}

// ------------------------------------------------------------------ check

TEST_F(DomTest, CheckTreeFindsEachKindOfBrokenLink) {
  Node* a = el("a");
  Node* b = el("b");
  Node* c = el("c");
  Node* body = add(el("body"), {a, b, c});
  ASSERT_EQ(append(doc_root, add(el("html"), {body})), EngineStatus::Ok);
  Node* loose = el("i");
  Result<Document*> other_created = document_create();
  ASSERT_TRUE(other_created.ok());
  Document* other = other_created.value();

  // Each case breaks one link with `corrupt` and puts it back with `repair`. The next case then
  // starts from a valid tree.
  struct Case {
    const char* what;
    std::function<void()> corrupt;
    std::function<void()> repair;
    const char* message;
  };
  // Saved before any case runs, so both count cases restore the exact value.
  std::uint32_t count = doc->node_count;
  const Case cases[] = {
      {"a sibling linked to itself", [&] { b->next_sibling = b; }, [&] { b->next_sibling = c; },
       "check_tree: previous-sibling link disagrees"},
      {"a cycle through the siblings", [&] { c->next_sibling = a; }, [&] { c->next_sibling = nullptr; },
       "check_tree: previous-sibling link disagrees"},
      {"a wrong previous link", [&] { c->previous_sibling = a; }, [&] { c->previous_sibling = b; },
       "check_tree: previous-sibling link disagrees"},
      {"a wrong parent link", [&] { b->parent = a; }, [&] { b->parent = body; },
       "check_tree: child's parent link disagrees"},
      {"a stale last child", [&] { body->last_child = b; }, [&] { body->last_child = c; },
       "check_tree: last-child link disagrees"},
      {"a node of another document", [&] { b->document = other; }, [&] { b->document = doc; },
       "check_tree: node of another document"},
      {"one node too many counted", [&] { ++doc->node_count; }, [&] { doc->node_count = count; },
       "check_tree: node count disagrees"},
      {"one node too few counted", [&] { --doc->node_count; }, [&] { doc->node_count = count; },
       "check_tree: node count disagrees"},
      {"a child list running into another subtree", [&] { c->next_sibling = loose; loose->previous_sibling = c; },
       [&] { c->next_sibling = nullptr; loose->previous_sibling = nullptr; },
       "check_tree: child's parent link disagrees"},
      {"a detached node lost from its list", [&] { doc->detached_first = nullptr; },
       [&] { doc->detached_first = loose; }, "check_tree: node count disagrees"},
      {"a linked node flagged as detached", [&] { b->flags |= NodeDetachedRoot; },
       [&] { b->flags = 0; }, "check_tree: list flag on a linked node"},
      {"a detached node without its flag", [&] { loose->flags = 0; }, [&] { loose->flags = NodeDetachedRoot; },
       "check_tree: list head without its flag"},
      {"the root given a parent", [&] { doc_root->parent = body; }, [&] { doc_root->parent = nullptr; },
       "check_tree: document root is linked"},
  };
  // Inside the loop `c` names the case. The lambdas captured the node `c` by reference when they
  // were made, so they still reach the node.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Asserting a valid tree first proves the previous case's repair worked, so each message
    // belongs to a single defect.
    ASSERT_EQ(check_tree(doc), EngineStatus::Ok) << last_error();
    c.corrupt();
    // Every kind of corruption reports BadArgument. Only the message tells them apart.
    EXPECT_EQ(check_tree(doc), EngineStatus::BadArgument);
    EXPECT_STREQ(last_error(), c.message);
    c.repair();
  }
  EXPECT_EQ(check_tree(nullptr), EngineStatus::BadArgument);
  EXPECT_STREQ(last_error(), "check_tree: bad argument");
  // `other` lives until every case has run, because one case points b's document at it.
  document_destroy(other);
}

TEST_F(DomTest, CheckTreeRejectsATextNodeWithChildren) {
  Node* t = txt("t");
  Node* child = el("b");
  ASSERT_EQ(append(doc_root, t), EngineStatus::Ok);
  // Only a bug could link it; the check must notice.
  node_unlink(child);
  child->parent = t;
  t->first_child = t->last_child = child;
  EXPECT_EQ(check_tree(doc), EngineStatus::BadArgument);
  EXPECT_STREQ(last_error(), "check_tree: text node with children");
  // Undoes the forged links and clears the flags. The node can then be appended normally, and
  // TearDown's check_tree passes.
  t->first_child = t->last_child = nullptr;
  child->parent = nullptr;
  child->flags = 0;
  ASSERT_EQ(append(doc_root, child), EngineStatus::Ok);  // linked somewhere valid again
}

}  // namespace
}  // namespace dunmere::dom
