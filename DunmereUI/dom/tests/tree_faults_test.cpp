// The tree under stress: trees 100 000 deep (no walk may recurse), memory
// staying flat over long runs of changes, and running out of memory at
// every single allocation of an operation without leaving a trace.
#include <gtest/gtest.h>

#include <pthread.h>

#include <functional>
#include <string>

#include "dom/alloc.hpp"
#include "dom/last_error.hpp"
#include "dom/tests/dom_test_support.hpp"

namespace dunmere::dom {
namespace {

using testing::DomTest;

constexpr int kDeep = 100000;

// Runs `body` on a thread with a small stack: a walk that recursed once per
// level would need megabytes at this depth and crash instead of passing.
void on_small_stack(const std::function<void()>& body) {
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, 512 * 1024), 0);
  pthread_t thread;
  auto run = [](void* argument) -> void* {
    (*static_cast<const std::function<void()>*>(argument))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&body)), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
}

class DeepTreeTest : public DomTest {
 public:
  // html > body > a chain of kDeep divs, each holding an "x" text after its
  // child div, the deepest with id "deepest". Built from the bottom up, as
  // a detached chain, then put in the document at once.
  void build() {
    Node* chain = el("div", {{"id", "deepest"}});
    deepest = chain;
    ASSERT_EQ(append(chain, txt("x")), EngineStatus::Ok);
    for (int i = 1; i < kDeep; ++i) {
      Node* up = el("div");
      ASSERT_EQ(append(up, chain), EngineStatus::Ok);
      ASSERT_EQ(append(up, txt("x")), EngineStatus::Ok);
      chain = up;
    }
    top = chain;
    body = el("body");
    ASSERT_EQ(append(body, top), EngineStatus::Ok);
    ASSERT_EQ(append(doc_root, add(el("html"), {body})), EngineStatus::Ok);
  }

  // The same chain built from the top down, each div appended to the
  // deepest so far, already in the document.
  void build_top_down() {
    body = el("body");
    ASSERT_EQ(append(doc_root, add(el("html"), {body})), EngineStatus::Ok);
    Node* at = body;
    for (int i = 0; i < kDeep; ++i) {
      Node* down = el("div");
      ASSERT_EQ(append(at, down), EngineStatus::Ok);
      ASSERT_EQ(append(down, txt("x")), EngineStatus::Ok);
      if (i == 0) top = down;
      at = down;
    }
    deepest = at;
    ASSERT_EQ(set_attribute(deepest, "id", 2, "deepest", 7), EngineStatus::Ok);
  }

  void walks();
  void destroys();

  Node* top = nullptr;
  Node* deepest = nullptr;
  Node* body = nullptr;
};

TEST_F(DeepTreeTest, WalksOverAHundredThousandLevelsUseNoStack) {
  on_small_stack([this] { walks(); });
}

void DeepTreeTest::walks() {
  build();
  EXPECT_EQ(node_count(doc), 1u + 2u + 2u * kDeep);
  EXPECT_EQ(check_tree(doc), EngineStatus::Ok) << last_error();
  EXPECT_EQ(text_content(top), std::string(kDeep, 'x'));
  EXPECT_EQ(get_element_by_id(doc, "deepest", 7), deepest);
  // Deepest first: appending there climbs the whole chain to check for a cycle.
  ASSERT_EQ(append(deepest, el("span")), EngineStatus::Ok);
  EXPECT_EQ(append(deepest, top), EngineStatus::BadArgument);
  EXPECT_STREQ(last_error(), "insert: would create a cycle or child of text");
  ASSERT_EQ(set_text_content(top, "flat", 4), EngineStatus::Ok);  // destroys the chain below
  EXPECT_EQ(node_count(doc), 5u);
  EXPECT_EQ(dump(), "| <html>\n|   <body>\n|     <div>\n|       \"flat\"\n");
}

TEST_F(DeepTreeTest, RemovingOrDestroyingADeepTreeFreesEveryNode) {
  on_small_stack([this] { destroys(); });
}

void DeepTreeTest::destroys() {
  build_top_down();
  EXPECT_EQ(check_tree(doc), EngineStatus::Ok) << last_error();
  EXPECT_EQ(get_element_by_id(doc, "deepest", 7), deepest);
  remove(top);
  EXPECT_EQ(node_count(doc), 3u);
  EXPECT_EQ(check_tree(doc), EngineStatus::Ok) << last_error();

  build();
  doc->dispatch_depth = 1;
  remove(top);
  EXPECT_TRUE(pending_destruction(deepest));
  EXPECT_EQ(check_tree(doc), EngineStatus::Ok) << last_error();
  doc->dispatch_depth = 0;
  destroy_deferred(doc);
  EXPECT_EQ(node_count(doc), 5u);  // two html/body pairs

  build();
  document_destroy(doc);  // the whole tree at once
  document_gone();
}

// ------------------------------------------------------------- flat memory

struct Footprint {
  std::size_t arena_total;
  std::size_t free_nodes;
  std::uint32_t nodes;
  bool operator==(const Footprint&) const = default;
};

Footprint footprint(Document* document) {
  return {document->arena.total(), document->free_nodes.count(), document->node_count};
}

TEST_F(DomTest, CreateAppendRemoveCyclesKeepMemoryFlat) {
  Node* body = el("body");
  ASSERT_EQ(append(doc_root, add(el("html"), {body})), EngineStatus::Ok);
  auto cycle = [&](int i) {
    Node* item = el(i % 2 == 0 ? "li" : "div");
    ASSERT_EQ(append(item, txt(std::to_string(i))), EngineStatus::Ok);
    ASSERT_EQ(append(body, item), EngineStatus::Ok);
    remove(item);
  };
  for (int i = 0; i < 100; ++i) cycle(i);
  Footprint warm = footprint(doc);
  for (int i = 0; i < 100000; ++i) cycle(i);
  EXPECT_EQ(footprint(doc), warm);
  EXPECT_EQ(dump(), "| <html>\n|   <body>\n");
}

TEST_F(DomTest, SetTextContentUpdatesKeepMemoryFlat) {
  Node* label = el("p");
  Node* counter = txt("0");
  Node* box = el("div");
  ASSERT_EQ(append(doc_root, add(el("html"), {add(el("body"), {label, add(el("span"), {counter}), box})})),
            EngineStatus::Ok);
  auto update = [&](int i) {
    std::string text = std::to_string(i) + std::string(static_cast<std::size_t>(i % 40), '.');
    ASSERT_EQ(set_text_content(label, text.data(), text.size()), EngineStatus::Ok);  // the text child reused
    ASSERT_EQ(set_text_content(counter, text.data(), text.size()), EngineStatus::Ok);
    // Alternately emptied and refilled: a text node destroyed and created.
    ASSERT_EQ(set_text_content(box, text.data(), i % 2 == 0 ? 0 : text.size()), EngineStatus::Ok);
  };
  for (int i = 0; i < 100; ++i) update(i);
  Footprint warm = footprint(doc);
  std::uint32_t text_capacity = counter->text_capacity;
  for (int i = 0; i < 100000; ++i) update(i);
  EXPECT_EQ(footprint(doc), warm);
  EXPECT_EQ(counter->text_capacity, text_capacity);
}

// ---------------------------------------------------------- allocation sweep

struct SweepCase {
  const char* what;
  // Runs the operation on the sample tree; Ok, or the status it failed with.
  std::function<EngineStatus(DomTest&, Node* body, Node* p)> run;
  bool allocates = true;  // else it never asks the heap
};

// Brings the document to the edge of its storage: the atom table's entry
// array full and the record arena's chunk down to its last bytes, so the
// next atom and the next record each need a fresh heap block.
void crowd(Document* document) {
  for (int i = 0; document->atoms.count() < document->atoms.entry_capacity(); ++i) {
    std::string name = "filler-" + std::to_string(i);
    ASSERT_TRUE(document->atoms.intern(name.data(), name.size()).ok());
  }
  ArenaMark at = document->arena.mark();
  ASSERT_NE(at.chunk, nullptr);
  std::size_t left = at.chunk->capacity - at.used;
  if (left > kRecordAlignment) {
    ASSERT_TRUE(document->arena.allocate(left - kRecordAlignment).ok());
  }
}

EngineStatus created(Node* node) { return node != nullptr ? EngineStatus::Ok : EngineStatus::OutOfMemory; }

TEST(AllocationSweep, EveryFailingAllocationLeavesTheTreeAsItWas) {
  const std::string long_name = "X-" + std::string(200, 'Q');
  const std::string long_text(5000, 't');
  const SweepCase cases[] = {
      {"create_element with a long new name",
       [&](DomTest& t, Node*, Node*) { return created(create_element(t.doc, long_name.data(), long_name.size())); }},
      {"create_element of a new short name",
       [](DomTest& t, Node*, Node*) { return created(create_element(t.doc, "fresh", 5)); }},
      {"create_text", [&](DomTest& t, Node*, Node*) { return created(create_text(t.doc, long_text.data(), long_text.size())); }},
      {"create and append a new element",
       [](DomTest& t, Node* body, Node*) {
         Node* node = create_element(t.doc, "new-tag", 7);
         if (node == nullptr) return EngineStatus::OutOfMemory;
         return append(body, node);
       }},
      {"insert moving a node", [](DomTest&, Node* body, Node* p) { return insert(body, p, body->first_child); },
       false},
      {"set_text_content replacing the only text", [&](DomTest&, Node*, Node* p) {
         return set_text_content(p, long_text.data(), long_text.size());
       }},
      {"set_text_content replacing several children", [&](DomTest&, Node* body, Node*) {
         return set_text_content(body, long_text.data(), long_text.size());
       }},
      {"set_text_content creating a text node", [&](DomTest&, Node*, Node* p) {
         return set_text_content(p->previous_sibling, long_text.data(), long_text.size());
       }},
      {"set_text_content of a text node", [&](DomTest&, Node*, Node* p) {
         return set_text_content(p->first_child, long_text.data(), long_text.size());
       }},
      {"text_content", [](DomTest&, Node* body, Node*) {
         std::string_view text = text_content(body);
         return text.empty() ? EngineStatus::OutOfMemory : EngineStatus::Ok;
       }},
      {"dump_tree", [](DomTest& t, Node*, Node*) {
         std::string_view text;
         return dump_tree(t.doc, nullptr, DumpAnnotations, &text);
       }},
  };
  for (const SweepCase& c : cases) {
    SCOPED_TRACE(c.what);
    bool succeeded = false;
    int failures = 0;
    for (std::uint64_t n = 1; !succeeded && n < 1000; ++n) {
      SCOPED_TRACE("failing allocation " + std::to_string(n));
      struct Fixture : DomTest {
        void TestBody() override {}
      } t;
      // body > ("aaa...", span, p > "text"), the long text making the scratch
      // and dump buffers grow.
      Node* p = t.add(t.el("p", {{"title", "x"}, {"lang", "en"}}), {t.txt("text")});
      Node* body = t.add(t.el("body"), {t.txt(std::string(3000, 'a')), t.el("span"), p});
      ASSERT_EQ(append(t.doc_root, t.add(t.el("html"), {body})), EngineStatus::Ok);
      crowd(t.doc);
      const std::string before = t.dump(nullptr, DumpAnnotations);
      const std::uint32_t count = node_count(t.doc);

      set_last_error("x");
      fail_nth_allocation(n);
      EngineStatus status = c.run(t, body, p);
      bool failure_happened = !allocation_failure_pending();
      fail_nth_allocation(0);
      if (!failure_happened) {
        EXPECT_EQ(status, EngineStatus::Ok) << last_error();
        succeeded = true;
      } else if (status != EngineStatus::Ok) {
        ++failures;
        EXPECT_EQ(status, EngineStatus::OutOfMemory);
        EXPECT_STREQ(last_error(), "out of memory");
        EXPECT_EQ(t.dump(nullptr, DumpAnnotations), before);
        EXPECT_EQ(node_count(t.doc), count);
      }
      // A failure the operation could absorb (none so far) just succeeds.
      EXPECT_EQ(check_tree(t.doc), EngineStatus::Ok) << last_error();
    }
    EXPECT_TRUE(succeeded);
    if (c.allocates) {
      EXPECT_GT(failures, 0);
    }
  }
}

TEST(AllocationSweep, DocumentCreationFailsCleanlyAtEveryAllocation) {
  bool succeeded = false;
  for (std::uint64_t n = 1; !succeeded && n < 100; ++n) {
    fail_nth_allocation(n);
    Result<Document*> document = document_create();
    bool failure_happened = !allocation_failure_pending();
    fail_nth_allocation(0);
    if (document.ok()) {
      EXPECT_EQ(check_tree(document.value()), EngineStatus::Ok);
      document_destroy(document.value());
      succeeded = !failure_happened;
      continue;
    }
    EXPECT_EQ(document.status(), EngineStatus::OutOfMemory);
    EXPECT_STREQ(last_error(), "out of memory");
  }
  EXPECT_TRUE(succeeded);
}

}  // namespace
}  // namespace dunmere::dom
