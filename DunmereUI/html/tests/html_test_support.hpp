#pragma once
// Parsing into a fresh document and reading the result back as the tree
// dump, for tests that compare whole trees.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "dom/document.hpp"
#include "dunmere/dunmere.hpp"
#include "dunmere/testing.hpp"
#include "html/parser.hpp"

namespace dunmere::html::testing {

// One document per parse; check_tree must pass on whatever was built.
class Parsed {
 public:
  explicit Parsed(std::string_view text) {
    Result<Document*> created = dom::document_create();
    if (!created.ok()) {
      ADD_FAILURE() << "document_create failed";
      return;
    }
    document = created.value();
    status = parse_html(document, text.data(), text.size());
    EXPECT_EQ(check_tree(document), EngineStatus::Ok) << last_error();
  }
  ~Parsed() { dom::document_destroy(document); }
  Parsed(const Parsed&) = delete;
  Parsed& operator=(const Parsed&) = delete;

  std::string dump(Node* start = nullptr) const {
    std::string_view text;
    if (document == nullptr) return "no document";
    if (dump_tree(document, start, 0, &text) != EngineStatus::Ok) return std::string("dump failed: ") + last_error();
    return std::string(text);
  }

  Document* document = nullptr;
  EngineStatus status = EngineStatus::OutOfMemory;
};

struct TreeCase {
  const char* name;
  std::string_view html;
  const char* tree;  // the dump, lines joined
};

inline std::ostream& operator<<(std::ostream& out, const TreeCase& c) { return out << c.name; }

}  // namespace dunmere::html::testing
