// Running out of memory while parsing: every single allocation of a real
// page is made to fail in turn. Each time the status is 5 with the parser's
// message and whatever was built is a consistent tree.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "dom/alloc.hpp"
#include "html_test_support.hpp"

namespace dunmere::html::testing {
namespace {

std::string read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Besides the real page, a fixture with every allocating construct: text
// buffers growing past 256 bytes, decoded values, escapable raw text, many
// attribute names, ids, classes and long names.
std::string constructs_fixture() {
  std::string text = "<!DOCTYPE html><html lang=ko><head><title>a &amp; b</title><style>p{}</style></head>";
  text += "<body class=\"x y\"><div id=d class='a b c' data-x=\"&lt;&#x41;\">" + std::string(600, 't') + "</div>";
  text += "<textarea>&quot;" + std::string(300, 'v') + "</textarea><input type=checkbox checked disabled>";
  for (int i = 0; i < 40; ++i) text += "<span n" + std::to_string(i) + "=1>" + std::to_string(i) + "</span>";
  text += "<" + std::string(80, 'z') + ">w</" + std::string(80, 'z') + "><body id=b2>tail";
  return text;
}

// Returns the number of the first allocation the parse did not reach.
std::uint64_t sweep(const std::string& text) {
  bool succeeded = false;
  std::uint64_t n = 1;
  for (; n < 100000 && !succeeded; ++n) {
    Result<Document*> created = dom::document_create();
    if (!created.ok()) {
      ADD_FAILURE() << "document_create failed";
      return n;
    }
    Document* document = created.value();
    EngineStatus status;
    {
      dom::ScopedAllocationFailure failure(n);
      status = parse_html(document, text.data(), text.size());
      succeeded = dom::allocation_failure_pending();
    }
    if (succeeded) {
      EXPECT_EQ(status, EngineStatus::Ok) << "allocation " << n;
    } else {
      EXPECT_EQ(status, EngineStatus::OutOfMemory) << "allocation " << n;
      EXPECT_STREQ(last_error(), "html: out of memory") << "allocation " << n;
    }
    EXPECT_EQ(check_tree(document), EngineStatus::Ok) << "allocation " << n << ": " << last_error();
    dom::document_destroy(document);
    if (::testing::Test::HasFailure()) return n;
  }
  EXPECT_TRUE(succeeded);
  return n - 1;
}

TEST(OutOfMemory, EveryAllocationOfTheMainWindowPageFails) {
  const std::string page = read_file(DUNMERE_MAIN_WINDOW_HTML);
  ASSERT_GT(page.size(), 1000u);
  // Nodes, attribute values, class lists and buffers: well over a hundred requests.
  EXPECT_GT(sweep(page), 100u);
}

TEST(OutOfMemory, EveryAllocationOfEachConstructFails) { EXPECT_GT(sweep(constructs_fixture()), 100u); }

// What was built before the failure stays: the tree is partial, not empty.
TEST(OutOfMemory, PartialTreeStays) {
  const std::string page = read_file(DUNMERE_MAIN_WINDOW_HTML);
  Parsed full(page);
  ASSERT_EQ(full.status, EngineStatus::Ok);
  const std::uint32_t full_count = node_count(full.document);

  Result<Document*> created = dom::document_create();
  ASSERT_TRUE(created.ok());
  Document* document = created.value();
  EngineStatus status;
  {
    // Late enough to be past the head.
    dom::ScopedAllocationFailure failure(60);
    status = parse_html(document, page.data(), page.size());
  }
  EXPECT_EQ(status, EngineStatus::OutOfMemory);
  EXPECT_GT(node_count(document), 5u);
  EXPECT_LT(node_count(document), full_count);
  EXPECT_EQ(check_tree(document), EngineStatus::Ok) << last_error();
  dom::document_destroy(document);
}

}  // namespace
}  // namespace dunmere::html::testing
