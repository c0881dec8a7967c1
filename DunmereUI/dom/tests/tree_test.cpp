// Tree operations through the flat interface: creating, inserting, moving,
// removing, the accessors, text, the id lookup, the html/head/body
// shortcuts, destruction put off while a dispatch runs, dirty marking and
// the dir refresh. Trees are compared through their dumps.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dom/alloc.hpp"
#include "dom/last_error.hpp"
#include "dom/tests/dom_test_support.hpp"

namespace dunmere::dom {
namespace {

using testing::DomTest;
using namespace std::string_literals;

// html > body > (div > (span, "t"), p), in the document.
struct Sample {
  // Each field points at a node of the fixture's document; SetTextContentCases picks its target
  // through a pointer to one of these members.
  Node* html;
  Node* body;
  Node* div;
  Node* span;
  Node* t;
  Node* p;
};

// The expected dump of sample(): one line per node, "| " then two spaces per level, elements in
// angle brackets and text in quotes; the document root itself is never printed, so html sits at
// the first level.
constexpr const char* kSampleDump =
    "| <html>\n"
    "|   <body>\n"
    "|     <div>\n"
    "|       <span>\n"
    "|       \"t\"\n"
    "|     <p>\n";

// Adds the sample builder to DomTest, whose doc, doc_root, el, txt, add, dump and clear_dirty the
// tests use throughout.
class TreeTest : public DomTest {
 protected:
  // Builds the sample bottom up as detached nodes and links it in with one append of html under
  // the document root, so the tree enters the document in a single insert.
  Sample sample() {
    Sample s{};
    s.span = el("span");
    s.t = txt("t");
    s.div = add(el("div"), {s.span, s.t});
    s.p = el("p");
    s.body = add(el("body"), {s.div, s.p});
    s.html = add(el("html"), {s.body});
    // EXPECT rather than ASSERT because gtest's ASSERT macros return from the function and so only
    // compile in functions returning void.
    EXPECT_EQ(append(doc_root, s.html), EngineStatus::Ok);
    return s;
  }
};

TEST_F(TreeTest, SampleTreeDumpsAndCounts) {
  sample();
  EXPECT_EQ(dump(), kSampleDump);
  // 7 is the document root plus html, body, div, span, "t" and p.
  EXPECT_EQ(node_count(doc), 7u);  // the document root counts too
}

// -------------------------------------------------------------- insert cases

struct InsertCase {
  const char* what;
  std::function<EngineStatus(TreeTest&, const Sample&)> run;
  // The status the call must return; Ok cases must also leave the error text untouched.
  EngineStatus status;
  // The exact last_error text a failing case must set; null means it must still read "untouched".
  const char* message;  // for failures
  const char* dump;     // null: the sample unchanged
};

// Runs each case on a fresh sample and checks status, error text, tree links and dump together, so
// a refused insert is shown to change nothing.
TEST_F(TreeTest, InsertCasesGiveTheirStatusMessageAndTree) {
  // A second document supplies nodes that belong elsewhere, for the cross-document cases.
  Result<Document*> other_created = document_create();
  ASSERT_TRUE(other_created.ok());
  Document* other = other_created.value();
  // foreign is detached in the other document; foreign_parent is b holding u, so its first_child
  // is u.
  Node* foreign = create_element(other, "i", 1);
  Node* foreign_parent = add(create_element(other, "b", 1), {create_element(other, "u", 1)});

  // The document root, a text parent and real cycles all share this one message, as the cases
  // below show.
  const char* cycle = "insert: would create a cycle or child of text";
  const char* bad = "insert: bad argument";
  const char* not_child = "insert: reference node is not a child";
  // A reference that is the node itself is accepted when the node is already a child of the parent
  // and leaves the order as it was; under any other parent it fails as not a child.
  const InsertCase cases[] = {
      {"into itself", [](TreeTest&, const Sample& s) { return insert(s.div, s.div, nullptr); },
       EngineStatus::BadArgument, cycle, nullptr},
      {"an ancestor into its descendant", [](TreeTest&, const Sample& s) { return append(s.span, s.body); },
       EngineStatus::BadArgument, cycle, nullptr},
      {"the parent of the parent", [](TreeTest&, const Sample& s) { return append(s.span, s.div); },
       EngineStatus::BadArgument, cycle, nullptr},
      {"into a text node", [](TreeTest& t, const Sample& s) { return append(s.t, t.el("i")); },
       EngineStatus::BadArgument, cycle, nullptr},
      {"the document root as child", [](TreeTest& t, const Sample& s) { return append(s.p, t.doc_root); },
       EngineStatus::BadArgument, cycle, nullptr},
      {"null parent", [](TreeTest&, const Sample& s) { return append(nullptr, s.p); }, EngineStatus::BadArgument,
       bad, nullptr},
      {"null child", [](TreeTest&, const Sample& s) { return append(s.p, nullptr); }, EngineStatus::BadArgument, bad,
       nullptr},
      {"a child of another document", [foreign](TreeTest&, const Sample& s) { return append(s.p, foreign); },
       EngineStatus::BadArgument, bad, nullptr},
      {"into a parent of another document",
       [foreign_parent](TreeTest&, const Sample& s) { return append(foreign_parent, s.p); },
       EngineStatus::BadArgument, bad, nullptr},
      {"a reference that is not a child",
       [](TreeTest& t, const Sample& s) { return insert(s.body, t.el("i"), s.span); }, EngineStatus::BadArgument,
       not_child, nullptr},
      {"a reference that is the parent itself",
       [](TreeTest& t, const Sample& s) { return insert(s.body, t.el("i"), s.body); }, EngineStatus::BadArgument,
       not_child, nullptr},
      {"a reference of another document",
       [foreign_parent](TreeTest& t, const Sample& s) {
         // u is a child of foreign_parent, not of body, so it fails the reference check.
         return insert(s.body, t.el("i"), foreign_parent->first_child);
       },
       EngineStatus::BadArgument, not_child, nullptr},
      {"a detached reference", [](TreeTest& t, const Sample& s) { return insert(s.body, t.el("i"), t.el("u")); },
       EngineStatus::BadArgument, not_child, nullptr},
      {"before itself as reference", [](TreeTest&, const Sample& s) { return insert(s.div, s.t, s.t); },
       EngineStatus::Ok, nullptr, nullptr},
      {"first child before itself", [](TreeTest&, const Sample& s) { return insert(s.body, s.div, s.div); },
       EngineStatus::Ok, nullptr, nullptr},
      {"before itself under another parent", [](TreeTest&, const Sample& s) { return insert(s.p, s.span, s.span); },
       EngineStatus::BadArgument, not_child, nullptr},
      {"the last child appended again", [](TreeTest&, const Sample& s) { return append(s.body, s.p); },
       EngineStatus::Ok, nullptr, nullptr},
      {"a sibling moved before its previous sibling",
       [](TreeTest&, const Sample& s) { return insert(s.body, s.p, s.div); }, EngineStatus::Ok, nullptr,
       "| <html>\n"
       "|   <body>\n"
       "|     <p>\n"
       "|     <div>\n"
       "|       <span>\n"
       "|       \"t\"\n"},
      {"a node with a parent moved elsewhere", [](TreeTest&, const Sample& s) { return append(s.p, s.span); },
       EngineStatus::Ok, nullptr,
       "| <html>\n"
       "|   <body>\n"
       "|     <div>\n"
       "|       \"t\"\n"
       "|     <p>\n"
       "|       <span>\n"},
      {"a node moved up to its grandparent before its parent",
       [](TreeTest&, const Sample& s) { return insert(s.body, s.t, s.div); }, EngineStatus::Ok, nullptr,
       "| <html>\n"
       "|   <body>\n"
       "|     \"t\"\n"
       "|     <div>\n"
       "|       <span>\n"
       "|     <p>\n"},
      {"a new text node before a reference",
       [](TreeTest& t, const Sample& s) { return insert(s.div, t.txt("new"), s.t); }, EngineStatus::Ok, nullptr,
       "| <html>\n"
       "|   <body>\n"
       "|     <div>\n"
       "|       <span>\n"
       "|       \"new\"\n"
       "|       \"t\"\n"
       "|     <p>\n"},
      {"a built detached subtree appended",
       [](TreeTest& t, const Sample& s) { return append(s.p, t.add(t.el("ul"), {t.add(t.el("li"), {t.txt("x")})})); },
       EngineStatus::Ok, nullptr,
       "| <html>\n"
       "|   <body>\n"
       "|     <div>\n"
       "|       <span>\n"
       "|       \"t\"\n"
       "|     <p>\n"
       "|       <ul>\n"
       "|         <li>\n"
       "|           \"x\"\n"},
      {"the body moved out of the tree into a detached node",
       [](TreeTest& t, const Sample& s) { return append(t.el("section"), s.body); }, EngineStatus::Ok, nullptr,
       "| <html>\n"},
  };
  // Cases run in order on one fixture, each on a rebuilt document, so no case can see another's
  // changes.
  for (const InsertCase& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();  // each case starts from a fresh, checked document
    ASSERT_TRUE(open_document());
    Sample s = sample();
    // Taken before the call, so a case that creates a node and then has its insert refused is
    // still accounted for.
    std::uint32_t count_before = node_count(doc);
    // A sentinel: success cases must not write the error text at all.
    set_last_error("%s", "untouched");
    EXPECT_EQ(c.run(*this, s), c.status);
    EXPECT_STREQ(last_error(), c.message != nullptr ? c.message : "untouched");
    ASSERT_EQ(check_tree(doc), EngineStatus::Ok) << last_error();  // before walking it
    EXPECT_EQ(dump(), c.dump != nullptr ? c.dump : kSampleDump);
    // Refused cases may only grow the count, by nodes the case created before the failing insert,
    // which stay detached rather than being freed.
    if (c.status != EngineStatus::Ok) {
      EXPECT_GE(node_count(doc), count_before);
    }
  }
  // The foreign nodes are freed with their own document.
  document_destroy(other);
}

// Inserting a middle child before itself must leave a, b, c in order with intact links on both
// sides.
TEST_F(TreeTest, InsertBeforeItselfKeepsTheOrderAndTheLinks) {
  Node* list = add(el("ul"), {txt("a"), txt("b"), txt("c")});
  // b is the second of the three text children.
  Node* b = list->first_child->next_sibling;
  ASSERT_EQ(insert(list, b, b), EngineStatus::Ok);
  // Links first: a node linked before itself would send the dump round for ever.
  ASSERT_EQ(b->next_sibling, list->last_child);
  // Both sides of b are checked before any walk, since a broken link could make the walk loop.
  ASSERT_EQ(b->previous_sibling, list->first_child);
  ASSERT_EQ(check_tree(doc), EngineStatus::Ok) << last_error();
  // Dumping a detached node prints it at the first level.
  EXPECT_EQ(dump(list), "| <ul>\n|   \"a\"\n|   \"b\"\n|   \"c\"\n");
  EXPECT_EQ(text_content(list), "abc");
}

// ------------------------------------------------------------ create, remove

TEST_F(TreeTest, CreateElementLowerCasesTheTagAndSetsTheInputKind) {
  // name is what create_element gets; tag, id and kind are what the node must then report.
  struct Case {
    std::string name;
    std::string tag;
    TagId id;
    InputKind kind;
  };
  // Folding leaves everything other than ASCII capitals alone, and a long name is folded over its
  // whole length, not only a prefix.
  const Case cases[] = {
      {"DIV", "div", TagId::Div, InputKind::None},
      {"Input", "input", TagId::Input, InputKind::Text},
      {"textarea", "textarea", TagId::Textarea, InputKind::Text},
      {"SELECT", "select", TagId::Select, InputKind::Select},
      {"button", "button", TagId::Button, InputKind::Button},
      {"option", "option", TagId::Option, InputKind::None},
      {"my-Widget", "my-widget", TagId::None, InputKind::None},
      {"\xc3\x89t\xc3\xa9", "\xc3\x89t\xc3\xa9", TagId::None, InputKind::None},  // only A-Z fold
      {std::string(70, 'X') + "Yz", std::string(70, 'x') + "yz", TagId::None, InputKind::None},
  };
  // Every created element is detached, so parent() is null right after creation.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Node* node = el(c.name);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(tag_name(node), c.tag);
    EXPECT_EQ(node->tag_id, c.id);
    EXPECT_EQ(node->input_kind, c.kind);
    EXPECT_EQ(parent(node), nullptr);
  }
}

// Every refused create returns null with the exact message and adds no node.
TEST_F(TreeTest, CreateRejectsBadArgumentsWithTheirMessages) {
  struct Case {
    const char* label;
    std::function<Node*()> call;
    const char* message;
  };
  // Lengths of 2^32 or more are refused, so a tag or text length must fit in 32 bits.
  const Case cases[] = {
      {"element, null document", [] { return create_element(nullptr, "div", 3); }, "create_element: bad argument"},
      {"element, null tag", [&] { return create_element(doc, nullptr, 3); }, "create_element: bad argument"},
      {"element, empty tag", [&] { return create_element(doc, "div", 0); }, "create_element: bad argument"},
      {"element, tag length beyond 32 bits", [&] { return create_element(doc, "div", std::size_t{1} << 32); },
       "create_element: bad argument"},
      {"text, null document", [] { return create_text(nullptr, "a", 1); }, "create_text: bad argument"},
      {"text, null text with a length", [&] { return create_text(doc, nullptr, 2); }, "create_text: bad argument"},
      {"text, length beyond 32 bits", [&] { return create_text(doc, "a", std::size_t{1} << 32); },
       "create_text: bad argument"},
  };
  // Taken before the cases so the check after the loop shows that no refused call left a node
  // behind.
  std::uint32_t before = node_count(doc);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Reset before each call so the check proves this call wrote the message.
    set_last_error("x");
    EXPECT_EQ(c.call(), nullptr);
    EXPECT_STREQ(last_error(), c.message);
  }
  EXPECT_EQ(node_count(doc), before);

  // A null pointer is accepted when the length is zero and makes an empty text node, unlike null
  // with length 2 above.
  Node* empty = create_text(doc, nullptr, 0);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(text_content(empty), "");
  // Text nodes have no tag, so tag_name gives an empty view.
  EXPECT_EQ(tag_name(empty), "");
}

TEST_F(TreeTest, RemoveDestroysTheSubtreeIncludingDetachedOnes) {
  Sample s = sample();
  // loose and its text add 2 to the sample's 7, giving 9.
  Node* loose = add(el("span"), {txt("c")});
  EXPECT_EQ(node_count(doc), 9u);
  // div goes with span and "t": 9 - 3 = 6.
  remove(s.div);
  EXPECT_EQ(node_count(doc), 6u);
  // Removing a detached subtree frees both its nodes: 6 - 2 = 4.
  remove(loose);  // never inserted: destroyed as well
  EXPECT_EQ(node_count(doc), 4u);
  // Null and the document root are ignored; the count stays at 4 (root, html, body, p).
  remove(nullptr);
  remove(doc_root);
  EXPECT_EQ(dump(), "| <html>\n|   <body>\n|     <p>\n");
  EXPECT_EQ(node_count(doc), 4u);
}

// A removed node's record goes back to a free list and the next create takes it, so every field
// must come back reset.
TEST_F(TreeTest, RecycledNodesComeBackCleanFromTheFreeList) {
  Node* first = add(el("input"), {txt("old")});
  // The id attribute, the hover state, the text child and the input kind are all set on purpose so
  // the new node can show each one reset.
  ASSERT_EQ(set_attribute(first, "id", 2, "x", 1), EngineStatus::Ok);
  first->state = StateHover;
  remove(first);
  Node* again = el("p");
  EXPECT_EQ(again, first);  // the same record, reused
  EXPECT_EQ(again->first_child, nullptr);
  EXPECT_EQ(again->attributes, nullptr);
  EXPECT_EQ(again->id, kNoAtom);
  // state was StateHover before the remove; the reused record starts at 0.
  EXPECT_EQ(again->state, 0);
  EXPECT_EQ(again->input_kind, InputKind::None);
  // The old record owned a text child; the new p must have neither children nor text.
  EXPECT_EQ(again->text, nullptr);
}

// ---------------------------------------------------------------- accessors

TEST_F(TreeTest, AccessorsHideTheRootTheListsAndGeneratedNodes) {
  // Accessors report only the visible tree: detached neighbours, the document root above html and
  // generated children are all hidden.
  Sample s = sample();
  Node* a = el("a");
  // Both are detached, yet next_sibling still reports null for each.
  Node* b = el("b");  // a and b sit next to each other in the detached list
  EXPECT_EQ(next_sibling(a), nullptr);
  EXPECT_EQ(next_sibling(b), nullptr);
  EXPECT_EQ(parent(a), nullptr);
  EXPECT_EQ(parent(s.html), nullptr);  // its parent is the document root
  EXPECT_EQ(parent(s.body), s.html);
  // root() gives the document root's first child, html here, not the root itself.
  EXPECT_EQ(root(doc), s.html);
  EXPECT_EQ(root(nullptr), nullptr);
  EXPECT_EQ(first_child(s.body), s.div);
  EXPECT_EQ(next_sibling(s.div), s.p);
  EXPECT_EQ(next_sibling(s.p), nullptr);
  EXPECT_EQ(first_child(nullptr), nullptr);
  EXPECT_EQ(next_sibling(nullptr), nullptr);
  EXPECT_EQ(parent(nullptr), nullptr);
  EXPECT_EQ(tag_name(static_cast<Node*>(nullptr)), "");
  // The document root has no tag name.
  EXPECT_EQ(tag_name(doc_root), "");

  // Generated nodes are linked like children but skipped.
  Node* before = el("span");
  // The node is inserted as an ordinary child first and flagged afterwards, so insert itself never
  // sees a generated node.
  ASSERT_EQ(insert(s.div, before, s.span), EngineStatus::Ok);
  before->generated = GeneratedBefore;
  Node* after = el("span");
  ASSERT_EQ(insert(s.div, after, s.t), EngineStatus::Ok);
  after->generated = GeneratedAfter;
  // With before ahead of span and after between span and "t", the accessors and the dump still
  // show only span and "t".
  EXPECT_EQ(first_child(s.div), s.span);
  EXPECT_EQ(next_sibling(s.span), s.t);
  EXPECT_EQ(dump(s.div), "| <div>\n|   <span>\n|   \"t\"\n");
}

// The document's html, head and body pointers take the first matching elements once they are in
// the document and are cleared when those nodes are destroyed.
TEST_F(TreeTest, ShortcutsFollowTheFirstHtmlHeadAndBodyAndForgetDestroyedOnes) {
  Node* head = el("head");
  Node* body = el("body");
  Node* html = add(el("HTML"), {head, body});  // built before it is in the document
  // html is still detached here, so the document has no root yet.
  EXPECT_EQ(root(doc), nullptr);
  ASSERT_EQ(append(doc_root, html), EngineStatus::Ok);
  EXPECT_EQ(doc->html, html);
  EXPECT_EQ(doc->head, head);
  EXPECT_EQ(doc->body, body);

  Node* second_body = el("body");
  // A second body later in the same html does not replace the first.
  ASSERT_EQ(append(html, second_body), EngineStatus::Ok);
  EXPECT_EQ(doc->body, body);  // the first one stays

  Node* inner = el("div");
  ASSERT_EQ(append(body, inner), EngineStatus::Ok);
  // Every pointer the document keeps into the body subtree is set, so removing body must clear
  // each one rather than leave it pointing at a freed record.
  doc->hovered = inner;
  doc->focused = inner;
  doc->active = body;
  doc->drag_node = inner;
  doc->selection_anchor = inner;
  remove(body);
  EXPECT_EQ(doc->body, nullptr);
  EXPECT_EQ(doc->hovered, nullptr);
  EXPECT_EQ(doc->focused, nullptr);
  EXPECT_EQ(doc->active, nullptr);
  EXPECT_EQ(doc->drag_node, nullptr);
  EXPECT_EQ(doc->selection_anchor, nullptr);
  // head is outside the removed subtree and is kept.
  EXPECT_EQ(doc->head, head);
  // Removing html clears root and head, the last shortcuts left.
  remove(html);
  EXPECT_EQ(root(doc), nullptr);
  EXPECT_EQ(doc->head, nullptr);
}

// --------------------------------------------------------------------- text

TEST_F(TreeTest, TextContentConcatenatesDescendantTextInDocumentOrder) {
  // The extra texts sit at different depths so the result shows depth-first document order: s1
  // inside span, then "t", then p's nested p1 and p2, then p3.
  Sample s = sample();
  ASSERT_EQ(append(s.span, txt("s1")), EngineStatus::Ok);
  ASSERT_EQ(append(s.p, add(el("b"), {txt("p1"), add(el("i"), {txt("p2")})})), EngineStatus::Ok);
  // An empty text node adds nothing.
  ASSERT_EQ(append(s.p, txt("")), EngineStatus::Ok);
  ASSERT_EQ(append(s.p, txt("p3")), EngineStatus::Ok);
  Node* generated = txt("GEN");
  ASSERT_EQ(append(s.p, generated), EngineStatus::Ok);
  // Flagged after insertion; generated text is left out, so "GEN" never appears below.
  generated->generated = GeneratedAfter;

  EXPECT_EQ(text_content(s.html), "s1tp1p2p3");
  EXPECT_EQ(text_content(s.p), "p1p2p3");
  EXPECT_EQ(text_content(s.t), "t");
  // A detached element with no children gives an empty view.
  EXPECT_EQ(text_content(el("div")), "");
  EXPECT_EQ(text_content(nullptr), "");
  // From the document root the result equals html's, since the root adds no text.
  std::string_view whole = text_content(doc_root);
  EXPECT_EQ(whole, "s1tp1p2p3");
  // The byte just past the view is a terminating NUL, so the data can also be read as a C string.
  EXPECT_EQ(whole.data()[whole.size()], '\0');
}

TEST_F(TreeTest, SetTextContentCases) {
  struct Case {
    const char* what;
    // Pointer to member, because the Sample is only built inside the loop.
    Node* Sample::*target;
    std::string text;
    std::string dump;
  };
  // p already holds "old", so the div cases show p unchanged; "bytes verbatim" stores a NUL, a
  // quote, angle brackets and a newline as given, and the dump prints them unescaped, so its
  // literal needs the s suffix to keep the NUL instead of ending at it.
  const Case cases[] = {
      {"element holding one text node", &Sample::p, "new",
       "| <html>\n|   <body>\n|     <div>\n|       <span>\n|       \"t\"\n|     <p>\n|       \"new\"\n"},
      {"element with an element and a text", &Sample::div, "x",
       "| <html>\n|   <body>\n|     <div>\n|       \"x\"\n|     <p>\n|       \"old\"\n"},
      {"element emptied", &Sample::div, "",
       "| <html>\n|   <body>\n|     <div>\n|     <p>\n|       \"old\"\n"},
      {"text node itself", &Sample::t, "longer than before",
       "| <html>\n|   <body>\n|     <div>\n|       <span>\n|       \"longer than before\"\n|     <p>\n|       \"old\"\n"},
      {"text node emptied", &Sample::t, "",
       "| <html>\n|   <body>\n|     <div>\n|       <span>\n|       \"\"\n|     <p>\n|       \"old\"\n"},
      {"a whole subtree", &Sample::body, "all",
       "| <html>\n|   <body>\n|     \"all\"\n"},
      {"bytes verbatim", &Sample::span, std::string("a\0\"<b>\n", 7),
       "| <html>\n|   <body>\n|     <div>\n|       <span>\n|         \"a\0\"<b>\n\"\n|       \"t\"\n|     <p>\n|       \"old\"\n"s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case works on a fresh document and a fresh sample.
    ASSERT_TRUE(open_document());
    Sample s = sample();
    // Gives p exactly one text child, so the first case takes the reuse path.
    ASSERT_EQ(append(s.p, txt("old")), EngineStatus::Ok);
    Node* target = s.*c.target;
    ASSERT_EQ(set_text_content(target, c.text.data(), c.text.size()), EngineStatus::Ok) << last_error();
    EXPECT_EQ(dump(), c.dump);
    // Reading the text back must give exactly the bytes written, embedded NUL included.
    EXPECT_EQ(text_content(target), c.text);
    EXPECT_EQ(check_tree(doc), EngineStatus::Ok) << last_error();
  }
}

// With one text child plus a generated marker, setting text rewrites that text node in place;
// emptying destroys it but leaves the marker.
TEST_F(TreeTest, SetTextContentReusesTheOnlyTextChildAndKeepsGeneratedOnes) {
  Sample s = sample();
  Node* text = txt("old");
  ASSERT_EQ(append(s.p, text), EngineStatus::Ok);
  Node* marker = el("span");
  // The marker goes before the text, making it p's raw first child.
  ASSERT_EQ(insert(s.p, marker, text), EngineStatus::Ok);
  marker->generated = GeneratedMarker;
  // Taken with marker and text both present.
  std::uint32_t count = node_count(doc);

  ASSERT_EQ(set_text_content(s.p, "new", 3), EngineStatus::Ok);
  EXPECT_EQ(first_child(s.p), text);  // changed in place
  EXPECT_EQ(node_count(doc), count);
  // Empty text destroys the text child: count - 1.
  ASSERT_EQ(set_text_content(s.p, "", 0), EngineStatus::Ok);
  // The accessor skips the marker, so p now has no visible child.
  EXPECT_EQ(first_child(s.p), nullptr);
  EXPECT_EQ(s.p->first_child, marker);  // generated content is the style system's
  EXPECT_EQ(node_count(doc), count - 1);
  EXPECT_EQ(text_content(s.p), "");
  // The empty result has size 0, not just a leading NUL.
  EXPECT_EQ(text_content(s.p).size(), 0u);
}

// Each refused call returns BadArgument with one shared message and leaves the sample as it was.
TEST_F(TreeTest, SetTextContentRejectsBadArgumentsAndLeavesTheTree) {
  Sample s = sample();
  struct Case {
    Node* node;
    const char* text;
    std::size_t length;
  };
  // In order: null node, the document root, null text with length 1 on an element and with length
  // 5 on a text node, and a length of 2^32.
  const Case cases[] = {
      {nullptr, "x", 1},
      {doc_root, "x", 1},
      {s.p, nullptr, 1},
      {s.t, nullptr, 5},
      {s.p, "x", std::size_t{1} << 32},
  };
  for (const Case& c : cases) {
    set_last_error("x");
    EXPECT_EQ(set_text_content(c.node, c.text, c.length), EngineStatus::BadArgument);
    EXPECT_STREQ(last_error(), "set_text_content: bad argument");
  }
  // No refused call changed the tree.
  EXPECT_EQ(dump(), kSampleDump);
  // Null text with zero length is accepted, as an empty text.
  EXPECT_EQ(set_text_content(s.p, nullptr, 0), EngineStatus::Ok);
}

// --------------------------------------------------------------------- ids

TEST_F(TreeTest, GetElementByIdFindsTheFirstInDocumentOrderExactly) {
  // The lookup returns the first match in document order, compares ids byte for byte and skips
  // detached and generated elements.
  Sample s = sample();
  // Both carry "Key"; first sits under span, which comes before p, so it is the match.
  Node* first = el("b", {{"id", "Key"}});
  Node* second = el("i", {{"id", "Key"}});
  ASSERT_EQ(append(s.span, first), EngineStatus::Ok);
  ASSERT_EQ(append(s.p, second), EngineStatus::Ok);
  // Differs only in case, so it is a separate id.
  Node* lower = el("u", {{"id", "key"}});
  ASSERT_EQ(append(s.body, lower), EngineStatus::Ok);
  Node* detached = el("em", {{"id", "loose"}});
  ASSERT_NE(detached, nullptr);
  Node* generated = el("em", {{"id", "gen"}});
  ASSERT_EQ(append(s.div, generated), EngineStatus::Ok);
  // Flagged after insertion, so the element is in the document yet must not be found.
  generated->generated = GeneratedBefore;

  EXPECT_EQ(get_element_by_id(doc, "Key", 3), first);
  EXPECT_EQ(get_element_by_id(doc, "key", 3), lower);
  EXPECT_EQ(get_element_by_id(doc, "KEY", 3), nullptr);
  // A prefix of an id does not match.
  EXPECT_EQ(get_element_by_id(doc, "Ke", 2), nullptr);
  EXPECT_EQ(get_element_by_id(doc, "loose", 5), nullptr);  // not in the document
  EXPECT_EQ(get_element_by_id(doc, "gen", 3), nullptr);
  EXPECT_EQ(get_element_by_id(doc, nullptr, 0), nullptr);
  EXPECT_EQ(get_element_by_id(nullptr, "Key", 3), nullptr);

  // Atom count before a lookup of an id never used.
  std::uint32_t atoms = doc->atoms.count();
  EXPECT_EQ(get_element_by_id(doc, "never-seen", 10), nullptr);
  EXPECT_EQ(doc->atoms.count(), atoms);  // a lookup never interns

  // Once first is gone, the same lookup finds second, so no stale answer is kept.
  remove(s.span);
  EXPECT_EQ(get_element_by_id(doc, "Key", 3), second);
}

// --------------------------------------------------- destruction put off

TEST_F(TreeTest, NodesRemovedDuringADispatchStayReadableUntilItEnds) {
  // Nodes removed during a dispatch are detached at once but stay readable until destroy_deferred
  // runs with the depth back at 0.
  Sample s = sample();
  // An attribute and a computed style give something to read after the removal.
  ASSERT_EQ(set_attribute(s.div, "title", 5, "kept", 4), EngineStatus::Ok);
  int computed = 0;
  // Stands in for a style object; removal must clear it though the node stays readable.
  s.span->computed_style = &computed;
  std::uint32_t count = node_count(doc);

  doc->dispatch_depth = 1;  // as inside a listener
  remove(s.div);
  // Nothing is freed yet: the count still includes div, span and "t".
  EXPECT_EQ(node_count(doc), count);
  EXPECT_EQ(text_content(s.div), "t");
  EXPECT_EQ(get_attribute(s.div, "title", 5), std::optional<std::string_view>("kept"));
  EXPECT_EQ(s.span->computed_style, nullptr);
  EXPECT_EQ(parent(s.div), nullptr);
  // The whole removed subtree is pending, not just its top.
  EXPECT_TRUE(pending_destruction(s.span));
  EXPECT_EQ(check_tree(doc), EngineStatus::Ok) << last_error();

  // Neither it nor anything below it may be linked back, nor receive children.
  const std::function<EngineStatus()> refused[] = {
      [&] { return append(s.p, s.div); },
      [&] { return append(s.p, s.span); },
      [&] { return append(s.div, el("i")); },
      [&] { return append(s.span, el("i")); },
  };
  // Each refused insert gets the bad-argument message, not the cycle one.
  for (const auto& run : refused) {
    set_last_error("x");
    EXPECT_EQ(run(), EngineStatus::BadArgument);
    EXPECT_STREQ(last_error(), "insert: bad argument");
  }
  remove(s.span);  // already going: nothing more happens
  // The pending subtree is already gone from the visible tree.
  EXPECT_EQ(dump(), "| <html>\n|   <body>\n|     <p>\n");
  EXPECT_EQ(check_tree(doc), EngineStatus::Ok) << last_error();

  // Depth back to 0 first, as when the outer dispatch ends.
  doc->dispatch_depth = 0;
  destroy_deferred(doc);
  // 7 - 3 + 2 = 6: the i elements created by the refused appends are never inserted, so they stay.
  EXPECT_EQ(node_count(doc), count - 3 + 2);  // div, span, t gone; the two refused i's stay detached
  // The pending list is emptied by the deferred destruction.
  EXPECT_EQ(doc->deferred_first, nullptr);
}

// Children replaced during a dispatch are detached but kept readable until destroy_deferred.
TEST_F(TreeTest, SetTextContentDuringADispatchPutsOffTheOldChildren) {
  Sample s = sample();
  doc->dispatch_depth = 1;
  ASSERT_EQ(set_text_content(s.div, "x", 1), EngineStatus::Ok);
  // span was detached and still exists; its text is empty because it never had any.
  EXPECT_EQ(text_content(s.span), "");
  EXPECT_EQ(text_content(s.t), "t");
  EXPECT_EQ(check_tree(doc), EngineStatus::Ok) << last_error();
  doc->dispatch_depth = 0;
  destroy_deferred(doc);
  // 7 - 2 + 1 = 6: span and "t" freed, the new "x" text added.
  EXPECT_EQ(node_count(doc), 7u - 2 + 1);
  EXPECT_EQ(text_content(s.body), "x");
}

// The document holds a tree, a detached subtree and a pending subtree at once; destroying it must
// free all three.
TEST_F(TreeTest, DocumentDestroyFreesTreeDetachedAndPendingNodes) {
  // Leak checking (ASan build) shows what this would miss otherwise.
  Sample s = sample();
  // A detached subtree that never joins the tree.
  add(el("div"), {txt("loose")});
  doc->dispatch_depth = 1;
  // The div subtree becomes pending, not freed, while the depth is 1.
  remove(s.div);
  document_destroy(doc);
  document_gone();
  // Destroying a null document does nothing.
  document_destroy(nullptr);
}

// ---------------------------------------------------------------- marking

struct MarkCase {
  const char* what;
  // Copied into doc->sheets.uses_structural before the case runs.
  bool structural;
  std::function<void(TreeTest&, const Sample&)> run;
  const char* dump;
};

// Each case starts with every dirty bit cleared and the dump with annotations shows which nodes
// were marked; ancestors get only the descendant bit, while an inserted node gets style, layout
// and paint.
TEST_F(TreeTest, OperationsMarkTheirNodesAndTheAncestors) {
  // A list item or a sheet using structural selectors adds a restyle of the parent; a text change
  // in place marks the text node only for layout and paint; a refused insert leaves every node
  // clean.
  const MarkCase cases[] = {
      {"insert marks the child", false, [](TreeTest& t, const Sample& s) { append(s.p, t.el("i")); },
       "| <html>\n|   ~dirty: descendant\n|   <body>\n|     ~dirty: descendant\n|     <div>\n|       <span>\n"
       "|       \"t\"\n|     <p>\n|       ~dirty: descendant\n|       <i>\n|         ~dirty: style layout paint\n"},
      {"insert of a list item restyles the parent", false, [](TreeTest& t, const Sample& s) { append(s.p, t.el("li")); },
       "| <html>\n|   ~dirty: descendant\n|   <body>\n|     ~dirty: descendant\n|     <div>\n|       <span>\n"
       "|       \"t\"\n|     <p>\n|       ~dirty: style descendant\n|       <li>\n|         ~dirty: style layout paint\n"},
      {"insert under structural selectors restyles the parent", true,
       [](TreeTest& t, const Sample& s) { append(s.p, t.el("i")); },
       "| <html>\n|   ~dirty: descendant\n|   <body>\n|     ~dirty: descendant\n|     <div>\n|       <span>\n"
       "|       \"t\"\n|     <p>\n|       ~dirty: style descendant\n|       <i>\n|         ~dirty: style layout paint\n"},
      {"remove marks the former parent", false, [](TreeTest&, const Sample& s) { remove(s.span); },
       "| <html>\n|   ~dirty: descendant\n|   <body>\n|     ~dirty: descendant\n|     <div>\n"
       "|       ~dirty: layout paint\n|       \"t\"\n|     <p>\n"},
      {"remove under structural selectors restyles the former parent", true,
       [](TreeTest&, const Sample& s) { remove(s.span); },
       "| <html>\n|   ~dirty: descendant\n|   <body>\n|     ~dirty: descendant\n|     <div>\n"
       "|       ~dirty: style layout paint\n|       \"t\"\n|     <p>\n"},
      {"a move marks the former parent too", false, [](TreeTest&, const Sample& s) { append(s.p, s.span); },
       "| <html>\n|   ~dirty: descendant\n|   <body>\n|     ~dirty: descendant\n|     <div>\n"
       "|       ~dirty: layout paint\n|       \"t\"\n|     <p>\n|       ~dirty: descendant\n|       <span>\n"
       "|         ~dirty: style layout paint\n"},
      {"set_text_content on a text node", false, [](TreeTest&, const Sample& s) { set_text_content(s.t, "u", 1); },
       "| <html>\n|   ~dirty: descendant\n|   <body>\n|     ~dirty: descendant\n|     <div>\n"
       "|       ~dirty: descendant\n|       <span>\n|       \"u\"\n|         ~dirty: layout paint\n|     <p>\n"},
      {"set_text_content replacing the children", false,
       [](TreeTest&, const Sample& s) { set_text_content(s.div, "u", 1); },
       "| <html>\n|   ~dirty: descendant\n|   <body>\n|     ~dirty: descendant\n|     <div>\n"
       "|       ~dirty: layout paint descendant\n|       \"u\"\n|         ~dirty: style layout paint\n|     <p>\n"},
      {"set_text_content emptying an element", false,
       [](TreeTest&, const Sample& s) { set_text_content(s.div, "", 0); },
       "| <html>\n|   ~dirty: descendant\n|   <body>\n|     ~dirty: descendant\n|     <div>\n"
       "|       ~dirty: layout paint\n|     <p>\n"},
      {"a refused insert marks nothing", false, [](TreeTest&, const Sample& s) { append(s.span, s.div); },
       "| <html>\n|   <body>\n|     <div>\n|       <span>\n|       \"t\"\n|     <p>\n"},
  };
  for (const MarkCase& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(open_document());
    Sample s = sample();
    // Must be set before clear_dirty and the change, so the mark sees it.
    doc->sheets.uses_structural = c.structural;
    clear_dirty();
    // Cleared so later checks can see a change set it again.
    doc->layout_needed = false;
    c.run(*this, s);
    EXPECT_EQ(dump(nullptr, DumpAnnotations), c.dump);
  }
}

// Reusing the only text child marks both the text and its element for layout and paint, with no
// style bit since no node was added or removed.
TEST_F(TreeTest, SetTextContentReusingTheTextChildMarksItAndTheElement) {
  Node* label = add(el("label"), {txt("old")});
  // Attached directly under the document root, so label is printed at the first level.
  ASSERT_EQ(append(doc_root, label), EngineStatus::Ok);
  clear_dirty();
  doc->layout_needed = false;
  ASSERT_EQ(set_text_content(label, "new", 3), EngineStatus::Ok);
  EXPECT_EQ(dump(nullptr, DumpAnnotations),
            "| <label>\n"
            "|   ~dirty: layout paint descendant\n"
            "|   \"new\"\n"
            "|     ~dirty: layout paint\n");
  EXPECT_TRUE(doc->layout_needed);
}

// Only layout marks set layout_needed; with :has() in use, a style mark also restyles every
// ancestor.
TEST_F(TreeTest, MarkSetsLayoutNeededAndRestylesEverythingUnderHas) {
  Sample s = sample();
  clear_dirty();
  doc->layout_needed = false;
  // Paint alone leaves layout_needed false.
  mark(s.span, DirtyPaint);
  EXPECT_FALSE(doc->layout_needed);
  mark(s.span, DirtyLayout);
  EXPECT_TRUE(doc->layout_needed);

  clear_dirty();
  doc->sheets.uses_has = true;
  mark(s.p, DirtyPaint);
  // A paint mark never restyles the ancestors, even with :has() in use.
  EXPECT_EQ(s.html->dirty & DirtyStyle, 0);
  mark(s.p, DirtyStyle);
  EXPECT_EQ(s.html->dirty & DirtyStyle, DirtyStyle);
  // The document root still gets only the descendant bit.
  EXPECT_EQ(doc_root->dirty, DirtyDescendant);
}

// The climb ends at the first ancestor already carrying the descendant bit, so each change costs
// only the levels not yet marked.
TEST_F(TreeTest, MarkStopsClimbingAtTheFirstAncestorAlreadyMarked) {
  Sample s = sample();
  clear_dirty();
  s.div->dirty = DirtyDescendant;  // as if a sibling below it were dirty
  mark(s.span, DirtyPaint);
  // span's mark stops at div, so body and html stay clean.
  EXPECT_EQ(s.body->dirty, 0);  // not reached: div already said so
  EXPECT_EQ(s.html->dirty, 0);
}

// Matches the change callback's shape: a plain function taking the user data pointer.
void count_call(void* counter) { ++*static_cast<int*>(counter); }

// The callback fires at least once for each real change and never for a refused call or one that
// moves nothing.
TEST_F(TreeTest, ChangeCallbackRunsForEveryChangeAndNeverForARefusal) {
  Sample s = sample();
  int calls = 0;
  doc->change_callback = count_call;
  doc->change_user_data = &calls;
  // Run in order on one sample, so later changes see the earlier ones: p is moved before div only
  // after div was emptied.
  const std::function<void()> changes[] = {
      [&] { append(s.p, el("i")); },
      [&] { remove(s.span); },
      [&] { set_text_content(s.t, "x", 1); },
      [&] { set_text_content(s.div, "", 0); },
      [&] { insert(s.body, s.p, s.div); },
  };
  for (const auto& change : changes) {
    int before = calls;
    change();
    EXPECT_GT(calls, before);
  }
  // Refusals: a cycle, a null parent, the document root as target, and div inserted before itself,
  // which succeeds but changes nothing.
  int before = calls;
  append(s.p, s.body);
  append(nullptr, s.p);
  set_text_content(doc_root, "x", 1);
  insert(s.body, s.div, s.div);
  EXPECT_EQ(calls, before);
}

// --------------------------------------------------------------------- dir

TEST_F(TreeTest, ChangesUnderADirAutoElementRestyleIt) {
  // A change to an element's content restyles only the nearest ancestor or self carrying dir, and
  // only when that dir is auto in any case.
  struct Case {
    const char* what;
    const char* outer_dir;  // on the div
    const char* inner_dir;  // on the span, or null
    bool div_restyled;
    bool span_restyled;
  };
  // Where span carries its own dir, it decides and div is never restyled.
  const Case cases[] = {
      {"auto decides", "auto", nullptr, true, false},
      {"AUTO too", "AUTO", nullptr, true, false},
      {"ltr does not", "ltr", nullptr, false, false},
      {"the nearest decides", "auto", "rtl", false, false},
      {"the nearest auto", "rtl", "Auto", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(open_document());
    Sample s = sample();
    ASSERT_EQ(set_attribute(s.div, "dir", 3, c.outer_dir, std::strlen(c.outer_dir)), EngineStatus::Ok);
    if (c.inner_dir != nullptr) {
      ASSERT_EQ(set_attribute(s.span, "dir", 3, c.inner_dir, std::strlen(c.inner_dir)), EngineStatus::Ok);
    }
    // Setting any dir attribute turns on the document's dir check.
    ASSERT_TRUE(doc->dir_seen);
    // Add a text to span, replace it, then remove it, each a content change under span.
    const std::function<void()> changes[] = {
        [&] { append(s.span, txt("x")); },
        [&] { set_text_content(s.span, "y", 1); },
        [&] { remove(s.span->first_child); },
    };
    for (const auto& change : changes) {
      // Cleared before each change so only that change's marks are checked.
      clear_dirty();
      change();
      EXPECT_EQ((s.div->dirty & DirtyStyle) != 0, c.div_restyled);
      EXPECT_EQ((s.span->dirty & DirtyStyle) != 0, c.span_restyled);
    }
  }
}

// While dir_seen is false, content changes skip the dir check, so even an auto element gets no
// restyle.
TEST_F(TreeTest, DirIsNotConsultedBeforeTheDocumentHasSeenOne) {
  Sample s = sample();
  Node* dir = el("div", {{"dir", "auto"}});
  // Reset after el() set dir, so the flag is false while the element does carry dir="auto".
  doc->dir_seen = false;  // as if nothing carried dir
  ASSERT_EQ(append(s.body, dir), EngineStatus::Ok);
  clear_dirty();
  ASSERT_EQ(append(dir, txt("x")), EngineStatus::Ok);
  EXPECT_EQ(dir->dirty & DirtyStyle, 0);
}

// ------------------------------------------------------------------ styles

TEST_F(TreeTest, MovingOutOfTheTreeClearsComputedStylesOfTheSubtree) {
  // A move within the document keeps computed styles; moving out clears them over the whole moved
  // subtree and nowhere else.
  Sample s = sample();
  int style = 0;
  s.div->computed_style = &style;
  s.span->computed_style = &style;
  s.p->computed_style = &style;
  // div moves under p, with span still inside it.
  ASSERT_EQ(append(s.p, s.div), EngineStatus::Ok);  // within the tree: kept
  EXPECT_EQ(s.span->computed_style, &style);
  Node* holder = el("section");
  ASSERT_EQ(append(holder, s.div), EngineStatus::Ok);
  EXPECT_EQ(s.div->computed_style, nullptr);
  EXPECT_EQ(s.span->computed_style, nullptr);
  // p stays in the document and keeps its style.
  EXPECT_EQ(s.p->computed_style, &style);
}

}  // namespace
}  // namespace dunmere::dom
