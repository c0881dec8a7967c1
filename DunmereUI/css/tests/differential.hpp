#pragma once
// Incremental restyle checked against a restyle from scratch. Two views
// hold the same page and sheet and receive the same changes; after each
// change one is restyled incrementally (what the dirty bits ask for) and
// the other wholly (its root marked style-dirty first). Every node's
// computed values (each longhand as format_computed writes it) and the
// generated nodes present must then agree. Values are compared, not
// records: sharing and arenas may differ.
//
// Used by the differential test (random programs) and by fuzz_css (programs
// read from the input bytes); no test framework here.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "css/cascade.hpp"
#include "css/properties.hpp"
#include "css/style.hpp"
#include "dom/document.hpp"
#include "dom/node.hpp"
#include "dom/tables.hpp"
#include "dunmere/dunmere.hpp"
#include "dunmere/testing.hpp"

namespace dunmere::differential {

enum class ChangeKind : std::uint8_t {
  AddClass,
  RemoveClass,
  SetAttribute,
  RemoveAttribute,
  Insert,
  Move,
  Remove,
  SetText,
  Checked,
  Disabled,
  Focus,
  Hover,
  Viewport,
  Count,
};

// One change; the numbers pick among the current elements and the pools
// below (each taken modulo the pool's size).
struct Change {
  ChangeKind kind = ChangeKind::AddClass;
  std::uint32_t target = 0;  // an element (for Insert/Move: the parent)
  std::uint32_t other = 0;   // Insert/Move: the reference child (past the end: append); Move: the moved element
  std::uint32_t pick = 0;    // class, attribute, tag, text, viewport
  std::uint32_t value = 0;   // attribute value; Insert: class and text
};

// The page both checks run on: lists (markers, start), a form (checked,
// disabled, focus), siblings for the structural pseudo-classes, attributes
// for each operator, and a dir=auto element.
inline constexpr const char* kFixturePage =
    "<div id=app class=root>"
    "<nav class=bar><a href='#top' class='item on'>One</a><a class=item>Two</a><span class=sep></span>"
    "<a class=item data-k=v>Three</a></nav>"
    "<ul class=list><li class=a>1</li><li>2<ul><li class=b>x</li></ul></li><li data-v='a b'>3</li><li></li></ul>"
    "<ol start=3><li>a</li><li class=x>b</li><li>c</li></ol>"
    "<form class=f><input type=checkbox id=c1><label for=c1>L</label><input type=text value=v disabled>"
    "<button>b</button><select><option>o</option></select><textarea>t</textarea></form>"
    "<section lang=en-US><p class=x>p1</p><p>p2 <em>e</em></p><p></p><h2 title='Hello World'>h</h2></section>"
    "<div dir=auto class=a>\xd7\x90 text</div>"
    "</div>";

inline constexpr const char* kClasses[] = {"a", "b", "x", "on", "item", "sep", "hot", "list", "f"};
inline constexpr const char* kAttributes[] = {"data-k", "data-v", "title", "lang", "type", "href", "id", "style",
                                              "start", "data-other", "class", "disabled", "dir"};
inline constexpr const char* kValues[] = {"v", "a b", "", "en-US", "checkbox", "#top", "Hello World", "x",
                                          "color: red", "--fg: blue; padding: var(--gap)", "5", "c1",
                                          "color: var(--nope, green) !important", "rtl", "auto"};
inline constexpr const char* kTags[] = {"div", "p", "span", "li", "em", "a", "input", "ul", "ol", "label", "section"};
inline constexpr const char* kTexts[] = {"", "t", "x y", "\xd7\x90 rtl"};
inline constexpr float kWidths[] = {300, 600, 601, 800, 999, 1000, 1400};

template <typename T, std::size_t N>
constexpr std::uint32_t pool_size(const T (&)[N]) {
  return static_cast<std::uint32_t>(N);
}

inline std::string describe(const Change& change) {
  static constexpr const char* kNames[] = {"add_class",   "remove_class", "set_attribute", "remove_attribute",
                                           "insert",      "move",         "remove",        "set_text",
                                           "set_checked", "set_disabled", "focus",         "hover",
                                           "viewport"};
  return std::string(kNames[static_cast<int>(change.kind)]) + "(" + std::to_string(change.target) + "," +
         std::to_string(change.other) + "," + std::to_string(change.pick) + "," + std::to_string(change.value) + ")";
}

// Every property with a computed field, in id order.
inline const std::vector<css::PropertyId>& longhands() {
  static const std::vector<css::PropertyId> ids = [] {
    std::vector<css::PropertyId> all;
    for (std::size_t i = 0; i < css::property_count; ++i) {
      const auto id = static_cast<css::PropertyId>(i);
      if (id == css::PropertyId::Custom || id == css::PropertyId::PendingShorthand) continue;
      all.push_back(id);
    }
    return all;
  }();
  return ids;
}

// The next node in document order below `head`, generated nodes included.
inline Node* next_in_tree(Node* node, Node* head) {
  if (node->first_child != nullptr) return node->first_child;
  while (node != head) {
    if (node->next_sibling != nullptr) return node->next_sibling;
    node = node->parent;
  }
  return nullptr;
}

// Between the fields of a node's line: a control byte that value texts
// hardly ever hold (lines are compared whole; only the description of a
// difference splits them).
inline constexpr char kFieldSeparator = '\x1f';

// What a node is, then each longhand's computed value, kFieldSeparator
// between. The walk includes generated nodes, so one that is missing or
// extra shows as a difference.
inline std::string node_line(Node* node) {
  char buffer[512];
  std::string line;
  switch (node->generated) {
    case dom::GeneratedBefore: line = "::before"; break;
    case dom::GeneratedAfter: line = "::after"; break;
    case dom::GeneratedMarker: line = "::marker"; break;
    default:
      if (node->type == dom::NodeType::Text) {
        line = "\"" + std::string(node->text != nullptr ? node->text : "", node->text_length) + "\"";
      } else if (node->type == dom::NodeType::Element) {
        line = "<" + std::string(tag_name(node)) + ">";
      } else {
        line = "?";
      }
  }
  if (node->type == dom::NodeType::Text && node->generated != dom::GeneratedNone) {
    line += " \"" + std::string(node->text != nullptr ? node->text : "", node->text_length) + "\"";
  }
  const css::ComputedStyle* style = css::computed_style(node);
  if (style == nullptr) return line + " (no style)";
  for (css::PropertyId id : longhands()) {
    const std::size_t length = css::format_computed(*style, id, buffer, sizeof buffer);
    line += kFieldSeparator;
    if (length <= sizeof buffer) {
      line.append(buffer, length);
    } else {
      std::string long_text(length, '\0');
      css::format_computed(*style, id, long_text.data(), long_text.size());
      line += long_text;
    }
  }
  return line;
}

// The same node with equal records by the style's own comparisons: a fast
// "equal" for the fuzzer. When it says no, the formatted values decide.
inline bool same_quickly(Node* x, Node* y) {
  if (x->type != y->type || x->generated != y->generated) return false;
  if (x->type == dom::NodeType::Text &&
      std::string_view(x->text != nullptr ? x->text : "", x->text_length) !=
          std::string_view(y->text != nullptr ? y->text : "", y->text_length))
    return false;
  if (x->type == dom::NodeType::Element && tag_name(x) != tag_name(y)) return false;
  const css::ComputedStyle* a = css::computed_style(x);
  const css::ComputedStyle* b = css::computed_style(y);
  if (a == nullptr || b == nullptr) return a == b;
  return css::layout_equal(*a, *b) && css::paint_equal(*a, *b) && css::lists_equal(*a, *b);
}

// Where two snapshot lines differ: the node and the first property.
inline std::string first_difference(const std::string& incremental, const std::string& full) {
  std::vector<std::string> a, b;
  auto split = [](const std::string& line, std::vector<std::string>& out) {
    std::size_t at = 0;
    while (true) {
      const std::size_t end = line.find(kFieldSeparator, at);
      out.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
      if (end == std::string::npos) break;
      at = end + 1;
    }
  };
  split(incremental, a);
  split(full, b);
  if (a.size() != b.size() || a[0] != b[0]) return "node " + a[0] + " vs " + b[0];
  for (std::size_t i = 1; i < a.size(); ++i) {
    if (a[i] != b[i]) {
      return a[0] + " " + std::string(css::property_name(longhands()[i - 1])) + ": incremental '" + a[i] +
             "', from scratch '" + b[i] + "'";
    }
  }
  return "";
}

class RestyleCheck {
 public:
  RestyleCheck() = default;
  ~RestyleCheck() {
    if (incremental_ != nullptr) view_destroy(incremental_);
    if (full_ != nullptr) view_destroy(full_);
  }
  RestyleCheck(const RestyleCheck&) = delete;
  RestyleCheck& operator=(const RestyleCheck&) = delete;

  // Both views with the page and the sheet, restyled. False (with `error`)
  // when the engine refused.
  bool load(std::string_view html, std::string_view css, float width = 800, float height = 600) {
    incremental_ = view_create();
    full_ = view_create();
    if (incremental_ == nullptr || full_ == nullptr) return refused("view_create");
    for (View* view : {incremental_, full_}) {
      if (load_html(view, html.data(), html.size()) != EngineStatus::Ok) return refused("load_html");
      if (load_css(view, css.data(), css.size()) != EngineStatus::Ok) return refused("load_css");
      set_viewport(view_document(view), width, height);
    }
    restyle_both();
    collect();
    return true;
  }

  // Applies `change` to both documents, then restyles both.
  void apply(const Change& change) {
    log_ += describe(change) + " ";
    if (!elements_[0].empty()) {
      for (int side = 0; side < 2; ++side) apply_to(side, change);
    }
    restyle_both();
    collect();
  }

  // Applies `change` to both documents but restyles only the incremental
  // one; the other restyles (wholly) at the next restyle_full.
  void apply_incremental_only(const Change& change) {
    log_ += describe(change) + " ";
    if (!elements_[0].empty()) {
      for (int side = 0; side < 2; ++side) apply_to(side, change);
    }
    restyle_document(view_document(incremental_));
    collect();
  }
  void restyle_full() {
    Document* full = view_document(full_);
    dom::mark(full->root, dom::DirtyStyle);
    restyle_document(full);
  }

  // Empty when the two agree; else where they differ and the changes so far.
  // `quick`: records the style's comparisons call equal count as equal
  // without formatting every value (the fuzzer's pace); otherwise every
  // node's formatted values are compared.
  std::string compare(bool quick = false) const {
    Document* a = view_document(incremental_);
    Document* b = view_document(full_);
    Node* x = a->root->first_child;
    Node* y = b->root->first_child;
    for (std::size_t index = 0; x != nullptr && y != nullptr;
         x = next_in_tree(x, a->root), y = next_in_tree(y, b->root), ++index) {
      if (quick && same_quickly(x, y)) continue;
      const std::string incremental = node_line(x);
      const std::string full = node_line(y);
      if (incremental != full) {
        return "node " + std::to_string(index) + ": " + first_difference(incremental, full) + "\nafter: " + log_;
      }
    }
    if (x != nullptr || y != nullptr) {
      return std::string(x != nullptr ? "extra" : "missing") + " nodes in the incremental document\nafter: " + log_;
    }
    return "";
  }

  // The index a Change names `element` of the incremental document by.
  std::uint32_t index_of(const Node* element) const {
    for (std::size_t i = 0; i < elements_[0].size(); ++i)
      if (elements_[0][i] == element) return static_cast<std::uint32_t>(i);
    return 0;
  }

  const std::string& error() const { return error_; }
  View* incremental_view() const { return incremental_; }
  std::size_t element_count() const { return elements_[0].size(); }

 private:
  bool refused(const char* what) {
    error_ = std::string(what) + ": " + last_error();
    return false;
  }

  void restyle_both() {
    restyle_document(view_document(incremental_));
    Document* full = view_document(full_);
    dom::mark(full->root, dom::DirtyStyle);
    restyle_document(full);
  }

  // The elements of each document in document order (generated nodes
  // left out): the same index names the same element on both sides.
  // body_first_ is the index of body, where changes to the tree start.
  void collect() {
    for (int side = 0; side < 2; ++side) {
      Document* document = view_document(side == 0 ? incremental_ : full_);
      std::vector<Node*>& list = elements_[side];
      list.clear();
      for (Node* node = document->root->first_child; node != nullptr; node = next_in_tree(node, document->root)) {
        if (node->type == dom::NodeType::Element && node->generated == dom::GeneratedNone) {
          if (node == document->body) body_index_ = list.size();
          list.push_back(node);
        }
      }
    }
  }

  Node* element(int side, std::uint32_t pick) const {
    const std::vector<Node*>& list = elements_[side];
    return list[pick % list.size()];
  }

  // body or below it.
  Node* body_element(int side, std::uint32_t pick) const {
    const std::vector<Node*>& list = elements_[side];
    if (body_index_ >= list.size()) return nullptr;
    return list[body_index_ + pick % (list.size() - body_index_)];
  }

  static Node* real_child(Node* parent, std::uint32_t index) {
    Node* child = dom::first_real_child(parent);
    for (std::uint32_t i = 0; child != nullptr && i < index; ++i) child = dom::next_real_sibling(child);
    return child;
  }

  static bool inside(Node* node, Node* ancestor) {
    for (Node* up = node; up != nullptr; up = up->parent)
      if (up == ancestor) return true;
    return false;
  }

  void apply_to(int side, const Change& change) {
    View* view = side == 0 ? incremental_ : full_;
    Document* document = view_document(view);
    Node* target = element(side, change.target);
    const char* word = nullptr;
    switch (change.kind) {
      case ChangeKind::AddClass:
        word = kClasses[change.pick % pool_size(kClasses)];
        add_class(target, word, std::strlen(word));
        break;
      case ChangeKind::RemoveClass:
        word = kClasses[change.pick % pool_size(kClasses)];
        remove_class(target, word, std::strlen(word));
        break;
      case ChangeKind::SetAttribute: {
        word = kAttributes[change.pick % pool_size(kAttributes)];
        const char* value = kValues[change.value % pool_size(kValues)];
        set_attribute(target, word, std::strlen(word), value, std::strlen(value));
        break;
      }
      case ChangeKind::RemoveAttribute:
        word = kAttributes[change.pick % pool_size(kAttributes)];
        remove_attribute(target, word, std::strlen(word));
        break;
      case ChangeKind::Insert: {
        Node* parent = body_element(side, change.target);
        if (parent == nullptr) break;
        const char* tag = kTags[change.pick % pool_size(kTags)];
        Node* child = create_element(document, tag, std::strlen(tag));
        if (child == nullptr) break;
        if (change.value % 3 != 0) {
          const char* name = kClasses[change.value % pool_size(kClasses)];
          add_class(child, name, std::strlen(name));
        }
        if (change.value % 2 != 0) {
          const char* text = kTexts[(change.value / 2) % pool_size(kTexts)];
          set_text_content(child, text, std::strlen(text));
        }
        insert(parent, child, real_child(parent, change.other % 8));
        break;
      }
      case ChangeKind::Move: {
        Node* parent = body_element(side, change.target);
        Node* moved = body_element(side, change.other);
        if (parent == nullptr || moved == nullptr || moved == document->body || inside(parent, moved)) break;
        Node* reference = real_child(parent, change.pick % 8);
        if (reference == moved) break;
        insert(parent, moved, reference);
        break;
      }
      case ChangeKind::Remove: {
        Node* node = body_element(side, change.target);
        if (node == nullptr || node == document->body) break;
        remove(node);
        break;
      }
      case ChangeKind::SetText: {
        Node* node = body_element(side, change.target);
        if (node == nullptr || node == document->body) break;
        const char* text = kTexts[change.pick % pool_size(kTexts)];
        set_text_content(node, text, std::strlen(text));
        break;
      }
      case ChangeKind::Checked: set_checked(target, (change.pick & 1) != 0); break;
      case ChangeKind::Disabled: set_disabled(target, (change.pick & 1) != 0); break;
      case ChangeKind::Focus: {
        // As the input layer does: the state bits, the document's focus,
        // then the hook that marks what :focus and :focus-within depend on.
        Node* old_focus = document->focused;
        Node* new_focus = (change.pick & 3) == 0 ? nullptr : target;
        if (old_focus == new_focus) break;
        if (old_focus != nullptr) old_focus->state &= static_cast<std::uint16_t>(~dom::StateFocus);
        if (new_focus != nullptr) new_focus->state |= dom::StateFocus;
        document->focused = new_focus;
        dom::focus_changed(old_focus, new_focus);
        break;
      }
      case ChangeKind::Hover: {
        Node* old_hover = document->hovered;
        Node* new_hover = (change.pick & 3) == 0 ? nullptr : target;
        if (old_hover == new_hover) break;
        if (old_hover != nullptr) {
          old_hover->state &= static_cast<std::uint16_t>(~dom::StateHover);
          dom::mark(old_hover, dom::DirtyStyle);
        }
        if (new_hover != nullptr) {
          new_hover->state |= dom::StateHover;
          dom::mark(new_hover, dom::DirtyStyle);
        }
        document->hovered = new_hover;
        break;
      }
      case ChangeKind::Viewport:
        set_viewport(document, kWidths[change.pick % pool_size(kWidths)], 600 + static_cast<float>(change.value % 3) * 300);
        break;
      case ChangeKind::Count: break;
    }
  }

  View* incremental_ = nullptr;
  View* full_ = nullptr;
  std::vector<Node*> elements_[2];
  std::size_t body_index_ = 0;
  std::string log_;
  std::string error_;
};

}  // namespace dunmere::differential
