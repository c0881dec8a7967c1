// The UI engine's document model on the main window's shape
// (fixtures/ui/main_window.html, and 10 and 100 copies of its body): what a
// built tree takes per element, against litehtml's live heap for the same
// HTML; building it against records allocated with new and linked by hand;
// a dispatch along ten elements against ten calls through function
// pointers; interning the fixture's names against an unordered_set; a class
// toggle and a text update. The main window's stylesheet
// (fixtures/ui/main_window.css): its declaration blocks read into typed
// values against litehtml's own declaration reader on the same texts, a
// style computed from a parent and 20 declarations, and the computed
// style record's size.
//
// The document-model rows build their trees without the HTML parser: a
// small reader below turns the (well-formed, quoted, lower-case) fixture
// into create_element / create_text / set_attribute / append calls, so they
// measure the records alone. The parser's own rows come last: load_html on
// the fixture and its 10 and 100 copies against gumbo's parse of the same
// bytes, the live heap each keeps for the 100 copies' tree (measured in a
// child process each, so nothing earlier in the run is counted), and the
// main window's 21 icons registered with image_set against librsvg loading
// them and reading their sizes. Then the hostile inputs, timed. Last, the
// styled document: load_html, load_css and the restyle against litehtml's
// document creation from the same strings (our user-agent text as its
// master sheet), the parts apart, a class toggle restyled, ten queries,
// the live heap after the cascade, and the hostile styling inputs, timed.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include <gumbo.h>
#include <librsvg/rsvg.h>
#include <litehtml.h>
#include <sys/wait.h>
#include <unistd.h>

#include "css/cascade.hpp"
#include "css/declarations.hpp"
#include "css/sheet.hpp"
#include "css/style.hpp"
#include "dom/arena.hpp"
#include "dom/atoms.hpp"
#include "dom/document.hpp"
#include "dom/node.hpp"
#include "dunmere/dunmere.hpp"
#include "dunmere/testing.hpp"

namespace {

// ------------------------------------------------------------ the fixture

struct Parsed {
  std::string name;  // empty for text
  std::vector<std::pair<std::string, std::string>> attributes;
  std::string text;
  std::vector<Parsed> children;
};

bool is_void(std::string_view name) { return name == "img" || name == "input" || name == "br" || name == "meta"; }

// Tags with double-quoted attributes, text between them; whitespace-only
// text is dropped, as the layout of the file is not content.
Parsed read_fixture(const std::string& html) {
  Parsed top;
  std::vector<Parsed*> open{&top};
  std::size_t i = 0;
  while (i < html.size()) {
    if (html[i] != '<') {
      const std::size_t end = html.find('<', i);
      std::string text = html.substr(i, end - i);
      if (text.find_first_not_of(" \t\r\n") != std::string::npos) {
        Parsed node;
        node.text = std::move(text);
        open.back()->children.push_back(std::move(node));
      }
      i = end;
      continue;
    }
    const std::size_t end = html.find('>', i);
    if (end == std::string::npos) throw std::runtime_error("fixture: unclosed tag");
    std::string_view tag(html.data() + i + 1, end - i - 1);
    i = end + 1;
    if (tag.front() == '/') {
      open.pop_back();
      continue;
    }
    Parsed element;
    const std::size_t name_end = std::min(tag.find(' '), tag.size());
    element.name = std::string(tag.substr(0, name_end));
    std::size_t p = name_end;
    while (p < tag.size()) {
      while (p < tag.size() && tag[p] == ' ') ++p;
      if (p >= tag.size()) break;
      const std::size_t eq = tag.find('=', p);
      const std::size_t open_quote = tag.find('"', eq);
      const std::size_t close_quote = tag.find('"', open_quote + 1);
      element.attributes.emplace_back(std::string(tag.substr(p, eq - p)),
                                      std::string(tag.substr(open_quote + 1, close_quote - open_quote - 1)));
      p = close_quote + 1;
    }
    const bool leaf = is_void(element.name);
    open.back()->children.push_back(std::move(element));
    if (!leaf) open.push_back(&open.back()->children.back());
  }
  return top;
}

std::string read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(std::string("cannot read ") + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Fixture {
  std::string html;  // the file
  Parsed tree;       // its <html> element

  static const Fixture& get() {
    static const Fixture fixture = [] {
      Fixture f;
      f.html = read_file(ZM_BENCH_UI_FIXTURE);
      Parsed top = read_fixture(f.html);
      f.tree = std::move(top.children.at(0));
      return f;
    }();
    return fixture;
  }

  const Parsed& body() const { return tree.children.at(1); }

  // The file's text with the body's content repeated.
  std::string html_copies(int copies) const {
    const std::size_t open = html.find('>', html.find("<body")) + 1;
    const std::size_t close = html.find("</body>");
    std::string out = html.substr(0, open);
    for (int i = 0; i < copies; ++i) out += html.substr(open, close - open);
    out += html.substr(close);
    return out;
  }
};

struct Counts {
  std::size_t elements = 0;
  std::size_t texts = 0;
};

void count(const Parsed& node, Counts& counts) {
  (node.name.empty() ? counts.texts : counts.elements) += 1;
  for (const Parsed& child : node.children) count(child, counts);
}

Counts counts_for(int copies) {
  const Fixture& f = Fixture::get();
  Counts counts;
  counts.elements = 1 + 1;  // html, body
  for (const Parsed& child : f.tree.children.at(0).children) count(child, counts);
  ++counts.elements;  // head
  for (int i = 0; i < copies; ++i) {
    for (const Parsed& child : f.body().children) count(child, counts);
  }
  return counts;
}

// ------------------------------------------------- building through the interface

dunmere::Node* build(dunmere::Document* document, dunmere::Node* parent, const Parsed& node) {
  dunmere::Node* created = nullptr;
  if (node.name.empty()) {
    created = dunmere::create_text(document, node.text.data(), node.text.size());
  } else {
    created = dunmere::create_element(document, node.name.data(), node.name.size());
    for (const auto& [name, value] : node.attributes) {
      dunmere::set_attribute(created, name.data(), name.size(), value.data(), value.size());
    }
  }
  dunmere::append(parent, created);
  for (const Parsed& child : node.children) build(document, created, child);
  return created;
}

// The fixture's html element with its body's children `copies` times.
void build_copies(dunmere::Document* document, int copies) {
  const Parsed& html = Fixture::get().tree;
  dunmere::Node* html_node = dunmere::create_element(document, "html", 4);
  dunmere::append(dunmere::document_root(document), html_node);
  build(document, html_node, html.children.at(0));
  const Parsed& body = html.children.at(1);
  dunmere::Node* body_node = dunmere::create_element(document, "body", 4);
  for (const auto& [name, value] : body.attributes) {
    dunmere::set_attribute(body_node, name.data(), name.size(), value.data(), value.size());
  }
  dunmere::append(html_node, body_node);
  for (int i = 0; i < copies; ++i) {
    for (const Parsed& child : body.children) build(document, body_node, child);
  }
}

// ------------------------------------------------------------ memory

struct RecordBytes {
  std::size_t elements = 0;
  std::size_t element_bytes = 0;  // node records, attribute records with value capacity, class arrays
  std::size_t texts = 0;
  std::size_t text_bytes = 0;  // node records and text capacity
};

RecordBytes record_bytes(dunmere::Document* document) {
  RecordBytes bytes;
  // Iterative pre-order over the records' own links.
  dunmere::Node* root = dunmere::document_root(document);
  for (dunmere::Node* n = root->first_child; n;) {
    if (n->type == dunmere::dom::NodeType::Element) {
      ++bytes.elements;
      bytes.element_bytes += sizeof(dunmere::Node);
      for (auto* a = n->attributes; a; a = a->next) bytes.element_bytes += sizeof(*a) + a->capacity;
      bytes.element_bytes += n->class_capacity * sizeof(dunmere::dom::Atom);
    } else {
      ++bytes.texts;
      bytes.text_bytes += sizeof(dunmere::Node) + n->text_capacity;
    }
    if (n->first_child) {
      n = n->first_child;
      continue;
    }
    while (n && !n->next_sibling) {
      n = n->parent;
      if (n == root) n = nullptr;
    }
    if (n) n = n->next_sibling;
  }
  return bytes;
}

std::size_t live_heap() { return mallinfo2().uordblks; }

// What the records of a built document take, and the process's live heap
// for the whole view (arena chunks, atoms and all) beside litehtml's for
// the same HTML.
void BM_DomBytesPerElement(benchmark::State& state) {
  const int copies = static_cast<int>(state.range(0));
  RecordBytes bytes;
  std::size_t arena_total = 0, heap = 0;
  for (auto _ : state) {
    const std::size_t before = live_heap();
    dunmere::View* view = dunmere::view_create();
    dunmere::Document* document = dunmere::view_document(view);
    build_copies(document, copies);
    heap = live_heap() - before;
    bytes = record_bytes(document);
    arena_total = document->arena.total();
    dunmere::view_destroy(view);
  }
  const double elements = static_cast<double>(bytes.elements);
  state.counters["elements"] = elements;
  state.counters["texts"] = static_cast<double>(bytes.texts);
  state.counters["record_B_per_element"] = static_cast<double>(bytes.element_bytes) / elements;
  state.counters["text_B_per_text"] = static_cast<double>(bytes.text_bytes) / static_cast<double>(bytes.texts);
  state.counters["arena_B_per_node"] =
      static_cast<double>(arena_total) / static_cast<double>(bytes.elements + bytes.texts);
  state.counters["view_heap_B_per_element"] = static_cast<double>(heap) / elements;
  state.counters["sizeof_Node"] = sizeof(dunmere::Node);
  state.counters["sizeof_Attribute"] = sizeof(dunmere::dom::AttributeRecord);
  state.counters["sizeof_Listener"] = sizeof(dunmere::dom::ListenerRecord);
  state.counters["sizeof_Event"] = sizeof(dunmere::Event);
  state.counters["sizeof_Document"] = sizeof(dunmere::Document);
}
BENCHMARK(BM_DomBytesPerElement)->Arg(1)->Arg(10)->Arg(100)->Iterations(3)->Unit(benchmark::kMillisecond);

// litehtml wants a container for fonts, images and drawing; creating a
// document needs none of them to do anything.
class NullContainer final : public litehtml::document_container {
 public:
  litehtml::uint_ptr create_font(const litehtml::tchar_t*, int size, int, litehtml::font_style, unsigned int,
                                 litehtml::font_metrics* fm) override {
    if (fm) {
      fm->ascent = size;
      fm->descent = size / 4;
      fm->height = size + size / 4;
      fm->x_height = size / 2;
      fm->draw_spaces = true;
    }
    return 1;
  }
  void delete_font(litehtml::uint_ptr) override {}
  int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr) override {
    return static_cast<int>(std::strlen(text)) * 7;
  }
  void draw_text(litehtml::uint_ptr, const litehtml::tchar_t*, litehtml::uint_ptr, litehtml::web_color,
                 const litehtml::position&) override {}
  int pt_to_px(int pt) const override { return pt * 96 / 72; }
  int get_default_font_size() const override { return 12; }
  const litehtml::tchar_t* get_default_font_name() const override { return "Segoe UI"; }
  void draw_list_marker(litehtml::uint_ptr, const litehtml::list_marker&) override {}
  void load_image(const litehtml::tchar_t*, const litehtml::tchar_t*, bool) override {}
  void get_image_size(const litehtml::tchar_t*, const litehtml::tchar_t*, litehtml::size& sz) override {
    sz.width = 16;
    sz.height = 16;
  }
  void draw_background(litehtml::uint_ptr, const litehtml::background_paint&) override {}
  void draw_borders(litehtml::uint_ptr, const litehtml::borders&, const litehtml::position&, bool) override {}
  void set_caption(const litehtml::tchar_t*) override {}
  void set_base_url(const litehtml::tchar_t*) override {}
  void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
  void on_anchor_click(const litehtml::tchar_t*, const litehtml::element::ptr&) override {}
  void set_cursor(const litehtml::tchar_t*) override {}
  void transform_text(litehtml::tstring&, litehtml::text_transform) override {}
  void import_css(litehtml::tstring&, const litehtml::tstring&, litehtml::tstring&) override {}
  void set_clip(const litehtml::position&, const litehtml::border_radiuses&, bool, bool) override {}
  void del_clip() override {}
  void get_client_rect(litehtml::position& client) const override {
    client.x = 0;
    client.y = 0;
    client.width = 200;
    client.height = 290;
  }
  std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t*, const litehtml::string_map&,
                                                    const std::shared_ptr<litehtml::document>&) override {
    return nullptr;
  }
  void get_media_features(litehtml::media_features& media) const override {
    media.type = litehtml::media_type_screen;
    media.width = media.device_width = 200;
    media.height = media.device_height = 290;
    media.color = 8;
    media.monochrome = 0;
    media.color_index = 256;
    media.resolution = 96;
  }
  void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override {
    language = "en";
    culture.clear();
  }
};

// litehtml's document for the same HTML (no master stylesheet, so its
// style records stay as small as they get), measured the same way.
void BM_LitehtmlHeapPerElement(benchmark::State& state) {
  const int copies = static_cast<int>(state.range(0));
  const std::string html = Fixture::get().html_copies(copies);
  NullContainer container;
  litehtml::context context;
  std::size_t heap = 0;
  for (auto _ : state) {
    const std::size_t before = live_heap();
    litehtml::document::ptr document = litehtml::document::createFromUTF8(html.c_str(), &container, &context);
    heap = live_heap() - before;
    benchmark::DoNotOptimize(document.get());
  }
  const Counts counts = counts_for(copies);
  state.counters["elements"] = static_cast<double>(counts.elements);
  state.counters["heap_B_per_element"] = static_cast<double>(heap) / static_cast<double>(counts.elements);
}
BENCHMARK(BM_LitehtmlHeapPerElement)->Arg(1)->Arg(10)->Arg(100)->Iterations(3)->Unit(benchmark::kMillisecond);

// ------------------------------------------------------------ building

void BM_BuildTree(benchmark::State& state) {
  const int copies = static_cast<int>(state.range(0));
  for (auto _ : state) {
    dunmere::View* view = dunmere::view_create();
    build_copies(dunmere::view_document(view), copies);
    dunmere::view_destroy(view);
  }
  state.counters["elements"] = static_cast<double>(counts_for(copies).elements);
}
BENCHMARK(BM_BuildTree)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);

// The same tree as records of the engine's sizes, each from new: a node,
// an attribute record and a value block per attribute, a class array where
// there is a class, a text block per text node; linked as the engine links
// them, then all deleted.
struct PlainAttribute {
  PlainAttribute* next;
  char* value;
  char pad[sizeof(dunmere::dom::AttributeRecord) - 2 * sizeof(void*)];
};
struct PlainNode {
  PlainNode* parent;
  PlainNode* first_child;
  PlainNode* last_child;
  PlainNode* next_sibling;
  PlainNode* previous_sibling;
  PlainAttribute* attributes;
  std::uint32_t* classes;
  char* text;
  char pad[sizeof(dunmere::Node) - 8 * sizeof(void*)];
};
static_assert(sizeof(PlainNode) == sizeof(dunmere::Node));
static_assert(sizeof(PlainAttribute) == sizeof(dunmere::dom::AttributeRecord));

// The engine's value capacities: 16, 32, 64, ...
std::size_t value_capacity(std::size_t length) {
  std::size_t capacity = 16;
  while (capacity < length + 1) capacity *= 2;
  return capacity;
}

char* copy_text(const std::string& text) {
  char* block = new char[value_capacity(text.size())];
  std::memcpy(block, text.c_str(), text.size() + 1);
  return block;
}

PlainNode* plain_build(PlainNode* parent, const Parsed& node) {
  auto* created = new PlainNode{};
  if (node.name.empty()) {
    created->text = copy_text(node.text);
  } else {
    for (const auto& [name, value] : node.attributes) {
      auto* attribute = new PlainAttribute{};
      attribute->value = copy_text(value);
      attribute->next = created->attributes;
      created->attributes = attribute;
      if (name == "class") created->classes = new std::uint32_t[4];
    }
  }
  created->parent = parent;
  created->previous_sibling = parent->last_child;
  if (parent->last_child) {
    parent->last_child->next_sibling = created;
  } else {
    parent->first_child = created;
  }
  parent->last_child = created;
  for (const Parsed& child : node.children) plain_build(created, child);
  return created;
}

void plain_destroy(PlainNode* node) {
  for (PlainNode* child = node->first_child; child;) {
    PlainNode* next = child->next_sibling;
    plain_destroy(child);
    child = next;
  }
  for (PlainAttribute* a = node->attributes; a;) {
    PlainAttribute* next = a->next;
    delete[] a->value;
    delete a;
    a = next;
  }
  delete[] node->classes;
  delete[] node->text;
  delete node;
}

void BM_BuildTreeBaselineNew(benchmark::State& state) {
  const int copies = static_cast<int>(state.range(0));
  const Parsed& html = Fixture::get().tree;
  for (auto _ : state) {
    auto* root = new PlainNode{};
    Parsed html_only;
    html_only.name = "html";
    PlainNode* html_node = plain_build(root, html_only);
    plain_build(html_node, html.children.at(0));
    Parsed body_only;
    body_only.name = "body";
    body_only.attributes = html.children.at(1).attributes;
    PlainNode* body_node = plain_build(html_node, body_only);
    for (int i = 0; i < copies; ++i) {
      for (const Parsed& child : html.children.at(1).children) plain_build(body_node, child);
    }
    plain_destroy(root);
  }
  state.counters["elements"] = static_cast<double>(counts_for(copies).elements);
}
BENCHMARK(BM_BuildTreeBaselineNew)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);

// ------------------------------------------------------------ dispatch

void count_call(dunmere::Event*, void* user_data) { ++*static_cast<std::uint64_t*>(user_data); }

// A click on the innermost of ten nested elements, one listener on each.
void BM_DispatchTenElementPath(benchmark::State& state) {
  dunmere::View* view = dunmere::view_create();
  dunmere::Document* document = dunmere::view_document(view);
  dunmere::Node* parent = dunmere::document_root(document);
  std::uint64_t calls = 0;
  for (int i = 0; i < 10; ++i) {
    dunmere::Node* element = dunmere::create_element(document, "div", 3);
    dunmere::append(parent, element);
    dunmere::on(element, "click", 5, count_call, &calls);
    parent = element;
  }
  dunmere::EventInit init;
  init.type = dunmere::EventType::Click;
  init.target = parent;
  for (auto _ : state) benchmark::DoNotOptimize(dunmere::dispatch(init));
  if (calls != static_cast<std::uint64_t>(state.iterations()) * 10) state.SkipWithError("not every listener ran");
  dunmere::view_destroy(view);
}
BENCHMARK(BM_DispatchTenElementPath);

void BM_DispatchBaselineTenCalls(benchmark::State& state) {
  struct Listener {
    void (*callback)(dunmere::Event*, void*);
    void* user_data;
  };
  std::uint64_t calls = 0;
  Listener listeners[10];
  for (Listener& l : listeners) l = {count_call, &calls};
  dunmere::Event event{};
  for (auto _ : state) {
    // The table is opaque to the optimiser: real indirect calls.
    benchmark::DoNotOptimize(listeners);
    for (const Listener& l : listeners) l.callback(&event, l.user_data);
    benchmark::ClobberMemory();
  }
  if (calls != static_cast<std::uint64_t>(state.iterations()) * 10) state.SkipWithError("not every call ran");
}
BENCHMARK(BM_DispatchBaselineTenCalls);

// ------------------------------------------------------------ interning

// Every tag name, attribute name, class name and id of the fixture, in
// document order, repeats included: what building it interns.
std::vector<std::string> fixture_names() {
  std::vector<std::string> names;
  std::vector<const Parsed*> stack{&Fixture::get().tree};
  while (!stack.empty()) {
    const Parsed* node = stack.back();
    stack.pop_back();
    if (!node->name.empty()) names.push_back(node->name);
    for (const auto& [name, value] : node->attributes) {
      names.push_back(name);
      if (name == "id") names.push_back(value);
      if (name == "class") {
        std::size_t start = 0;
        while (start < value.size()) {
          const std::size_t end = std::min(value.find(' ', start), value.size());
          if (end > start) names.push_back(value.substr(start, end - start));
          start = end + 1;
        }
      }
    }
    for (const Parsed& child : node->children) stack.push_back(&child);
  }
  return names;
}

// Steady state: the names are in the table already, as for every copy of
// the body after the first.
void BM_InternFixtureNames(benchmark::State& state) {
  const std::vector<std::string> names = fixture_names();
  dunmere::dom::AtomTable table;
  if (table.create() != dunmere::EngineStatus::Ok) state.SkipWithError("atom table");
  for (const std::string& name : names) (void)table.intern(name.data(), name.size());
  for (auto _ : state) {
    for (const std::string& name : names) benchmark::DoNotOptimize(table.intern(name.data(), name.size()));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(names.size()));
  state.counters["names"] = static_cast<double>(names.size());
}
BENCHMARK(BM_InternFixtureNames);

void BM_InternBaselineUnorderedSet(benchmark::State& state) {
  const std::vector<std::string> names = fixture_names();
  std::unordered_set<std::string_view> set;
  for (const std::string& name : names) set.insert(name);
  for (auto _ : state) {
    for (const std::string& name : names) benchmark::DoNotOptimize(set.insert(name));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(names.size()));
}
BENCHMARK(BM_InternBaselineUnorderedSet);

// From empty each time: the first copy of a document.
void BM_InternFixtureNamesFresh(benchmark::State& state) {
  const std::vector<std::string> names = fixture_names();
  for (auto _ : state) {
    dunmere::dom::AtomTable table;
    (void)table.create();
    for (const std::string& name : names) benchmark::DoNotOptimize(table.intern(name.data(), name.size()));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(names.size()));
}
BENCHMARK(BM_InternFixtureNamesFresh);

void BM_InternBaselineUnorderedSetFresh(benchmark::State& state) {
  const std::vector<std::string> names = fixture_names();
  for (auto _ : state) {
    std::unordered_set<std::string_view> set;
    for (const std::string& name : names) benchmark::DoNotOptimize(set.insert(name));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(names.size()));
}
BENCHMARK(BM_InternBaselineUnorderedSetFresh);

// ------------------------------------------------------------ updates

struct BuiltWindow {
  dunmere::View* view;
  dunmere::Document* document;
  BuiltWindow() : view(dunmere::view_create()), document(dunmere::view_document(view)) {
    build_copies(document, 1);
  }
  ~BuiltWindow() { dunmere::view_destroy(view); }
  dunmere::Node* by_id(const char* id) const { return dunmere::get_element_by_id(document, id, std::strlen(id)); }
};

// The recording card shown and hidden: add_class then remove_class.
void BM_ClassToggle(benchmark::State& state) {
  BuiltWindow window;
  dunmere::Node* card = window.by_id("card-rec");
  for (auto _ : state) {
    benchmark::DoNotOptimize(dunmere::add_class(card, "on", 2));
    benchmark::DoNotOptimize(dunmere::remove_class(card, "on", 2));
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_ClassToggle);

// The recording time ticking: the span's one text child replaced in place.
void BM_SetTextContent(benchmark::State& state) {
  BuiltWindow window;
  dunmere::Node* time = window.by_id("rectime");
  const char* texts[2] = {"00:00:01", "00:00:02"};
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(dunmere::set_text_content(time, texts[++i & 1], 8));
}
BENCHMARK(BM_SetTextContent);

// ------------------------------------------------------------ stylesheet values

// The main window's stylesheet (fixtures/ui/main_window.css) cut into its
// declaration blocks once: the bodies of the innermost braces, which are a
// rule's body and, inside @media and @keyframes, the inner rules' and
// keyframes' bodies. Comments and strings are skipped so their braces do
// not count. The stylesheet reader will do this cutting itself; here only
// the declaration readers are timed.
std::vector<std::string> declaration_blocks(std::string_view css) {
  struct Open {
    std::size_t start;
    bool has_inner;
  };
  std::vector<std::string> blocks;
  std::vector<Open> open;
  for (std::size_t i = 0; i < css.size(); ++i) {
    const char c = css[i];
    if (c == '/' && i + 1 < css.size() && css[i + 1] == '*') {
      const std::size_t end = css.find("*/", i + 2);
      if (end == std::string_view::npos) break;
      i = end + 1;
    } else if (c == '"' || c == '\'') {
      std::size_t j = i + 1;
      while (j < css.size() && css[j] != c && css[j] != '\n') j += css[j] == '\\' ? 2 : 1;
      i = j;
    } else if (c == '{') {
      if (!open.empty()) open.back().has_inner = true;
      open.push_back({i + 1, false});
    } else if (c == '}' && !open.empty()) {
      const Open block = open.back();
      open.pop_back();
      if (!block.has_inner) blocks.emplace_back(css.substr(block.start, i - block.start));
    }
  }
  return blocks;
}

struct CssFixture {
  std::string css;
  std::vector<std::string> blocks;
  std::size_t block_bytes = 0;

  static const CssFixture& get() {
    static const CssFixture fixture = [] {
      CssFixture f;
      f.css = read_file(ZM_BENCH_UI_CSS_FIXTURE);
      f.blocks = declaration_blocks(f.css);
      for (const std::string& block : f.blocks) f.block_bytes += block.size();
      return f;
    }();
    return fixture;
  }
};

// Every declaration block of the stylesheet read into typed values, the
// arena rewound for each round (as a stylesheet is read once into its own).
void BM_CssReadFixtureBlocks(benchmark::State& state) {
  const CssFixture& fixture = CssFixture::get();
  dunmere::dom::Arena arena;
  const dunmere::dom::ArenaMark start = arena.mark();
  std::size_t declarations = 0;
  for (auto _ : state) {
    arena.rewind(start);
    declarations = 0;
    for (const std::string& text : fixture.blocks) {
      dunmere::css::DeclarationBlock block;
      if (dunmere::css::read_declarations(text, arena, block) != dunmere::css::ParseStatus::Ok) {
        state.SkipWithError("the arena refused");
        return;
      }
      declarations += block.count;
    }
    benchmark::ClobberMemory();
  }
  state.counters["blocks"] = static_cast<double>(fixture.blocks.size());
  state.counters["declarations"] = static_cast<double>(declarations);
  state.counters["arena_B"] = static_cast<double>(arena.total());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fixture.block_bytes));
}
BENCHMARK(BM_CssReadFixtureBlocks)->Unit(benchmark::kMicrosecond);

// The same texts through litehtml's own declaration reader: its style
// class parsing "prop: value; ..." (names, !important, its shorthands, var()
// looked up on an element), one style per block.
void BM_LitehtmlReadFixtureBlocks(benchmark::State& state) {
  const CssFixture& fixture = CssFixture::get();
  NullContainer container;
  litehtml::context context;
  const litehtml::document::ptr document =
      litehtml::document::createFromUTF8("<html><body></body></html>", &container, &context);
  const litehtml::element* element = document->root().get();
  for (auto _ : state) {
    for (const std::string& text : fixture.blocks) {
      litehtml::style style;
      style.add(text.c_str(), "", element);
      benchmark::DoNotOptimize(&style);
    }
    benchmark::ClobberMemory();
  }
  state.counters["blocks"] = static_cast<double>(fixture.blocks.size());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fixture.block_bytes));
}
BENCHMARK(BM_LitehtmlReadFixtureBlocks)->Unit(benchmark::kMicrosecond);

// A style computed the way the cascade will for one element: a parent (the
// window's body) and 20 longhand declarations of a control, no var(). The
// record sizes go with it: the layout part, the paint part, the counted
// lists' heads and the whole fixed record.
constexpr std::string_view kParentDeclarations =
    "margin: 0; padding: 8px; width: 200px; box-sizing: border-box; "
    "font: 12px/1.35 \"Segoe UI\", Tahoma, sans-serif; color: #0f172a; background-color: #ffffff; "
    "user-select: none; cursor: default; overflow: hidden";
constexpr std::string_view kElementDeclarations =
    "display: flex; box-sizing: border-box; width: 50%; height: 28px; padding-left: 8px; "
    "padding-right: 8px; margin-top: 10px; flex-grow: 1; align-items: center; column-gap: 4px; "
    "border-top-left-radius: 4px; border-top-width: 1px; border-top-color: #e2e8f0; "
    "background-color: #ffffff; color: rgba(15, 23, 42, 0.9); font-size: 1.2em; font-weight: 600; "
    "line-height: 1.35; box-shadow: 0 1px 2px rgba(15, 23, 42, 0.08); "
    "transition: border-color 100ms linear, background-color 100ms linear";
constexpr std::uint32_t kElementDeclarationCount = 20;

void BM_CssComputeStyle(benchmark::State& state) {
  namespace css = dunmere::css;
  dunmere::dom::Arena declarations_arena;
  css::DeclarationBlock parent_block;
  css::DeclarationBlock element_block;
  if (css::read_declarations(kParentDeclarations, declarations_arena, parent_block) != css::ParseStatus::Ok ||
      css::read_declarations(kElementDeclarations, declarations_arena, element_block) != css::ParseStatus::Ok) {
    state.SkipWithError("the arena refused");
    return;
  }
  if (element_block.count != kElementDeclarationCount) {
    state.SkipWithError("the element's declarations were not all read");
    return;
  }
  css::StyleEnvironment environment;
  environment.viewport_width = 200.0f;
  environment.viewport_height = 290.0f;
  dunmere::dom::Arena style_arena;
  css::ComputedStyle* parent = nullptr;
  if (css::compute_style(nullptr, parent_block.view(), environment, style_arena, parent) != css::ParseStatus::Ok) {
    state.SkipWithError("the parent's style was not computed");
    return;
  }
  const dunmere::dom::ArenaMark start = style_arena.mark();
  std::size_t taken = 0;
  for (auto _ : state) {
    style_arena.rewind(start);
    css::StyleEnvironment element_environment = environment;
    css::ComputedStyle* style = nullptr;
    if (css::compute_style(parent, element_block.view(), element_environment, style_arena, style) !=
        css::ParseStatus::Ok) {
      state.SkipWithError("the arena refused");
      return;
    }
    benchmark::DoNotOptimize(style);
    taken = style_arena.total() - start.total;
  }
  state.counters["declarations"] = static_cast<double>(element_block.count);
  state.counters["arena_B_per_style"] = static_cast<double>(taken);
  state.counters["layout_B"] = static_cast<double>(sizeof(css::LayoutStyle));
  state.counters["paint_B"] = static_cast<double>(sizeof(css::PaintStyle));
  state.counters["lists_B"] = static_cast<double>(sizeof(css::StyleLists));
  state.counters["record_B"] = static_cast<double>(sizeof(css::ComputedStyle));
}
BENCHMARK(BM_CssComputeStyle);

// ------------------------------------------------------------ the HTML parser

// One parse into the same view per iteration: load_html drops the previous
// tree first, as gumbo's row frees its output, so both pay for the whole
// life of a tree.
void BM_LoadHtml(benchmark::State& state) {
  const std::string html = Fixture::get().html_copies(static_cast<int>(state.range(0)));
  dunmere::View* view = dunmere::view_create();
  if (!view) {
    state.SkipWithError("view_create failed");
    return;
  }
  for (auto _ : state) {
    if (dunmere::load_html(view, html.data(), html.size()) != dunmere::EngineStatus::Ok) {
      state.SkipWithError(dunmere::last_error());
      break;
    }
    benchmark::ClobberMemory();
  }
  // What the parser built, beside what the file holds: the same count shows
  // the time is for the whole document.
  state.counters["parsed_elements"] = static_cast<double>(record_bytes(dunmere::view_document(view)).elements);
  dunmere::view_destroy(view);
  state.counters["copies"] = static_cast<double>(state.range(0));
  state.counters["elements"] = static_cast<double>(counts_for(static_cast<int>(state.range(0))).elements);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(html.size()));
}
BENCHMARK(BM_LoadHtml)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_GumboParse(benchmark::State& state) {
  const std::string html = Fixture::get().html_copies(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size());
    benchmark::DoNotOptimize(output->root);
    gumbo_destroy_output(&kGumboDefaultOptions, output);
  }
  state.counters["copies"] = static_cast<double>(state.range(0));
  state.counters["elements"] = static_cast<double>(counts_for(static_cast<int>(state.range(0))).elements);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(html.size()));
}
BENCHMARK(BM_GumboParse)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

// Runs `measure` (returning an optional value) in a child process and
// returns what it sends back (nothing when it or the child fails): every
// figure starts from a fresh process heap, with nothing an earlier row
// interned or cached.
template <typename Measure>
auto in_child(Measure measure) -> decltype(measure()) {
  using Value = typename decltype(measure())::value_type;
  int fds[2];
  if (pipe(fds) != 0) return std::nullopt;
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return std::nullopt;
  }
  if (pid == 0) {
    close(fds[0]);
    const std::optional<Value> value = measure();
    const bool sent = value && write(fds[1], &*value, sizeof(Value)) == static_cast<ssize_t>(sizeof(Value));
    _exit(sent ? 0 : 1);
  }
  close(fds[1]);
  Value value{};
  const ssize_t got = read(fds[0], &value, sizeof value);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (got != static_cast<ssize_t>(sizeof value) || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return std::nullopt;
  }
  return value;
}

struct ViewHeap {
  std::size_t empty_view = 0;  // view_create alone
  std::size_t parsed = 0;      // the view with the parsed tree
};

// The live heap a parsed document keeps: the view and its tree after
// load_html (the empty view's share reported apart), against gumbo's output
// for the same bytes. The text itself is allocated before the first reading
// in both.
void BM_LoadHtmlHeap(benchmark::State& state) {
  const int copies = static_cast<int>(state.range(0));
  const std::string html = Fixture::get().html_copies(copies);
  ViewHeap heap;
  for (auto _ : state) {
    const std::optional<ViewHeap> measured = in_child([&html]() -> std::optional<ViewHeap> {
      const std::size_t before = live_heap();
      dunmere::View* view = dunmere::view_create();
      if (!view) return std::nullopt;
      ViewHeap out;
      out.empty_view = live_heap() - before;
      if (dunmere::load_html(view, html.data(), html.size()) != dunmere::EngineStatus::Ok) return std::nullopt;
      out.parsed = live_heap() - before;
      return out;
    });
    if (!measured) {
      state.SkipWithError("the child process failed");
      return;
    }
    heap = *measured;
  }
  const double elements = static_cast<double>(counts_for(copies).elements);
  state.counters["elements"] = elements;
  state.counters["heap_B"] = static_cast<double>(heap.parsed);
  state.counters["empty_view_B"] = static_cast<double>(heap.empty_view);
  state.counters["heap_B_per_element"] = static_cast<double>(heap.parsed) / elements;
  state.counters["tree_B_per_element"] = static_cast<double>(heap.parsed - heap.empty_view) / elements;
}
BENCHMARK(BM_LoadHtmlHeap)->Arg(1)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_GumboHeap(benchmark::State& state) {
  const int copies = static_cast<int>(state.range(0));
  const std::string html = Fixture::get().html_copies(copies);
  std::size_t heap = 0;
  for (auto _ : state) {
    const std::optional<std::size_t> measured = in_child([&html]() -> std::optional<std::size_t> {
      const std::size_t before = live_heap();
      GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size());
      if (!output) return std::nullopt;
      benchmark::DoNotOptimize(output->root);
      return live_heap() - before;
    });
    if (!measured) {
      state.SkipWithError("the child process failed");
      return;
    }
    heap = *measured;
  }
  const double elements = static_cast<double>(counts_for(copies).elements);
  state.counters["elements"] = elements;
  state.counters["heap_B"] = static_cast<double>(heap);
  state.counters["heap_B_per_element"] = static_cast<double>(heap) / elements;
}
BENCHMARK(BM_GumboHeap)->Arg(1)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond);

// ------------------------------------------------------------ icons

// The main window's icons: the Lucide files from set-up's folder, the
// project's own two from app/res/icons. Empty when one is missing.
constexpr std::array<const char*, 21> kIconNames = {
    // The capture modes.
    "monitor", "scan", "square-dashed-mouse-pointer", "app-window", "square-mouse-pointer", "globe", "pipette",
    // The output kinds.
    "image", "film", "file-text", "clipboard", "cloud-upload", "printer", "picture-in-picture-2",
    // The rest of the window.
    "chevron-down", "folder-open", "settings", "camera", "x", "rec", "stop"};

struct Icon {
  std::string name;  // the registration name, with ".svg"
  std::string text;
};

const std::vector<Icon>& icons() {
  static const std::vector<Icon> all = [] {
    std::vector<Icon> out;
    for (const char* name : kIconNames) {
      const std::string file = std::string(name) + ".svg";
      std::string text;
      for (const char* dir : {ZM_BENCH_UI_ICON_DIR, ZM_BENCH_UI_APP_ICON_DIR}) {
        std::ifstream in(std::string(dir) + "/" + file, std::ios::binary);
        if (in) {
          text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
          break;
        }
      }
      if (text.empty()) return std::vector<Icon>{};
      out.push_back({file, std::move(text)});
    }
    return out;
  }();
  return all;
}

std::size_t icon_bytes() {
  std::size_t total = 0;
  for (const Icon& icon : icons()) total += icon.text.size();
  return total;
}

// Each iteration registers all 21 again: every registration after the
// first replaces (and frees) the previous picture, as librsvg's row frees
// its handles.
void BM_IconsImageSet(benchmark::State& state) {
  if (icons().empty()) {
    state.SkipWithError("icons missing: run scripts/setup.sh");
    return;
  }
  dunmere::View* view = dunmere::view_create();
  if (!view) {
    state.SkipWithError("view_create failed");
    return;
  }
  dunmere::Document* document = dunmere::view_document(view);
  for (auto _ : state) {
    for (const Icon& icon : icons()) {
      if (dunmere::image_set(document, icon.name.data(), icon.name.size(), icon.text.data(), icon.text.size()) !=
          dunmere::EngineStatus::Ok) {
        state.SkipWithError(dunmere::last_error());
        dunmere::view_destroy(view);
        return;
      }
    }
    benchmark::ClobberMemory();
  }
  dunmere::view_destroy(view);
  state.counters["icons"] = static_cast<double>(icons().size());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(icon_bytes()));
}
BENCHMARK(BM_IconsImageSet)->Unit(benchmark::kMicrosecond);

void BM_IconsLibrsvg(benchmark::State& state) {
  if (icons().empty()) {
    state.SkipWithError("icons missing: run scripts/setup.sh");
    return;
  }
  double width_sum = 0;
  for (auto _ : state) {
    for (const Icon& icon : icons()) {
      GError* error = nullptr;
      RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(icon.text.data()),
                                                     icon.text.size(), &error);
      if (!handle) {
        state.SkipWithError(error ? error->message : "librsvg refused an icon");
        if (error) g_error_free(error);
        return;
      }
      gdouble width = 0, height = 0;
      if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height)) {
        g_object_unref(handle);
        state.SkipWithError("librsvg gave no size");
        return;
      }
      width_sum += width + height;
      g_object_unref(handle);
    }
  }
  benchmark::DoNotOptimize(width_sum);
  state.counters["icons"] = static_cast<double>(icons().size());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(icon_bytes()));
}
BENCHMARK(BM_IconsLibrsvg)->Unit(benchmark::kMicrosecond);

// ------------------------------------------------------------ hostile input

// The inputs the engine must get through in linear time, timed here (the
// tests only check they finish and what they leave). Per byte, each should
// cost about what ordinary markup costs.
struct Hostile {
  const char* name;
  std::string (*make)();
};

std::string repeated(std::string_view piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

const Hostile kHostileHtml[] = {
    // 254 of them nest (the open-element stack's depth), the rest are siblings.
    {"1e6_div_tags", [] { return repeated("<div>", 1000000); }},
    {"1e5_distinct_attributes",
     [] {
       std::string out = "<div";
       for (int i = 0; i < 100000; ++i) out += " a" + std::to_string(i) + "=v";
       return out + ">";
     }},
    {"charref_1MB_digits", [] { return "<p>&#" + std::string(1000000, '1') + ";</p>"; }},
};

const Hostile kHostileSvg[] = {
    {"1e5_nested_g",
     [] { return "<svg>" + repeated("<g>", 100000) + "<path d=\"M0 0L1 1\"/>" + repeated("</g>", 100000) + "</svg>"; }},
    {"1e6_arcs",
     [] { return "<svg><path d=\"M0 0" + repeated(" a1 1 0 0 1 1 1", 1000000) + "\"/></svg>"; }},
    {"10MB_comments_first",
     [] { return repeated("<!-- a comment -->", 10 * 1024 * 1024 / 18) + "<svg><path d=\"M0 0L1 1\"/></svg>"; }},
};

void BM_HostileHtml(benchmark::State& state) {
  const Hostile& input = kHostileHtml[state.range(0)];
  const std::string text = input.make();
  dunmere::View* view = dunmere::view_create();
  if (!view) {
    state.SkipWithError("view_create failed");
    return;
  }
  for (auto _ : state) {
    if (dunmere::load_html(view, text.data(), text.size()) != dunmere::EngineStatus::Ok) {
      state.SkipWithError(dunmere::last_error());
      break;
    }
  }
  dunmere::view_destroy(view);
  state.SetLabel(input.name);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_HostileHtml)->DenseRange(0, std::size(kHostileHtml) - 1)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_HostileSvg(benchmark::State& state) {
  const Hostile& input = kHostileSvg[state.range(0)];
  const std::string text = input.make();
  dunmere::View* view = dunmere::view_create();
  if (!view) {
    state.SkipWithError("view_create failed");
    return;
  }
  dunmere::Document* document = dunmere::view_document(view);
  for (auto _ : state) {
    if (dunmere::image_set(document, "hostile", 7, text.data(), text.size()) != dunmere::EngineStatus::Ok) {
      state.SkipWithError(dunmere::last_error());
      break;
    }
  }
  dunmere::view_destroy(view);
  state.SetLabel(input.name);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_HostileSvg)->DenseRange(0, std::size(kHostileSvg) - 1)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

// ------------------------------------------------------------ styling

// A whole styled document: view_create (which parses the user-agent
// sheet), load_html, load_css of the main window's stylesheet and the
// restyle layout would run first, against litehtml building its document
// from the same HTML with the same author CSS and our user-agent text as
// its master sheet. Then the parts apart, a class toggle restyled, queries,
// the live heap a styled document keeps, and hostile styling inputs.
namespace {

std::string user_agent_text() {
  const std::span<const char> text = dunmere::css::user_agent_sheet_text();
  return std::string(text.data(), text.size());
}

// The main window's size, as litehtml's container reports it: the
// stylesheet's @media (max-width: 180px) must not apply on either side.
constexpr float kWindowWidth = 200.0f;
constexpr float kWindowHeight = 290.0f;

// Pre-order over elements below the document root, generated nodes
// included; `visit(node)` for each element.
template <typename Visit>
void for_each_element(dunmere::Document* document, Visit visit) {
  dunmere::Node* root = dunmere::document_root(document);
  for (dunmere::Node* n = root->first_child; n;) {
    if (n->type == dunmere::dom::NodeType::Element) visit(n);
    if (n->first_child) {
      n = n->first_child;
      continue;
    }
    while (n && !n->next_sibling) {
      n = n->parent;
      if (n == root) n = nullptr;
    }
    if (n) n = n->next_sibling;
  }
}

// How many elements carry a style, and how many distinct style records they
// point at (fewer records than elements is style sharing at work).
struct StyleSharing {
  std::size_t elements = 0;        // not generated
  std::size_t styled = 0;          // of those, with a computed style
  std::size_t records = 0;         // distinct computed_style pointers among them
  std::size_t generated = 0;       // ::before, ::after, ::marker nodes
  std::size_t display_none = 0;    // elements computed display: none
};

StyleSharing style_sharing(dunmere::Document* document) {
  StyleSharing out;
  std::unordered_set<const void*> records;
  for_each_element(document, [&](dunmere::Node* n) {
    if (n->generated != 0) {
      ++out.generated;
      return;
    }
    ++out.elements;
    if (n->computed_style != nullptr) {
      ++out.styled;
      records.insert(n->computed_style);
      const auto* style = static_cast<const dunmere::css::ComputedStyle*>(n->computed_style);
      if (dunmere::css::keyword_of(style->layout.display) == dunmere::css::KeywordId::None) ++out.display_none;
    }
  });
  out.records = records.size();
  return out;
}

// A view holding the fixture's `copies`, styled once.
struct StyledView {
  dunmere::View* view = nullptr;
  dunmere::Document* document = nullptr;
  const char* error = nullptr;

  explicit StyledView(int copies, std::string_view css = CssFixture::get().css) {
    const std::string html = Fixture::get().html_copies(copies);
    view = dunmere::view_create();
    if (!view) {
      error = "view_create failed";
      return;
    }
    document = dunmere::view_document(view);
    dunmere::set_viewport(document, kWindowWidth, kWindowHeight);
    if (dunmere::load_html(view, html.data(), html.size()) != dunmere::EngineStatus::Ok ||
        dunmere::load_css(view, css.data(), css.size()) != dunmere::EngineStatus::Ok) {
      error = dunmere::last_error();
      return;
    }
    dunmere::restyle_document(document);
  }
  StyledView(const StyledView&) = delete;
  StyledView& operator=(const StyledView&) = delete;
  ~StyledView() { dunmere::view_destroy(view); }
  dunmere::Node* by_id(const char* id) const { return dunmere::get_element_by_id(document, id, std::strlen(id)); }
};

// Time per element: equal across 1, 10 and 100 copies is linear.
benchmark::Counter per_element(std::size_t elements) {
  return benchmark::Counter(static_cast<double>(elements),
                            benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void set_style_counters(benchmark::State& state, dunmere::Document* document, int copies) {
  const StyleSharing sharing = style_sharing(document);
  state.counters["time_per_element"] = per_element(sharing.elements);
  state.counters["copies"] = copies;
  state.counters["elements"] = static_cast<double>(sharing.elements);
  state.counters["styled"] = static_cast<double>(sharing.styled);
  state.counters["generated"] = static_cast<double>(sharing.generated);
  state.counters["display_none"] = static_cast<double>(sharing.display_none);
  state.counters["style_records_per_element"] =
      sharing.elements ? static_cast<double>(sharing.records) / static_cast<double>(sharing.elements) : 0.0;
}

// The whole of it, each round from nothing to a styled document and back.
void BM_StyleDocument(benchmark::State& state) {
  const int copies = static_cast<int>(state.range(0));
  const std::string html = Fixture::get().html_copies(copies);
  const std::string& css = CssFixture::get().css;
  for (auto _ : state) {
    dunmere::View* view = dunmere::view_create();
    if (view) dunmere::set_viewport(dunmere::view_document(view), kWindowWidth, kWindowHeight);
    if (!view || dunmere::load_html(view, html.data(), html.size()) != dunmere::EngineStatus::Ok ||
        dunmere::load_css(view, css.data(), css.size()) != dunmere::EngineStatus::Ok) {
      state.SkipWithError(dunmere::last_error());
      dunmere::view_destroy(view);
      return;
    }
    dunmere::restyle_document(dunmere::view_document(view));
    benchmark::ClobberMemory();
    dunmere::view_destroy(view);
  }
  const StyledView view(copies);
  if (view.error) {
    state.SkipWithError(view.error);
    return;
  }
  set_style_counters(state, view.document, copies);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(html.size() + css.size()));
}
BENCHMARK(BM_StyleDocument)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

// litehtml's context with our user-agent text as its master sheet (parsed
// once, as a context is shared by its documents), and the author sheet
// parsed per document as load_css parses it.
struct LitehtmlStyling {
  NullContainer container;
  litehtml::context context;
  LitehtmlStyling() {
    const std::string master = user_agent_text();
    context.load_master_stylesheet(master.c_str());
  }

  litehtml::document::ptr create(const std::string& html, const std::string& css) {
    litehtml::css author;
    author.parse_stylesheet(css.c_str(), "", nullptr, nullptr);
    author.sort_selectors();
    return litehtml::document::createFromUTF8(html.c_str(), &container, &context, &author);
  }
};

void BM_LitehtmlStyleDocument(benchmark::State& state) {
  const int copies = static_cast<int>(state.range(0));
  const std::string html = Fixture::get().html_copies(copies);
  const std::string& css = CssFixture::get().css;
  LitehtmlStyling litehtml;
  for (auto _ : state) {
    litehtml::document::ptr document = litehtml.create(html, css);
    benchmark::DoNotOptimize(document.get());
  }
  // The same sheets applied: as many elements left out of the layout as
  // in ours (display_none).
  const litehtml::document::ptr document = litehtml.create(html, css);
  std::size_t display_none = 0;
  for (const litehtml::element::ptr& element : document->root()->select_all(litehtml::tstring("*"))) {
    if (element->get_display() == litehtml::display_none) ++display_none;
  }
  state.counters["copies"] = copies;
  state.counters["elements"] = static_cast<double>(counts_for(copies).elements);
  state.counters["time_per_element"] = per_element(counts_for(copies).elements);
  state.counters["display_none"] = static_cast<double>(display_none);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(html.size() + css.size()));
}
BENCHMARK(BM_LitehtmlStyleDocument)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

// The parts. view_create includes the user-agent sheet's parse.
void BM_StyleViewCreate(benchmark::State& state) {
  for (auto _ : state) {
    dunmere::View* view = dunmere::view_create();
    if (!view) {
      state.SkipWithError("view_create failed");
      return;
    }
    benchmark::DoNotOptimize(view);
    dunmere::view_destroy(view);
  }
  state.counters["user_agent_B"] = static_cast<double>(dunmere::css::user_agent_sheet_text().size());
}
BENCHMARK(BM_StyleViewCreate)->Unit(benchmark::kMicrosecond);

// load_css alone on the styled fixture: the sheet replaced (and the root
// marked), no restyle run.
void BM_StyleLoadCss(benchmark::State& state) {
  const StyledView view(1);
  if (view.error) {
    state.SkipWithError(view.error);
    return;
  }
  const std::string& css = CssFixture::get().css;
  for (auto _ : state) {
    if (dunmere::load_css(view.view, css.data(), css.size()) != dunmere::EngineStatus::Ok) {
      state.SkipWithError(dunmere::last_error());
      return;
    }
    benchmark::ClobberMemory();
  }
  const dunmere::css::Stylesheet& author = view.document->styles->author;
  state.counters["rules"] = static_cast<double>(author.rule_count);
  state.counters["sheet_arena_B"] = static_cast<double>(author.arena.total());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(css.size()));
}
BENCHMARK(BM_StyleLoadCss)->Unit(benchmark::kMicrosecond);

// The stylesheet reader by itself into a sheet of its own, and the same
// for the user-agent text.
void parse_sheet_rounds(benchmark::State& state, const std::string& text) {
  dunmere::dom::AtomTable atoms;
  if (atoms.create() != dunmere::EngineStatus::Ok) {
    state.SkipWithError("atom table");
    return;
  }
  dunmere::css::Stylesheet sheet;
  sheet.atoms = &atoms;
  for (auto _ : state) {
    if (dunmere::css::parse_stylesheet(sheet, text.data(), text.size()) != dunmere::css::ParseStatus::Ok) {
      state.SkipWithError("the arena refused");
      break;
    }
    benchmark::ClobberMemory();
  }
  state.counters["rules"] = static_cast<double>(sheet.rule_count);
  state.counters["sheet_arena_B"] = static_cast<double>(sheet.arena.total());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
  dunmere::css::sheet_release(sheet);
}

void BM_StyleParseSheet(benchmark::State& state) { parse_sheet_rounds(state, CssFixture::get().css); }
BENCHMARK(BM_StyleParseSheet)->Unit(benchmark::kMicrosecond);

void BM_StyleParseUserAgentSheet(benchmark::State& state) { parse_sheet_rounds(state, user_agent_text()); }
BENCHMARK(BM_StyleParseUserAgentSheet)->Unit(benchmark::kMicrosecond);

// A full restyle of an already styled document: the root marked
// style-dirty, then restyle_document.
void BM_StyleFullRestyle(benchmark::State& state) {
  const int copies = static_cast<int>(state.range(0));
  const StyledView view(copies);
  if (view.error) {
    state.SkipWithError(view.error);
    return;
  }
  for (auto _ : state) {
    dunmere::dom::mark(view.document->root, dunmere::dom::DirtyStyle);
    dunmere::restyle_document(view.document);
    benchmark::ClobberMemory();
  }
  set_style_counters(state, view.document, copies);
  const dunmere::css::StyleState& styles = *view.document->styles;
  state.counters["style_arena_B_per_element"] =
      static_cast<double>(styles.arenas[styles.current].total()) / state.counters["elements"];
}
BENCHMARK(BM_StyleFullRestyle)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

// The recording card shown and hidden, each change restyled: add_class,
// restyle, remove_class, restyle.
void BM_StyleClassToggleRestyle(benchmark::State& state) {
  const StyledView view(1);
  if (view.error) {
    state.SkipWithError(view.error);
    return;
  }
  dunmere::Node* card = view.by_id("card-rec");
  for (auto _ : state) {
    dunmere::add_class(card, "on", 2);
    dunmere::restyle_document(view.document);
    dunmere::remove_class(card, "on", 2);
    dunmere::restyle_document(view.document);
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_StyleClassToggleRestyle);

// Ten selectors of the kinds application code uses, on the fixture.
constexpr std::array<const char*, 10> kQuerySelectors = {
    "#rectime",                     // id
    ".item",                        // class
    "img.chev",                     // type and class
    ".card .tool",                  // descendant
    "#mode-list > li",              // child
    "button[data-kind=\"1\"]",      // attribute value
    "li:nth-child(2n+1)",           // position
    ".card:not(.on)",               // negation
    "section:has(.danger)",         // relational
    ".colors > .color-row.sel .chip",  // a longer chain
};

void BM_QuerySelectorAll(benchmark::State& state) {
  const char* selector = kQuerySelectors[static_cast<std::size_t>(state.range(0))];
  const std::size_t length = std::strlen(selector);
  const StyledView view(1);
  if (view.error) {
    state.SkipWithError(view.error);
    return;
  }
  std::array<dunmere::Node*, 256> out{};
  std::size_t matches = 0;
  for (auto _ : state) {
    matches = dunmere::query_selector_all(view.document, selector, length, out.data(), out.size());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetLabel(selector);
  state.counters["matches"] = static_cast<double>(matches);
}
BENCHMARK(BM_QuerySelectorAll)->DenseRange(0, kQuerySelectors.size() - 1);

// litehtml's select_all on its document of the same fixture and sheet, the
// selector text parsed each call as ours is (a selector it does not
// understand matches nothing: compare `matches`).
void BM_LitehtmlSelectAll(benchmark::State& state) {
  const char* selector = kQuerySelectors[static_cast<std::size_t>(state.range(0))];
  LitehtmlStyling litehtml;
  const litehtml::document::ptr document = litehtml.create(Fixture::get().html, CssFixture::get().css);
  const litehtml::tstring text = selector;
  std::size_t matches = 0;
  for (auto _ : state) {
    litehtml::elements_vector found = document->root()->select_all(text);
    matches = found.size();
    benchmark::DoNotOptimize(found.data());
  }
  state.SetLabel(selector);
  state.counters["matches"] = static_cast<double>(matches);
}
BENCHMARK(BM_LitehtmlSelectAll)->DenseRange(0, kQuerySelectors.size() - 1);

// ------------------------------------------------------------ styled heap

struct StyledHeap {
  std::size_t empty_view = 0;    // view_create alone (the user-agent sheet parsed)
  std::size_t styled = 0;        // after load_html, load_css and the restyle
  std::size_t style_arenas = 0;  // both style arenas' chunks
  std::size_t author_sheet = 0;  // the author sheet's arena
  std::size_t elements = 0;
  std::size_t records = 0;       // distinct style records among the elements
};

// The live heap a styled document keeps (each measured in a child process
// of its own), against litehtml's document built from the same strings with
// the master sheet parsed before the first reading.
void BM_StyledHeap(benchmark::State& state) {
  const int copies = static_cast<int>(state.range(0));
  const std::string html = Fixture::get().html_copies(copies);
  const std::string& css = CssFixture::get().css;
  StyledHeap heap;
  for (auto _ : state) {
    const std::optional<StyledHeap> measured = in_child([&]() -> std::optional<StyledHeap> {
      const std::size_t before = live_heap();
      dunmere::View* view = dunmere::view_create();
      if (!view) return std::nullopt;
      StyledHeap out;
      out.empty_view = live_heap() - before;
      dunmere::Document* document = dunmere::view_document(view);
      dunmere::set_viewport(document, kWindowWidth, kWindowHeight);
      if (dunmere::load_html(view, html.data(), html.size()) != dunmere::EngineStatus::Ok ||
          dunmere::load_css(view, css.data(), css.size()) != dunmere::EngineStatus::Ok) {
        return std::nullopt;
      }
      dunmere::restyle_document(document);
      out.styled = live_heap() - before;
      const dunmere::css::StyleState& styles = *document->styles;
      out.style_arenas = styles.arenas[0].reserved() + styles.arenas[1].reserved();
      out.author_sheet = styles.author.arena.reserved();
      const StyleSharing sharing = style_sharing(document);
      out.elements = sharing.elements;
      out.records = sharing.records;
      return out;
    });
    if (!measured) {
      state.SkipWithError("the child process failed");
      return;
    }
    heap = *measured;
  }
  const double elements = static_cast<double>(counts_for(copies).elements);
  state.counters["elements"] = elements;
  state.counters["heap_B"] = static_cast<double>(heap.styled);
  state.counters["heap_B_per_element"] = static_cast<double>(heap.styled) / elements;
  state.counters["empty_view_B"] = static_cast<double>(heap.empty_view);
  state.counters["style_arenas_B_per_element"] = static_cast<double>(heap.style_arenas) / elements;
  state.counters["author_sheet_B"] = static_cast<double>(heap.author_sheet);
  state.counters["style_records_per_element"] =
      heap.elements ? static_cast<double>(heap.records) / static_cast<double>(heap.elements) : 0.0;
}
BENCHMARK(BM_StyledHeap)->Arg(1)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LitehtmlStyledHeap(benchmark::State& state) {
  const int copies = static_cast<int>(state.range(0));
  const std::string html = Fixture::get().html_copies(copies);
  const std::string& css = CssFixture::get().css;
  std::size_t heap = 0;
  for (auto _ : state) {
    const std::optional<std::size_t> measured = in_child([&]() -> std::optional<std::size_t> {
      auto* litehtml = new LitehtmlStyling();  // kept to the end: the child exits
      const std::size_t before = live_heap();
      litehtml::document::ptr document = litehtml->create(html, css);
      if (!document) return std::nullopt;
      const std::size_t after = live_heap();
      benchmark::DoNotOptimize(document.get());
      return after - before;
    });
    if (!measured) {
      state.SkipWithError("the child process failed");
      return;
    }
    heap = *measured;
  }
  const double elements = static_cast<double>(counts_for(copies).elements);
  state.counters["elements"] = elements;
  state.counters["heap_B"] = static_cast<double>(heap);
  state.counters["heap_B_per_element"] = static_cast<double>(heap) / elements;
}
BENCHMARK(BM_LitehtmlStyledHeap)->Arg(1)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

// ------------------------------------------------------------ hostile styling

// The styling inputs the engine must get through in bounded time, timed
// here (the tests only check they finish and what they leave).
namespace {

struct StyleScene {
  dunmere::View* view = nullptr;
  dunmere::Document* document = nullptr;
  std::string css;    // what a Sheet row loads
  std::string query;  // what a Query row asks
  dunmere::Node* target = nullptr;
  std::size_t bytes = 0;  // the input's size, for the rate
};

// A chain of `depth` elements named `tag` holding `innermost` (which may be
// null), built from the inside out so that no append walks a deep
// ancestor chain; returns the outermost.
dunmere::Node* nested_chain(dunmere::Document* document, const char* tag, std::size_t depth,
                            dunmere::Node* innermost) {
  dunmere::Node* inner = innermost;
  for (std::size_t i = 0; i < depth; ++i) {
    dunmere::Node* element = dunmere::create_element(document, tag, std::strlen(tag));
    if (inner) dunmere::append(element, inner);
    inner = element;
  }
  return inner;
}

// html and body through the interface; returns body.
dunmere::Node* bare_body(dunmere::Document* document) {
  dunmere::Node* html = dunmere::create_element(document, "html", 4);
  dunmere::append(dunmere::document_root(document), html);
  dunmere::Node* body = dunmere::create_element(document, "body", 4);
  dunmere::append(html, body);
  return body;
}

bool load_fixture(StyleScene& scene) {
  dunmere::set_viewport(scene.document, kWindowWidth, kWindowHeight);
  const std::string html = Fixture::get().html_copies(1);
  const std::string& css = CssFixture::get().css;
  return dunmere::load_html(scene.view, html.data(), html.size()) == dunmere::EngineStatus::Ok &&
         dunmere::load_css(scene.view, css.data(), css.size()) == dunmere::EngineStatus::Ok;
}

// What a row does per round.
bool run_sheet(StyleScene& scene) {  // load_css, then the full restyle it asks for
  if (dunmere::load_css(scene.view, scene.css.data(), scene.css.size()) != dunmere::EngineStatus::Ok) return false;
  dunmere::restyle_document(scene.document);
  return true;
}
bool run_restyle(StyleScene& scene) {  // a full restyle of what is loaded
  dunmere::dom::mark(scene.document->root, dunmere::dom::DirtyStyle);
  dunmere::restyle_document(scene.document);
  return true;
}
bool run_query(StyleScene& scene) {  // the counting call; an invalid selector is an answer too
  benchmark::DoNotOptimize(
      dunmere::query_selector_all(scene.document, scene.query.data(), scene.query.size(), nullptr, 0));
  return true;
}
constexpr int kToggles = 100000;
bool run_toggles(StyleScene& scene) {  // the card's class on and off, each change restyled
  for (int i = 0; i < kToggles; ++i) {
    const dunmere::EngineStatus status = (i & 1) ? dunmere::remove_class(scene.target, "on", 2)
                                                 : dunmere::add_class(scene.target, "on", 2);
    if (status != dunmere::EngineStatus::Ok) return false;
    dunmere::restyle_document(scene.document);
  }
  return true;
}

struct HostileStyle {
  const char* name;
  bool (*prepare)(StyleScene&);
  bool (*run)(StyleScene&);
};

std::string nested(std::string_view open, std::string_view middle, std::string_view close, std::size_t depth) {
  return repeated(open, depth) + std::string(middle) + repeated(close, depth);
}

// Each custom property uses the previous one ten times, eight levels deep.
std::string var_fan_out_sheet() {
  std::string css = ":root { --v0: 1px;";
  for (int level = 1; level <= 8; ++level) {
    css += " --v" + std::to_string(level) + ":";
    for (int i = 0; i < 10; ++i) css += " var(--v" + std::to_string(level - 1) + ")";
    css += ";";
  }
  return css + " } div, span { width: var(--v8); margin-left: var(--v8, 2px); }";
}

// The 16-compound selector: .x, fourteen div, span.
std::string sixteen_compounds() { return ".x" + repeated(" div", 14) + " span"; }

// 255 nested div without .x around one span.
bool prepare_deep_divs(StyleScene& scene) {
  dunmere::Node* span = dunmere::create_element(scene.document, "span", 4);
  dunmere::append(bare_body(scene.document), nested_chain(scene.document, "div", 255, span));
  scene.css = sixteen_compounds() + " { color: red }";
  scene.query = sixteen_compounds();
  return true;
}

// 20 000 elements: 100 chains of 200 nested div, none with .x.
bool prepare_has_chains(StyleScene& scene) {
  dunmere::Node* body = bare_body(scene.document);
  for (int i = 0; i < 100; ++i) dunmere::append(body, nested_chain(scene.document, "div", 200, nullptr));
  scene.css = "*:has(.x) { color: red }";
  scene.query = "*:has(.x)";
  return true;
}

// 100 000 nested div around one span, with a small sheet loaded.
bool prepare_deep_document(StyleScene& scene) {
  dunmere::Node* span = dunmere::create_element(scene.document, "span", 4);
  dunmere::append(bare_body(scene.document), nested_chain(scene.document, "div", 100000, span));
  const std::string css = "div { padding-left: 1px } div > div { color: #123456 } body div span { color: red }";
  if (dunmere::load_css(scene.view, css.data(), css.size()) != dunmere::EngineStatus::Ok) return false;
  dunmere::restyle_document(scene.document);
  scene.query = "body div span";
  scene.bytes = 100000;
  return true;
}

const HostileStyle kHostileStyles[] = {
    {"not_1e5_deep_query",
     [](StyleScene& s) {
       s.query = nested(":not(", "div", ")", 100000);
       return load_fixture(s);
     },
     run_query},
    {"supports_1e5_parentheses",
     [](StyleScene& s) {
       s.css = "@supports " + nested("(", "display: block", ")", 100000) + " { div { color: red } } body { margin: 1px }";
       return load_fixture(s);
     },
     run_sheet},
    {"var_fan_out",
     [](StyleScene& s) {
       s.css = var_fan_out_sheet();
       return load_fixture(s);
     },
     run_sheet},
    {"16_compounds_255_divs_restyle", prepare_deep_divs, run_sheet},
    {"16_compounds_255_divs_query", prepare_deep_divs, run_query},
    {"has_x_2e4_elements_restyle", prepare_has_chains, run_sheet},
    {"has_x_2e4_elements_query", prepare_has_chains, run_query},
    {"1e5_deep_document_restyle", prepare_deep_document, run_restyle},
    {"1e5_deep_document_query", prepare_deep_document, run_query},
    {"5e4_li_in_one_ol",
     [](StyleScene& s) {
       const std::string html = "<html><body><ol start=\"3\">" + repeated("<li>x</li>", 50000) + "</ol></body></html>";
       if (dunmere::load_html(s.view, html.data(), html.size()) != dunmere::EngineStatus::Ok) return false;
       dunmere::restyle_document(s.document);
       s.bytes = html.size();
       return true;
     },
     run_restyle},
    {"1MB_of_open_braces",
     [](StyleScene& s) {
       s.css = std::string(1024 * 1024, '{');
       return load_fixture(s);
     },
     run_sheet},
    {"1e5_class_toggles",
     [](StyleScene& s) {
       if (!load_fixture(s)) return false;
       dunmere::restyle_document(s.document);
       s.target = dunmere::get_element_by_id(s.document, "card-rec", 8);
       return s.target != nullptr;
     },
     run_toggles},
};

void BM_HostileStyle(benchmark::State& state) {
  const HostileStyle& input = kHostileStyles[state.range(0)];
  StyleScene scene;
  scene.view = dunmere::view_create();
  if (!scene.view) {
    state.SkipWithError("view_create failed");
    return;
  }
  scene.document = dunmere::view_document(scene.view);
  state.SetLabel(input.name);
  if (!input.prepare(scene)) {
    state.SkipWithError(dunmere::last_error());
    dunmere::view_destroy(scene.view);
    return;
  }
  for (auto _ : state) {
    if (!input.run(scene)) {
      state.SkipWithError(dunmere::last_error());
      break;
    }
  }
  std::size_t elements = 0, generated = 0;
  for_each_element(scene.document, [&](dunmere::Node* n) { ++(n->generated == 0 ? elements : generated); });
  state.counters["elements"] = static_cast<double>(elements);
  state.counters["generated"] = static_cast<double>(generated);
  const std::size_t bytes = scene.bytes ? scene.bytes : std::max(scene.css.size(), scene.query.size());
  if (bytes != 0) state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
  if (input.run == run_toggles) {
    // The swap rule's bound: what both style arenas hold after the toggles,
    // beside what one full pass took.
    const dunmere::css::StyleState& styles = *scene.document->styles;
    state.counters["style_arenas_B"] =
        static_cast<double>(styles.arenas[0].reserved() + styles.arenas[1].reserved());
    state.counters["full_pass_B"] = static_cast<double>(styles.full_pass_bytes);
    state.counters["current_arena_B"] = static_cast<double>(styles.arenas[styles.current].total());
    // The restyle compacts into the other arena once the current one holds
    // more than twice a full pass and more than a full pass and 1 MiB; the
    // restyle that crossed that took at most a full pass more, and the
    // chunks round it up by at most one.
    const double full = static_cast<double>(styles.full_pass_bytes);
    const double chunk = static_cast<double>(styles.arenas[0].chunk_size());
    state.counters["bound_B"] = 2.0 * (std::max(2.0 * full, full + 1024.0 * 1024.0) + full + chunk);
    state.SetItemsProcessed(state.iterations() * kToggles);
  }
  dunmere::view_destroy(scene.view);
}
BENCHMARK(BM_HostileStyle)->DenseRange(0, std::size(kHostileStyles) - 1)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
