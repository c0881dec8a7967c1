#pragma once
// What the dump tool says about a styled document: the tree with the
// computed values of chosen properties under each element, and the
// elements a selector finds. Shared by the tool and its in-process tests.
#include <string>
#include <string_view>
#include <vector>

#include "css/properties.hpp"
#include "dunmere/types.hpp"

namespace dunmere::tools {

// The properties a "~style" line shows, in the order asked for.
struct PropertyList {
  std::vector<css::PropertyId> ids;
  std::vector<std::string> names;
};

// "p1,p2,...": each a longhand's name (as a stylesheet spells it). False
// with `bad` naming the first item that is not one.
bool parse_property_list(std::string_view text, PropertyList& list, std::string& bad);

// The tree dump of `document` as it stands (no restyle here), with one
// "~style NAME: VALUE" line per listed property under each element (and
// each generated node when `generated`), after its attributes. A node
// without a computed style gets one "~style (none)" line. `start` as for
// dump_tree: that node and what is below it, or all when null. False when
// the dump failed (the engine's last error says why).
bool dump_styles(Document* document, const PropertyList& properties, bool generated, std::string& out,
                 Node* start = nullptr);

// "div#main.a.b": the tag, "#id" when there is an id, ".class" per class
// in attribute order.
std::string element_label(Node* element);

// One element_label line per element matching `selector`, in document
// order. False for an invalid selector (`out` then holds nothing and the
// engine's last error the message).
bool query_lines(Document* document, std::string_view selector, std::string& out);

// Loads `html` and `css` into a fresh windowless view at the given
// viewport and restyles it, then appends the tree with `properties` (or,
// when `query` is given, the query's lines) to `out`. The exit status of
// the tool: 0, or 2 with `error` set (an engine refusal or an invalid
// selector, "error: " and the last error for the latter).
struct StyledRequest {
  std::string html;
  std::string css;
  PropertyList properties;
  bool generated = false;
  float viewport_width = 800.0f;
  float viewport_height = 600.0f;
  bool has_query = false;
  std::string query;
};
int run_styled(const StyledRequest& request, std::string& out, std::string& error);

}  // namespace dunmere::tools
