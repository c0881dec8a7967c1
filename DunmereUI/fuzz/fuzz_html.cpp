// Arbitrary bytes as an HTML page: loaded into a windowless view, the tree
// must pass check_tree, have html with a body child, and dump; loading the
// same bytes again over it must give the same dump (the old tree is cleared
// completely and the parse depends on nothing else). A broken fact ends the
// process with a message on stderr.
//
// Built by the fuzz preset as a libFuzzer executable; the native builds link
// the same entry into a test that replays corpus/fuzz_html.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "dunmere/dunmere.hpp"
#include "dunmere/testing.hpp"

namespace {

using dunmere::Document;
using dunmere::EngineStatus;
using dunmere::Node;
using dunmere::View;

[[noreturn]] void broken(const char* fact) {
  std::fprintf(stderr, "fuzz_html: %s (%s)\n", fact, dunmere::last_error());
  std::abort();
}

std::string load_and_dump(View* view, const char* text, std::size_t length) {
  if (dunmere::load_html(view, text, length) != EngineStatus::Ok) broken("load_html failed");
  Document* document = dunmere::view_document(view);
  if (dunmere::check_tree(document) != EngineStatus::Ok) broken("check_tree failed");
  Node* html = dunmere::root(document);
  if (html == nullptr || dunmere::tag_name(html) != "html") broken("no html element");
  bool has_body = false;
  for (Node* child = dunmere::first_child(html); child != nullptr; child = dunmere::next_sibling(child))
    has_body = has_body || dunmere::tag_name(child) == "body";
  if (!has_body) broken("html has no body child");
  std::string_view dump;
  if (dunmere::dump_tree(document, nullptr, 0, &dump) != EngineStatus::Ok) broken("dump_tree failed");
  return std::string(dump);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  View* view = dunmere::view_create();
  if (view == nullptr) broken("view_create failed");
  const char* text = size == 0 ? nullptr : reinterpret_cast<const char*>(data);
  const std::string first = load_and_dump(view, text, size);
  const std::string second = load_and_dump(view, text, size);
  if (first != second) broken("a second load of the same bytes differs");
  dunmere::view_destroy(view);
  return 0;
}
