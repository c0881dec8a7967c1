// Whole trees built from small documents: implied html/head/body, where text
// and elements go, raw text, skipped constructs, end tags and the stack.
#include <gtest/gtest.h>

#include <string>

#include "html_test_support.hpp"

namespace dunmere::html::testing {
namespace {

// Each parameter is one TreeCase. The case's markup is parsed and its whole dump is compared.
class TreeShape : public ::testing::TestWithParam<TreeCase> {};

// The status is asserted first, so a failed parse reports last_error instead of a confusing tree
// diff.
TEST_P(TreeShape, BuildsTheTree) {
  const TreeCase& c = GetParam();
  Parsed parsed(c.html);
  ASSERT_EQ(parsed.status, EngineStatus::Ok) << last_error();
  EXPECT_EQ(parsed.dump(), c.tree) << "input: " << c.html;
}

// In the dump, each line starts with "| " plus two spaces per depth: html is at depth 0 and "|
// <body>" at depth 1. Elements appear as <name>, attributes as name="value" one level deeper than
// their element, and text in quotes. The lambda names each test after `name`, which must therefore
// be unique and made only of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Documents, TreeShape,
    ::testing::Values(
        TreeCase{"empty_input_has_html_and_body_only", "",
                 "| <html>\n"
                 "|   <body>\n"},
        TreeCase{"bare_text_goes_into_body", "Hello",
                 "| <html>\n"
                 "|   <body>\n"
                 "|     \"Hello\"\n"},
        TreeCase{"title_in_head_with_reference_then_paragraph", "<title>a &amp; b</title><p>x",
                 "| <html>\n"
                 "|   <head>\n"
                 "|     <title>\n"
                 "|       \"a & b\"\n"
                 "|   <body>\n"
                 "|     <p>\n"
                 "|       \"x\"\n"},
        TreeCase{"style_text_is_verbatim", "<style>p > a { } &amp;</style>",
                 "| <html>\n"
                 "|   <head>\n"
                 "|     <style>\n"
                 "|       \"p > a { } &amp;\"\n"
                 "|   <body>\n"},
        TreeCase{"script_without_end_swallows_the_rest", "<script>if (a < b) <p>x</p>",
                 "| <html>\n"
                 "|   <head>\n"
                 "|     <script>\n"
                 "|       \"if (a < b) <p>x</p>\"\n"
                 "|   <body>\n"},
        TreeCase{"raw_text_end_needs_space_or_close_after_the_name",
                 "<script>a</scripts>b</SCRIPT \n x>c",
                 "| <html>\n"
                 "|   <head>\n"
                 "|     <script>\n"
                 "|       \"a</scripts>b\"\n"
                 "|   <body>\n"
                 "|     \"c\"\n"},
        TreeCase{"empty_raw_text_makes_no_text_node", "<div><style></style></div>",
                 "| <html>\n"
                 "|   <body>\n"
                 "|     <div>\n"
                 "|       <style>\n"},
        TreeCase{"textarea_decodes_references_but_not_tags", "<textarea>&lt;b&gt; <i></textarea>",
                 "| <html>\n"
                 "|   <body>\n"
                 "|     <textarea>\n"
                 "|       \"<b> <i>\"\n"},
        TreeCase{"self_closing_raw_text_tag_is_empty", "<script/><p>x",
                 "| <html>\n"
                 "|   <head>\n"
                 "|     <script>\n"
                 "|   <body>\n"
                 "|     <p>\n"
                 "|       \"x\"\n"},
        TreeCase{"end_tag_pops_everything_above_its_element", "<div><span>a</div>b",
                 "| <html>\n"
                 "|   <body>\n"
                 "|     <div>\n"
                 "|       <span>\n"
                 "|         \"a\"\n"
                 "|     \"b\"\n"},
        TreeCase{"unmatched_end_tag_is_ignored_but_flushes", "<p>a</q>b",
                 "| <html>\n"
                 "|   <body>\n"
                 "|     <p>\n"
                 "|       \"a\"\n"
                 "|       \"b\"\n"},
        TreeCase{"void_element_takes_no_children", "<div><input disabled value=x>after</div>",
                 "| <html>\n"
                 "|   <body>\n"
                 "|     <div>\n"
                 "|       <input>\n"
                 "|         disabled=\"\"\n"
                 "|         value=\"x\"\n"
                 "|       \"after\"\n"},
        TreeCase{"names_lower_cased_values_kept", "<DIV CLASS=\"A\">",
                 "| <html>\n"
                 "|   <body>\n"
                 "|     <div>\n"
                 "|       class=\"A\"\n"},
        TreeCase{"stray_less_than_is_text", "1 < 2",
                 "| <html>\n"
                 "|   <body>\n"
                 "|     \"1 < 2\"\n"},
        TreeCase{"less_than_at_the_end_is_text", "a<",
                 "| <html>\n"
                 "|   <body>\n"
                 "|     \"a<\"\n"},
        TreeCase{"whitespace_between_head_and_body_dropped", "<head> </head> \n <body> x </body>",
                 "| <html>\n"
                 "|   <head>\n"
                 "|   <body>\n"
                 "|     \" x \"\n"},
        TreeCase{"whitespace_inside_body_kept", "<body><div></div>\n\t</body>",
                 "| <html>\n"
                 "|   <body>\n"
                 "|     <div>\n"
                 "|     \"\n\t\"\n"},
        TreeCase{"second_body_tag_adds_attributes", "<body id=a>x<body class=\"x\" id=b>y",
                 "| <html>\n"
                 "|   <body>\n"
                 "|     class=\"x\"\n"
                 "|     id=\"b\"\n"
                 "|     \"x\"\n"
                 "|     \"y\"\n"},
        TreeCase{"html_and_head_tags_take_attributes", "<html lang=ko><head data-a=1><meta charset=utf-8></head>",
                 "| <html>\n"
                 "|   lang=\"ko\"\n"
                 "|   <head>\n"
                 "|     data-a=\"1\"\n"
                 "|     <meta>\n"
                 "|       charset=\"utf-8\"\n"
                 "|   <body>\n"},
        TreeCase{"text_after_closing_html_goes_into_body", "<p>a</p></body></html>b<i>c",
                 "| <html>\n"
                 "|   <body>\n"
                 "|     <p>\n"
                 "|       \"a\"\n"
                 "|     \"b\"\n"
                 "|     <i>\n"
                 "|       \"c\"\n"},
        TreeCase{"head_content_after_body_text_stays_in_body", "x<title>t</title>",
                 "| <html>\n"
                 "|   <body>\n"
                 "|     \"x\"\n"
                 "|     <title>\n"
                 "|       \"t\"\n"},
        TreeCase{"late_head_tag_goes_before_body", "x<head><meta></head>",
                 "| <html>\n"
                 "|   <head>\n"
                 "|     <meta>\n"
                 "|   <body>\n"
                 "|     \"x\"\n"},
        TreeCase{"non_head_tag_closes_an_open_head", "<head><link><div>d</div>",
                 "| <html>\n"
                 "|   <head>\n"
                 "|     <link>\n"
                 "|   <body>\n"
                 "|     <div>\n"
                 "|       \"d\"\n"},
        TreeCase{"text_in_open_head_moves_to_body", "<head>t<meta>",
                 "| <html>\n"
                 "|   <head>\n"
                 "|   <body>\n"
                 "|     \"t\"\n"
                 "|     <meta>\n"},
        TreeCase{"comments_doctypes_and_instructions_skipped",
                 "<!DOCTYPE html><?xml x?>a<!-- <p> -- -->b<!---->c<!x>d",
                 "| <html>\n"
                 "|   <body>\n"
                 "|     \"abcd\"\n"},
        TreeCase{"comment_close_searched_after_the_opening", "a<!-->b-->c",
                 "| <html>\n"
                 "|   <body>\n"
                 "|     \"ac\"\n"},
        TreeCase{"unterminated_comment_runs_to_the_end", "a<!-- <p>b",
                 "| <html>\n"
                 "|   <body>\n"
                 "|     \"a\"\n"},
        TreeCase{"unterminated_doctype_runs_to_the_end", "a<!DOCTYPE",
                 "| <html>\n"
                 "|   <body>\n"
                 "|     \"a\"\n"},
        TreeCase{"bogus_end_tags_dropped", "a</ x>b</>c</",
                 "| <html>\n"
                 "|   <body>\n"
                 "|     \"abc\"\n"},
        TreeCase{"self_closing_div_is_empty", "<div/>x",
                 "| <html>\n"
                 "|   <body>\n"
                 "|     <div>\n"
                 "|     \"x\"\n"},
        TreeCase{"no_implied_end_tags", "<p>a<p>b<div>c",
                 "| <html>\n"
                 "|   <body>\n"
                 "|     <p>\n"
                 "|       \"a\"\n"
                 "|       <p>\n"
                 "|         \"b\"\n"
                 "|         <div>\n"
                 "|           \"c\"\n"},
        TreeCase{"unknown_and_long_names_are_plain_elements",
                 "<x-widget a:b=1><abcdefghijklmnopqrstuvwxyzabcdefg>t</abcdefghijklmnopqrstuvwxyzabcdefg>u",
                 "| <html>\n"
                 "|   <body>\n"
                 "|     <x-widget>\n"
                 "|       a:b=\"1\"\n"
                 "|       <abcdefghijklmnopqrstuvwxyzabcdefg>\n"
                 "|         \"t\"\n"
                 "|       \"u\"\n"},
        TreeCase{"end_tag_matches_any_case", "<Span>a</SPAN>b",
                 "| <html>\n"
                 "|   <body>\n"
                 "|     <span>\n"
                 "|       \"a\"\n"
                 "|     \"b\"\n"},
        TreeCase{"head_content_inside_body_stays_where_it_is", "<div><style>s</style><title>t</title></div>",
                 "| <html>\n"
                 "|   <body>\n"
                 "|     <div>\n"
                 "|       <style>\n"
                 "|         \"s\"\n"
                 "|       <title>\n"
                 "|         \"t\"\n"},
        TreeCase{"end_of_head_then_head_content_goes_to_head", "<p>x</p></body><meta>",
                 "| <html>\n"
                 "|   <head>\n"
                 "|     <meta>\n"
                 "|   <body>\n"
                 "|     <p>\n"
                 "|       \"x\"\n"}),
    [](const ::testing::TestParamInfo<TreeCase>& info) { return std::string(info.param.name); });

// Bytes that are not valid UTF-8, and NUL bytes, are not the parser's
// business: they reach text and values unchanged.
TEST(TreeBytes, InvalidUtf8AndNulKeptByteForByte) {
  // The explicit length of 29 keeps the embedded NUL bytes. It adds up as 7 bytes of leading text,
  // 10 for `<p title="`, 4 of value, 2 for `">`, 2 of text and 4 for `</p>`.
  const std::string text("a\xff\xfe\0b\xc3(<p title=\"\xe2\x82\0x\">\x80\0</p>", 29);
  Parsed parsed(text);
  ASSERT_EQ(parsed.status, EngineStatus::Ok);
  Node* body = parsed.document->body;
  ASSERT_NE(body, nullptr);
  Node* first = first_child(body);
  ASSERT_NE(first, nullptr);
  // A string_view with an explicit length, since the expected 7 bytes contain a NUL.
  EXPECT_EQ(text_content(first), std::string_view("a\xff\xfe\0b\xc3(", 7));
  Node* p = next_sibling(first);
  ASSERT_NE(p, nullptr);
  // The value's 4 bytes come back unchanged, its NUL included.
  EXPECT_EQ(get_attribute(p, "title", 5), std::optional<std::string_view>(std::string_view("\xe2\x82\0x", 4)));
  EXPECT_EQ(text_content(p), std::string_view("\x80\0", 2));
}

// With html and body on the stack, 254 nested elements fill it; later
// start tags are appended to the 254th without being pushed.
TEST(TreeStack, ThreeHundredNestedDivsNestTo254ThenBecomeSiblings) {
  // 300 start tags followed by one text byte.
  std::string text;
  for (int i = 0; i < 300; ++i) text += "<div>";
  text += "x";
  Parsed parsed(text);
  ASSERT_EQ(parsed.status, EngineStatus::Ok);
  Node* deepest = parsed.document->body;
  int nested = 0;
  // Descends through element first children: 254 pushed divs, then the first unpushed div, which
  // has only elements or nothing below it. The text node stops the walk otherwise.
  while (Node* child = first_child(deepest)) {
    if (child->type != dom::NodeType::Element) break;
    deepest = child;
    ++nested;
  }
  EXPECT_EQ(nested, 255);  // 254 on the stack, plus the first unpushed one below the last of them
  // The parent of the first unpushed div is the 254th, which is the top of the stack.
  Node* last_pushed = parent(deepest);
  int children = 0;
  int texts = 0;
  // Every child of the last pushed div must be a leaf: the 46 unpushed divs and the text "x".
  for (Node* child = first_child(last_pushed); child != nullptr; child = next_sibling(child)) {
    if (child->type == dom::NodeType::Element) ++children;
    else ++texts;
    EXPECT_EQ(first_child(child) == nullptr, true);
  }
  // 300 - 254 = 46 unpushed divs.
  EXPECT_EQ(children, 300 - 254);
  EXPECT_EQ(texts, 1);  // the text follows its would-be parents as a sibling
}

TEST(TreeStack, EndTagsStillCloseWhatWasPushedAfterTheStackFilled) {
  std::string text;
  // Only 254 of the 260 divs are ever on the stack. The first 254 end tags pop them one at a time,
  // and the remaining 6 match nothing.
  for (int i = 0; i < 260; ++i) text += "<div>";
  for (int i = 0; i < 260; ++i) text += "</div>";
  text += "<p>";
  Parsed parsed(text);
  ASSERT_EQ(parsed.status, EngineStatus::Ok);
  // Once the stack is back to body, the new p must land directly in body after the outer div, not
  // inside some leftover div.
  Node* last = parsed.document->body->last_child;
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(tag_name(last), "p");
}

}  // namespace
}  // namespace dunmere::html::testing
