// The styled dump and the query listing of dunmere_dump (see
// style_dump.hpp).
#include "style_dump.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "css/cascade.hpp"
#include "css/style.hpp"
#include "dom/document.hpp"
#include "dunmere/dunmere.hpp"
#include "dunmere/testing.hpp"

namespace dunmere::tools {
namespace {

// Tries a 64-byte buffer first. format_computed returns the full length it needs, so a
// 90-character value sets the buffer to 90 and formats again; the final resize also trims the
// unused tail of a short value.
std::string computed_text(const css::ComputedStyle& style, css::PropertyId property) {
  std::string text(64, '\0');
  const std::size_t length = css::format_computed(style, property, text.data(), text.size());
  if (length > text.size()) {
    text.assign(length, '\0');
    css::format_computed(style, property, text.data(), text.size());
  }
  text.resize(length);
  return text;
}

// The context that dump_styles hands through dump_tree to annotate_style. It holds only a pointer,
// so the property list must outlive the dump.
struct StyleLines {
  const PropertyList* properties;
};

// dump_tree calls this once per node. Text nodes get no lines, and an empty list adds nothing, so
// without --style the output is the plain tree. A node with no computed style gets one "(none)"
// line. The loop stops as soon as add_line returns false.
void annotate_style(void* context, Node* node, DumpAddLine add_line, void* sink) {
  if (node->type == dom::NodeType::Text) return;
  const PropertyList& properties = *static_cast<StyleLines*>(context)->properties;
  if (properties.ids.empty()) return;
  const css::ComputedStyle* style = css::computed_style(node);
  if (style == nullptr) {
    add_line(sink, "~style (none)");
    return;
  }
  for (std::size_t i = 0; i < properties.ids.size(); ++i) {
    const std::string line = "~style " + properties.names[i] + ": " + computed_text(*style, properties.ids[i]);
    if (!add_line(sink, line)) return;
  }
}

// An absent attribute and an empty one both come back as an empty string, so element_label treats
// them alike.
std::string attribute(Node* element, std::string_view name) {
  const std::optional<std::string_view> value = get_attribute(element, name.data(), name.size());
  return value ? std::string(*value) : std::string();
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

}  // namespace

// The list is reset first, so a refusal leaves no partial entries. The loop runs while start <=
// size, so empty items are looked up too: "color," yields a second, empty name that fails, and an
// empty text fails as "". Unknown names and custom properties are refused.
bool parse_property_list(std::string_view text, PropertyList& list, std::string& bad) {
  list = PropertyList{};
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(',', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string name(text.substr(start, end - start));
    const css::PropertyId id = css::property_lookup(name.data(), name.size());
    if (id == css::PropertyId::Unknown || id == css::PropertyId::Custom) {
      bad = name;
      return false;
    }
    list.ids.push_back(id);
    list.names.push_back(name);
    start = end + 1;
  }
  return true;
}

// DumpGenerated is passed only when `generated` is set. `out` is appended to only on success, so a
// failed dump leaves it as it was.
bool dump_styles(Document* document, const PropertyList& properties, bool generated, std::string& out, Node* start) {
  StyleLines lines{&properties};
  std::string_view text;
  if (dump_tree(document, start, generated ? DumpGenerated : 0u, annotate_style, &lines, &text) != EngineStatus::Ok)
    return false;
  out.append(text);
  return true;
}

// Classes split on runs of HTML whitespace, so class=" a  b" gives ".a.b" with no empty parts.
std::string element_label(Node* element) {
  std::string label(tag_name(element));
  const std::string id = attribute(element, "id");
  if (!id.empty()) label += "#" + id;
  const std::string classes = attribute(element, "class");
  std::size_t i = 0;
  while (i < classes.size()) {
    while (i < classes.size() && is_space(classes[i])) ++i;
    const std::size_t start = i;
    while (i < classes.size() && !is_space(classes[i])) ++i;
    if (i > start) label += "." + classes.substr(start, i - start);
  }
  return label;
}

// Queries twice: first with no buffer to learn the count, then into a vector of that size. The
// second call reports its own count, so `found` is cut to the smaller of the two. With no matches
// the second call is skipped and nothing is appended.
bool query_lines(Document* document, std::string_view selector, std::string& out) {
  std::size_t count = 0;
  if (query_selector_all_checked(document, selector.data(), selector.size(), nullptr, 0, &count) != EngineStatus::Ok)
    return false;
  std::vector<Node*> found(count);
  if (count != 0 && query_selector_all_checked(document, selector.data(), selector.size(), found.data(), count,
                                               &count) != EngineStatus::Ok)
    return false;
  found.resize(count < found.size() ? count : found.size());
  for (Node* element : found) out += element_label(element) + "\n";
  return true;
}

// HTML loads before CSS, and the viewport is set before restyle so that media rules see it. An
// invalid query writes "error: ..." into `out`, not `error`, so the tool prints it on standard
// output. Load and dump failures set `error` for the caller to refuse.
int run_styled(const StyledRequest& request, std::string& out, std::string& error) {
  constexpr int kRefused = 2;
  View* view = view_create();
  if (view == nullptr) {
    error = last_error();
    return kRefused;
  }
  int status = 0;
  Document* document = view_document(view);
  if (load_html(view, request.html.data(), request.html.size()) != EngineStatus::Ok ||
      load_css(view, request.css.data(), request.css.size()) != EngineStatus::Ok) {
    error = last_error();
    status = kRefused;
  } else {
    set_viewport(document, request.viewport_width, request.viewport_height);
    restyle_document(document);
    if (request.has_query) {
      if (!query_lines(document, request.query, out)) {
        out += std::string("error: ") + last_error() + "\n";
        status = kRefused;
      }
    } else if (!dump_styles(document, request.properties, request.generated, out)) {
      error = last_error();
      status = kRefused;
    }
  }
  // Reached on every path once the view exists, so the view is freed on failures too.
  view_destroy(view);
  return status;
}

}  // namespace dunmere::tools
