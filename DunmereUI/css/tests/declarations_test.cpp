/*
 * Tests the CSS declaration reader by feeding it text and comparing a canonical rendering of the
 * resulting DeclarationBlock against expected strings. The cases cover splitting into
 * declarations, name rules, !important, var() values kept unparsed, custom properties, longhand
 * validation, shorthand expansion, expand_shorthand, supports_declaration and read_keyframes, plus
 * very large input and failed allocations. The helpers line and lines turn each Declaration into
 * "name: value" text, so one string comparison checks property, value and importance together.
 * read copies the input into an exact-size buffer and passes note_invalid as the hook, with
 * Read.invalid as its context, so rejected names come back joined. In each test the arena is
 * declared before the block and outlives every inspection of it.
 */
#include "css/declarations.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "css/format.hpp"
#include "dom/alloc.hpp"

namespace dunmere::css {
namespace {

// One line per declaration: `name: value`, plus " !important"; the lines
// of a block joined with "; ". Custom properties and pending shorthands
// show the name they carry, longhands their property's name.
std::string line(const Declaration& declaration) {
  std::string text;
  if (declaration.property == PropertyId::Custom || declaration.property == PropertyId::PendingShorthand) {
    text = std::string(declaration.name.view());
  } else {
    text = std::string(property_name(declaration.property));
  }
  text += ": ";
  // format_value writes into this fixed 4096-byte buffer; the copy below takes the smaller of the
  // returned length and the buffer size, so a longer value never reads past the array and shows up
  // cut short.
  char value[4096];
  const std::size_t length = format_value(declaration.property, declaration.value, value, sizeof value);
  text += std::string(value, length < sizeof value ? length : sizeof value);
  // Importance is shown as one fixed suffix after the formatted value, whatever its spelling or
  // spacing in the source; for example "red!IMPORTANT" renders as "#ff0000ff !important".
  if (declaration.important) text += " !important";
  return text;
}

// Joins every declaration of the block in stored order; an empty block gives "", which is what the
// cases expecting an empty rendering compare against.
std::string lines(const DeclarationBlock& block) {
  std::string text;
  for (const Declaration& declaration : block.view()) {
    if (!text.empty()) text += "; ";
    text += line(declaration);
  }
  return text;
}

// Everything one read reports, copied into std::string and integer fields, so it stays valid after
// the arena and block it came from are gone.
struct Read {
  ParseStatus status = ParseStatus::Ok;
  std::string lines;
  // Names given to the hook, joined with ", ".
  std::string invalid;
  // Taken from block.count rather than from the rendering, so the large-input tests can check how
  // many declarations were stored without formatting megabyte values.
  std::uint32_t count = 0;
};

// Hook handed to read_declarations together with &Read::invalid as its context; each call appends
// one name, separated by ", ", so the expected strings list rejected declarations in the order the
// reader reports them, for example "width, colour, margin".
void note_invalid(void* context, std::string_view name) {
  auto& invalid = *static_cast<std::string*>(context);
  if (!invalid.empty()) invalid += ", ";
  invalid += std::string(name);
}

// The text lives in a block of exactly its length, so the address
// sanitizer catches a read past it.
Read read(const std::string& text, dom::Arena& arena, DeclarationBlock& block) {
  // A std::string buffer carries a terminating null after its last byte, so a read one past the
  // end would go unnoticed; the vector holds the bytes with nothing after them. For empty text its
  // data() may be a null pointer with size zero, which the "" cases pass on.
  const std::vector<char> bytes(text.begin(), text.end());
  Read result;
  // The block is taken by reference and may already hold declarations from an earlier read, so
  // lines and count below describe the whole block, not only what this call added.
  result.status = read_declarations(bytes.data(), bytes.size(), arena, block, note_invalid, &result.invalid);
  result.lines = lines(block);
  result.count = block.count;
  return result;
}

// Uses a fresh arena and block that are destroyed on return; this is safe for the caller only
// because Read keeps copies and no pointers into the arena.
Read read(const std::string& text) {
  dom::Arena arena;
  DeclarationBlock block;
  return read(text, arena, block);
}

// One table row: input text, expected rendering and expected hook names. invalid defaults to "",
// so a row with two fields also asserts that nothing was reported.
struct Case {
  const char* input;
  const char* lines;
  const char* invalid = "";
};

// Every case must come back Ok even when declarations are dropped: a rejected declaration shows up
// only as a missing line and a reported name, never as a failed read. Each assertion streams the
// input so a failure names its case.
void expect_reads(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const Read result = read(c.input);
    EXPECT_EQ(result.status, ParseStatus::Ok) << c.input;
    EXPECT_EQ(result.lines, c.lines) << c.input;
    EXPECT_EQ(result.invalid, c.invalid) << c.input;
  }
}

// ------------------------------------------------------------ splitting

// Custom properties keep their text as written, so they show exactly
// where a declaration was cut.
TEST(DeclarationSplitting, SemicolonsInsideStringsParenthesesAndCommentsDoNotSplit) {
  // A ';' inside a quoted string, including after an escaped quote or inside the other quote kind,
  // inside parentheses at any depth, or inside a comment does not end a declaration. A stray ')'
  // opens nothing, so the ';' after it still splits. In the line feed case the string ends at the
  // newline, the ';' splits, and trimming drops the newline, leaving "--a: 'x".
  expect_reads({
      {"--a: 1; --b: 2", "--a: 1; --b: 2"},
      {"--a: \"x;y\"; --b: 2", "--a: \"x;y\"; --b: 2"},
      {"--a: 'x;y'; --b: 2", "--a: 'x;y'; --b: 2"},
      {"--a: 'it\\'s;'; --b: 2", "--a: 'it\\'s;'; --b: 2"},
      {"--a: \"say \\\";\"; --b: 2", "--a: \"say \\\";\"; --b: 2"},
      {"--a: 'x\"y;'; --b: 2", "--a: 'x\"y;'; --b: 2"},
      {"--a: f(x;y); --b: 2", "--a: f(x;y); --b: 2"},
      {"--a: f(g(;)h;); --b: 2", "--a: f(g(;)h;); --b: 2"},
      {"--a: 1 /* ; */; --b: 2", "--a: 1 /* ; */; --b: 2"},
      {"--a: f(')'; x); --b: 2", "--a: f(')'; x); --b: 2"},
      {"--a: ); --b: 2", "--a: ); --b: 2"},
      // A line feed ends a string, as the tokenizer reads it.
      {"--a: 'x\n; --b: 2", "--a: 'x; --b: 2"},
  });
}

// An unterminated string, comment or function swallows the rest of the input, so the whole tail
// stays in one custom value. In the last case the ';' comes before the comment opens, so the split
// happens first and the leftover piece holds only a comment and is skipped.
TEST(DeclarationSplitting, UnterminatedStringsCommentsAndFunctionsRunToTheEnd) {
  expect_reads({
      {"--a: 'x; --b: 2", "--a: 'x; --b: 2"},
      {"--a: \"x; --b: 2", "--a: \"x; --b: 2"},
      {"--a: f(x; --b: 2", "--a: f(x; --b: 2"},
      {"--a: f(g(x); --b: 2", "--a: f(g(x); --b: 2"},
      {"--a: 1 /* x; --b: 2", "--a: 1 /* x; --b: 2"},
      {"--a: 'x\\", "--a: 'x\\"},
      {"--a: 1; /* --b: 2", "--a: 1"},
  });
}

// Pieces that are empty, blank or only comments are skipped without calling the hook, so invalid
// stays "". Whitespace, tabs and line feeds around both the name and the value are trimmed, so "
// --a \t:\n 1 \t " renders as "--a: 1".
TEST(DeclarationSplitting, EmptyPiecesAndLeadingCommentsAreSkipped) {
  expect_reads({
      {"", ""},
      {";;; ;\n\t;", ""},
      {";;--a: 1;;; --b: 2;", "--a: 1; --b: 2"},
      {"/* lead */ --a: 1", "--a: 1"},
      {"  /* one */ /* two */\n--a: 1", "--a: 1"},
      {"/**/--a:1", "--a: 1"},
      {"/* only a comment */", ""},
      {"/* unterminated", ""},
      {"  \t\n --a \t:\n 1 \t ", "--a: 1"},
      {"--a:1", "--a: 1"},
      // The first ":" splits; later ones belong to the value.
      {"--a: b:c", "--a: b:c"},
  });
}

// ------------------------------------------------------------ names

TEST(DeclarationNames, NamesAreOneToFortySevenBytesAndLowerCased) {
  // "--" plus 45 bytes makes a 47-byte name, which is accepted; "--" plus 46 makes 48, which is
  // rejected and reported under its full name while the following "--b: 2" is still read.
  const std::string name47 = "--" + std::string(45, 'n');
  const std::string name48 = "--" + std::string(46, 'n');
  const std::string read47 = read(name47 + ": 1").lines;
  EXPECT_EQ(read47, name47 + ": 1");
  const Read read48 = read(name48 + ": 1; --b: 2");
  EXPECT_EQ(read48.lines, "--b: 2");
  EXPECT_EQ(read48.invalid, name48);
  // Names are lower-cased before lookup, but a custom property's value keeps its case ("Value").
  // Two legacy names map onto their current longhands. An empty name is dropped silently, while a
  // piece with no colon reports its whole trimmed text ("color red") and an empty value reports
  // just the name. A name with an inner space is rejected, and "--" alone is an accepted custom
  // name.
  expect_reads({
      {"COLOR: red", "color: #ff0000ff"},
      {"Background-Color: RED", "background-color: #ff0000ff"},
      {"--MixedCase: Value", "--mixedcase: Value"},
      {"-webkit-line-clamp: 2", "line-clamp: 2"},
      {"word-wrap: anywhere", "overflow-wrap: anywhere"},
      {": red; --b: 2", "--b: 2", ""},
      {"  : red; --b: 2", "--b: 2", ""},
      {"color red; --b: 2", "--b: 2", "color red"},
      {"color:; --b: 2", "--b: 2", "color"},
      {"color:   ; --b: 2", "--b: 2", "color"},
      {"COLOUR: red; --b: 2", "--b: 2", "colour"},
      {"c olor: red", "", "c olor"},
      // Internal ids have no name a stylesheet can use.
      {"grid-area-name: a; border-spacing-horizontal: 1px; outline-style-x: 1", "",
       "grid-area-name, border-spacing-horizontal, outline-style-x"},
      {"--: x", "--: x"},
  });
}

// ------------------------------------------------------------ !important

TEST(DeclarationImportance, ImportantIsTakenFromTheEndOfLongerValues) {
  // "!important" is matched case-insensitively at the end of the value, with optional whitespace
  // between "!" and the word, and may be followed only by whitespace or comments. For "--a: !
  // important" the trimmed value is eleven bytes, so the suffix is stripped, leaving an empty
  // value that is reported as "--a". Inside a string or a comment it does not count, and a second
  // trailing "!important" makes the declaration invalid. On a shorthand the flag is copied onto
  // every longhand.
  expect_reads({
      {"color: red !important", "color: #ff0000ff !important"},
      {"color: red!important", "color: #ff0000ff !important"},
      {"color: red !IMPORTANT", "color: #ff0000ff !important"},
      {"color: red ! \t important ", "color: #ff0000ff !important"},
      {"color: red !ImPoRtAnT;width:1px", "color: #ff0000ff !important; width: 1px"},
      {"--a: 1 !important", "--a: 1 !important"},
      {"--a: x!important", "--a: x !important"},
      // Ten bytes or fewer: "!important" is then the value itself.
      {"--a: !important", "--a: !important"},
      {"--a:  !important  ", "--a: !important"},
      // Nothing left before the "!".
      {"--a: ! important; --b: 2", "--b: 2", "--a"},
      {"--a: red important", "--a: red important"},
      {"--a: red !importantx", "--a: red !importantx"},
      {"--a: red !!important", "--a: red ! !important"},
      {"--a: red ! imp ortant", "--a: red ! imp ortant"},
      {"color: red !important /* why */ ", "color: #ff0000ff !important"},
      {"color: red !important /* unterminated", "color: #ff0000ff !important"},
      {"--a: red /* !important */", "--a: red /* !important */"},
      {"--a: 'red !important'", "--a: 'red !important'"},
      {"color: red !important !important; --b: 2", "--b: 2", "color"},
      {"margin: 1px !important",
       "margin-top: 1px !important; margin-right: 1px !important; margin-bottom: 1px !important; "
       "margin-left: 1px !important"},
  });
}

// ------------------------------------------------------------ var()

TEST(DeclarationVar, ValuesCallingVarAreKeptUnparsed) {
  // A longhand whose value calls var(), matched case-insensitively ("VAR", "Var"), is kept as raw
  // text under its property's name, even inside calc(). Names that only end in "var", such as avar
  // or my-var, are not calls, so those values are parsed and rejected. A var( inside a comment is
  // ignored, and the comment is gone from the parsed value.
  expect_reads({
      {"width: var(--w)", "width: var(--w)"},
      {"width: calc(var(--w) + 1px)", "width: calc(var(--w) + 1px)"},
      {"WIDTH: VAR(--w) !important", "width: VAR(--w) !important"},
      {"color: Var( --c , red )", "color: Var( --c , red )"},
      // Only a real var() call: not another function, a string or a comment.
      {"width: avar(1px)", "", "width"},
      {"width: my-var(1px)", "", "width"},
      {"width: /* var( */ 1px", "width: 1px"},
      {"--a: var(--b)", "--a: var(--b)"},
  });
  // A shorthand with var() is not expanded: it stays one declaration shown under the shorthand's
  // own name, with importance stripped from the stored text.
  const Read shorthand = read("margin: 1px VAR(--x) !important");
  EXPECT_EQ(shorthand.lines, "margin: 1px VAR(--x) !important");
  dom::Arena arena;
  DeclarationBlock block;
  // One longhand and three shorthands that all use var(): the longhand keeps its own PropertyId
  // with Unparsed text, and each shorthand becomes a PendingShorthand that carries its
  // ShorthandId, its lower-case name and the trimmed text.
  read("width: var(--w); margin: 1px var(--x); font: var(--f); flex: var(--a) var(--b)", arena, block);
  ASSERT_EQ(block.count, 4u);
  EXPECT_EQ(block.items[0].property, PropertyId::Width);
  EXPECT_EQ(block.items[0].value.kind, ValueKind::Unparsed);
  EXPECT_EQ(block.items[0].value.text(), "var(--w)");
  const struct {
    ShorthandId shorthand;
    const char* name;
    const char* text;
  } pending[] = {{ShorthandId::Margin, "margin", "1px var(--x)"},
                 {ShorthandId::Font, "font", "var(--f)"},
                 {ShorthandId::Flex, "flex", "var(--a) var(--b)"}};
  // Items 1 to 3 hold the shorthands in written order, so items[i + 1] is checked against
  // pending[i].
  for (std::size_t i = 0; i < 3; ++i) {
    const Declaration& declaration = block.items[i + 1];
    EXPECT_EQ(declaration.property, PropertyId::PendingShorthand) << pending[i].name;
    EXPECT_EQ(declaration.shorthand, pending[i].shorthand) << pending[i].name;
    EXPECT_EQ(declaration.name.view(), pending[i].name);
    EXPECT_EQ(declaration.value.kind, ValueKind::Unparsed) << pending[i].name;
    EXPECT_EQ(declaration.value.text(), pending[i].text);
  }
}

// The quoted 'var(x)' is a string token, not a call, so content is parsed as an ordinary value and
// its kind is not Unparsed.
TEST(DeclarationVar, AVarStringIsNotACall) {
  dom::Arena arena;
  DeclarationBlock block;
  read("content: 'var(x)'", arena, block);
  ASSERT_EQ(block.count, 1u);
  EXPECT_EQ(block.items[0].property, PropertyId::Content);
  EXPECT_NE(block.items[0].value.kind, ValueKind::Unparsed);
}

// ------------------------------------------------------------ custom

TEST(DeclarationCustom, CustomPropertiesKeepTheirTrimmedText) {
  // The name is lower-cased ("--Gap" becomes "--gap"), and the value is trimmed only at both ends,
  // so "1px   2px" keeps its inner spaces. Braces, quotes and the two-quote '' are kept byte for
  // byte as Text.
  dom::Arena arena;
  DeclarationBlock block;
  read("--Gap:   1px   2px  ; --json: { \"a\": [1, 2] }; --empty-ish: ''", arena, block);
  ASSERT_EQ(block.count, 3u);
  for (const Declaration& declaration : block.view()) {
    EXPECT_EQ(declaration.property, PropertyId::Custom);
    EXPECT_EQ(declaration.value.kind, ValueKind::Text);
  }
  EXPECT_EQ(block.items[0].name.view(), "--gap");
  EXPECT_EQ(block.items[0].value.text(), "1px   2px");
  EXPECT_EQ(block.items[1].value.text(), "{ \"a\": [1, 2] }");
  EXPECT_EQ(block.items[2].value.text(), "''");
}

// ------------------------------------------------------------ longhands

TEST(DeclarationLonghands, InvalidDeclarationsAreDroppedAndTheRestKept) {
  // Each bad longhand is dropped and reported once, and the others are kept in order. Out-of-range
  // values differ by property: opacity -1 is rejected but 1.5 is stored as 1, and a huge z-index
  // is stored as 2147483647, while line-clamp 0 and the 1e39px width, beyond float range, are
  // rejected. A later valid duplicate such as "width: 10px" is still kept.
  expect_reads({
      {"color: red; width: -5px; height: 2px; colour: x; margin: 1px 2px 3px 4px 5px; --ok: 1",
       "color: #ff0000ff; height: 2px; --ok: 1", "width, colour, margin"},
      {"opacity: -1; opacity: 1.5", "opacity: 1", "opacity"},
      {"line-clamp: 0; z-index: 99999999999", "z-index: 2147483647", "line-clamp"},
      {"width: 1e39px; width: 10px", "width: 10px", "width"},
      {"display: flex; display: bogus; position: absolute", "display: flex; position: absolute", "display"},
  });
}

// ------------------------------------------------------------ shorthands

TEST(DeclarationShorthands, BoxSidesTakeOneToFourValuesInCssOrder) {
  // One value sets all four sides; two give top and bottom, then right and left; three give top,
  // right and left, then bottom. For example, "1px 2px 3px" gives top 1px, right 2px, bottom 3px,
  // left 2px. Five values, a "/" or a colour reject the whole shorthand and set no side. Unitless
  // 0 is stored as 0px, "thin" as 1px, and a comment between parts separates them and is dropped
  // even inside calc().
  expect_reads({
      {"margin: 1px", "margin-top: 1px; margin-right: 1px; margin-bottom: 1px; margin-left: 1px"},
      {"margin: 1px 2px", "margin-top: 1px; margin-right: 2px; margin-bottom: 1px; margin-left: 2px"},
      {"margin: 1px 2px 3px", "margin-top: 1px; margin-right: 2px; margin-bottom: 3px; margin-left: 2px"},
      {"margin: 1px 2px 3px 4px", "margin-top: 1px; margin-right: 2px; margin-bottom: 3px; margin-left: 4px"},
      {"margin: auto -1em", "margin-top: auto; margin-right: -1em; margin-bottom: auto; margin-left: -1em"},
      {"margin: 1px 2px 3px 4px 5px", "", "margin"},
      {"margin: 1px / 2px", "", "margin"},
      {"margin: 1px red", "", "margin"},
      {"padding: 1px 2px 3px",
       "padding-top: 1px; padding-right: 2px; padding-bottom: 3px; padding-left: 2px"},
      {"padding: -1px", "", "padding"},
      {"inset: 1px auto", "top: 1px; right: auto; bottom: 1px; left: auto"},
      {"inset: 0 1% 2% 3%", "top: 0px; right: 1%; bottom: 2%; left: 3%"},
      {"border-width: thin 2px",
       "border-top-width: 1px; border-right-width: 2px; border-bottom-width: 1px; border-left-width: 2px"},
      {"border-width: 10%", "", "border-width"},
      {"border-color: red blue green",
       "border-top-color: #ff0000ff; border-right-color: #0000ffff; border-bottom-color: #008000ff; "
       "border-left-color: #0000ffff"},
      {"border-radius: 1px 2px 3px 4px",
       "border-top-left-radius: 1px; border-top-right-radius: 2px; border-bottom-right-radius: 3px; "
       "border-bottom-left-radius: 4px"},
      {"border-radius: 50%",
       "border-top-left-radius: 50%; border-top-right-radius: 50%; border-bottom-right-radius: 50%; "
       "border-bottom-left-radius: 50%"},
      // The elliptical "h / v" form is not read.
      {"border-radius: 1px / 2px", "", "border-radius"},
      {"margin: 1px/**/2px", "margin-top: 1px; margin-right: 2px; margin-bottom: 1px; margin-left: 2px"},
      {"margin: calc(1px /* ) */ + 2%) 0",
       "margin-top: calc(1px + 2%); margin-right: 0px; margin-bottom: calc(1px + 2%); margin-left: 0px"},
      {"margin: calc(1px + 2%) 0",
       "margin-top: calc(1px + 2%); margin-right: 0px; margin-bottom: calc(1px + 2%); margin-left: 0px"},
  });
}

// One value is copied to both longhands. The block-axis forms set the physical top and bottom, gap
// sets row-gap then column-gap, and the place-* forms set align first, then justify. A third
// value, an unknown keyword or a "/" rejects the whole shorthand.
TEST(DeclarationShorthands, PairsTakeOneOrTwoValues) {
  expect_reads({
      {"margin-inline: 1px 2px", "margin-inline-start: 1px; margin-inline-end: 2px"},
      {"margin-inline: 3px", "margin-inline-start: 3px; margin-inline-end: 3px"},
      {"padding-inline: 1px 2px", "padding-inline-start: 1px; padding-inline-end: 2px"},
      {"inset-inline: auto 2px", "inset-inline-start: auto; inset-inline-end: 2px"},
      {"margin-block: 1px 2px", "margin-top: 1px; margin-bottom: 2px"},
      {"padding-block: 4px", "padding-top: 4px; padding-bottom: 4px"},
      {"inset-block: 1px 2px", "top: 1px; bottom: 2px"},
      {"gap: 1px 2px", "row-gap: 1px; column-gap: 2px"},
      {"gap: 5%", "row-gap: 5%; column-gap: 5%"},
      {"grid-gap: 3px 4px", "row-gap: 3px; column-gap: 4px"},
      {"place-items: center start", "align-items: center; justify-items: start"},
      {"place-items: center", "align-items: center; justify-items: center"},
      {"place-content: space-between center", "align-content: space-between; justify-content: center"},
      {"place-self: auto end", "align-self: auto; justify-self: end"},
      {"border-spacing: 2px 3px", "border-spacing-horizontal: 2px; border-spacing-vertical: 3px"},
      {"border-spacing: 2px", "border-spacing-horizontal: 2px; border-spacing-vertical: 2px"},
      {"gap: 1px 2px 3px", "", "gap"},
      {"place-items: center bogus", "", "place-items"},
      {"margin-block: 1px / 2px", "", "margin-block"},
  });
}

// Width, style and colour may come in any order, each at most once, and a missing part becomes
// "initial". Every border form sets the single shared border-style longhand, even for one side.
// "thick" is stored as 5px. A repeated part, two widths or two colours, a fourth part, or a style
// the form does not take (wavy; double for outline) rejects the declaration.
TEST(DeclarationShorthands, BordersAndOutlinesTakeWidthStyleAndColourInAnyOrder) {
  expect_reads({
      {"border: 1px solid red",
       "border-top-width: 1px; border-right-width: 1px; border-bottom-width: 1px; border-left-width: 1px; "
       "border-style: solid; border-top-color: #ff0000ff; border-right-color: #ff0000ff; "
       "border-bottom-color: #ff0000ff; border-left-color: #ff0000ff"},
      {"border: red 2px",
       "border-top-width: 2px; border-right-width: 2px; border-bottom-width: 2px; border-left-width: 2px; "
       "border-style: initial; border-top-color: #ff0000ff; border-right-color: #ff0000ff; "
       "border-bottom-color: #ff0000ff; border-left-color: #ff0000ff"},
      {"border: none",
       "border-top-width: initial; border-right-width: initial; border-bottom-width: initial; "
       "border-left-width: initial; border-style: none; border-top-color: initial; border-right-color: initial; "
       "border-bottom-color: initial; border-left-color: initial"},
      {"border-top: dashed 3px", "border-top-width: 3px; border-style: dashed; border-top-color: initial"},
      {"border-right: blue", "border-right-width: initial; border-style: initial; border-right-color: #0000ffff"},
      {"border-bottom: thick double currentcolor",
       "border-bottom-width: 5px; border-style: double; border-bottom-color: currentcolor"},
      {"border-left: 0 solid #000", "border-left-width: 0px; border-style: solid; border-left-color: #000000ff"},
      {"border-inline: 1px dotted blue",
       "border-inline-start-width: 1px; border-inline-end-width: 1px; border-style: dotted; "
       "border-inline-start-color: #0000ffff; border-inline-end-color: #0000ffff"},
      {"border-inline-start: 2px red",
       "border-inline-start-width: 2px; border-style: initial; border-inline-start-color: #ff0000ff"},
      {"border-inline-end: solid",
       "border-inline-end-width: initial; border-style: solid; border-inline-end-color: initial"},
      {"outline: 2px dashed red", "outline-width: 2px; outline-style: dashed; outline-color: #ff0000ff"},
      {"outline: red dotted", "outline-width: initial; outline-style: dotted; outline-color: #ff0000ff"},
      {"outline: none", "outline-width: none; outline-style: initial; outline-color: initial"},
      {"outline-style: dotted", "outline-style: dotted"},
      {"border-style: dashed", "border-style: dashed"},
      {"border: solid solid", "", "border"},
      {"border: 1px 2px", "", "border"},
      {"border: red blue", "", "border"},
      {"border: 1px solid red 2px", "", "border"},
      {"border-top: 1px wavy", "", "border-top"},
      {"outline: 1px double red", "", "outline"},
      {"outline-style: double", "", "outline-style"},
      {"outline-style: solid dotted", "", "outline-style"},
  });
}

// One number sets grow with shrink 1 and basis 0px ("flex: 2" gives 2 1 0px); one length sets
// basis with grow and shrink 1; none gives 0 0 auto and auto gives 1 1 auto. Two numbers set grow
// and shrink with basis 0px, and a third part must be a basis. A basis before the numbers, a
// negative number, a third number or a "/" is rejected.
TEST(DeclarationShorthands, FlexFollowsTheGrowShrinkBasisRules) {
  expect_reads({
      {"flex: 2", "flex-grow: 2; flex-shrink: 1; flex-basis: 0px"},
      {"flex: 100px", "flex-grow: 1; flex-shrink: 1; flex-basis: 100px"},
      {"flex: none", "flex-grow: 0; flex-shrink: 0; flex-basis: auto"},
      {"flex: NONE", "flex-grow: 0; flex-shrink: 0; flex-basis: auto"},
      {"flex: auto", "flex-grow: 1; flex-shrink: 1; flex-basis: auto"},
      {"flex: 2 3", "flex-grow: 2; flex-shrink: 3; flex-basis: 0px"},
      {"flex: 2 3 10%", "flex-grow: 2; flex-shrink: 3; flex-basis: 10%"},
      {"flex: 1 auto", "flex-grow: 1; flex-shrink: 1; flex-basis: auto"},
      {"flex: 0", "flex-grow: 0; flex-shrink: 1; flex-basis: 0px"},
      {"flex: 1 1 0", "flex-grow: 1; flex-shrink: 1; flex-basis: 0px"},
      {"flex: 0.5 2em", "flex-grow: 0.5; flex-shrink: 1; flex-basis: 2em"},
      {"flex: 10px 2", "", "flex"},
      {"flex: 1 2 3", "", "flex"},
      {"flex: 1 2 3px 4", "", "flex"},
      {"flex: -1", "", "flex"},
      {"flex: 1px 2px", "", "flex"},
      {"flex: none 1", "", "flex"},
      {"flex: 1 / 2", "", "flex"},
  });
}

// Each part is recognised by its keyword, so the order is free; a missing part becomes "initial".
// Two values for the same part, or a third value, reject the declaration. For list-style, "none"
// goes to list-style-type.
TEST(DeclarationShorthands, FlexFlowAndListStyleTakeTheirPartsInAnyOrder) {
  expect_reads({
      {"flex-flow: column wrap", "flex-direction: column; flex-wrap: wrap"},
      {"flex-flow: wrap-reverse row-reverse", "flex-direction: row-reverse; flex-wrap: wrap-reverse"},
      {"flex-flow: wrap", "flex-direction: initial; flex-wrap: wrap"},
      {"flex-flow: row column", "", "flex-flow"},
      {"flex-flow: row wrap nowrap", "", "flex-flow"},
      {"list-style: square inside", "list-style-type: square; list-style-position: inside"},
      {"list-style: inside upper-roman", "list-style-type: upper-roman; list-style-position: inside"},
      {"list-style: outside", "list-style-type: initial; list-style-position: outside"},
      {"list-style: none", "list-style-type: none; list-style-position: initial"},
      {"list-style: disc circle", "", "list-style"},
      {"list-style: inside outside", "", "list-style"},
  });
}

// "a / b" sets start and end. A single number or span sets start with end auto, while a single
// name sets both to that name. An empty side of the "/", a third part or "span 0" is rejected.
// grid-area takes up to four parts, in the order row-start, column-start, row-end, column-end,
// with a single name going to grid-area-name and every missing part set to initial.
TEST(DeclarationShorthands, GridLinesAndAreas) {
  expect_reads({
      {"grid-row: 1 / 3", "grid-row-start: 1; grid-row-end: 3"},
      {"grid-row: 2", "grid-row-start: 2; grid-row-end: auto"},
      {"grid-row: span 2", "grid-row-start: span 2; grid-row-end: auto"},
      {"grid-row: main", "grid-row-start: main; grid-row-end: main"},
      {"grid-row: 1 / span 2", "grid-row-start: 1; grid-row-end: span 2"},
      {"grid-row: 1/3", "grid-row-start: 1; grid-row-end: 3"},
      {"grid-column: 2 / -1", "grid-column-start: 2; grid-column-end: -1"},
      {"grid-column: auto / side", "grid-column-start: auto; grid-column-end: side"},
      {"grid-row: 1 / 2 / 3", "", "grid-row"},
      {"grid-row: / 2", "", "grid-row"},
      {"grid-row: 1 /", "", "grid-row"},
      {"grid-column: span 0", "", "grid-column"},
      {"grid-area: header",
       "grid-area-name: header; grid-row-start: initial; grid-column-start: initial; grid-row-end: initial; "
       "grid-column-end: initial"},
      {"grid-area: 1 / 2 / 3 / 4",
       "grid-area-name: initial; grid-row-start: 1; grid-column-start: 2; grid-row-end: 3; grid-column-end: 4"},
      {"grid-area: 1 / span 2",
       "grid-area-name: initial; grid-row-start: 1; grid-column-start: span 2; grid-row-end: initial; "
       "grid-column-end: initial"},
      {"grid-area: 2",
       "grid-area-name: initial; grid-row-start: 2; grid-column-start: initial; grid-row-end: initial; "
       "grid-column-end: initial"},
      {"grid-area: 1 / 2 / 3 / 4 / 5", "", "grid-area"},
      {"grid-area: a b", "", "grid-area"},
  });
}

// Both axes set the one overflow longhand. clip and two-value forms are rejected.
TEST(DeclarationShorthands, OverflowAxesSetOverflow) {
  expect_reads({
      {"overflow-x: hidden", "overflow: hidden"},
      {"overflow-y: SCROLL", "overflow: scroll"},
      {"overflow-x: hidden scroll", "", "overflow-x"},
      {"overflow-y: clip", "", "overflow-y"},
  });
}

// A colour, an image, a position, an optional "/ size" right after the position, and a repeat may
// come in any order. Attachment and box keywords such as fixed, border-box and local are accepted
// but set nothing shown. Keyword positions are stored as percentages (left top is 0% 0%, center is
// 50% 50%), a single size gets a second "auto", and transparent becomes #00000000. A repeated
// part, a "/" without a position or without a size, three position values, an unknown word or a
// comma list is rejected.
TEST(DeclarationShorthands, BackgroundTakesItsPartsInAnyOrder) {
  expect_reads({
      {"background: red",
       "background-color: #ff0000ff; background-image: initial; background-position: initial; "
       "background-size: initial; background-repeat: initial"},
      {"background: no-repeat 10px 20px / 5px auto #fff fixed",
       "background-color: #ffffffff; background-image: initial; background-position: 10px 20px; "
       "background-size: 5px auto; background-repeat: no-repeat"},
      {"background: left top repeat-x",
       "background-color: initial; background-image: initial; background-position: 0% 0%; "
       "background-size: initial; background-repeat: repeat-x"},
      {"background: center / cover transparent border-box local",
       "background-color: #00000000; background-image: initial; background-position: 50% 50%; "
       "background-size: cover; background-repeat: initial"},
      {"background: none",
       "background-color: initial; background-image: none; background-position: initial; "
       "background-size: initial; background-repeat: initial"},
      {"background: red blue", "", "background"},
      {"background: repeat no-repeat", "", "background"},
      {"background: / cover", "", "background"},
      {"background: 10px / ", "", "background"},
      {"background: 1px 2px 3px", "", "background"},
      {"background: wavy", "", "background"},
      {"background: none none", "", "background"},
      // One layer only: the shorthand does not read comma-separated layers.
      {"background: url(a), url(b)", "", "background"},
      {"background: linear-gradient(red, blue) 0 0 / 10px",
       "background-color: initial; background-image: linear-gradient(180deg, #ff0000ff, #0000ffff); "
       "background-position: 0px 0px; background-size: 10px auto; background-repeat: initial"},
  });
  // The image part, whatever its canonical text, lands in background-image.
  dom::Arena arena;
  // Both reads go into this block. The first, with two images, is rejected and adds nothing, so
  // after the second the block holds exactly its five longhands in table order, with the image at
  // index 1.
  DeclarationBlock block;
  const Read both = read("background: url(logo) linear-gradient(red, blue)", arena, block);
  EXPECT_EQ(both.invalid, "background");
  const Read image = read("background: #000 url(logo) no-repeat", arena, block);
  EXPECT_EQ(image.invalid, "");
  ASSERT_EQ(block.count, 5u);
  EXPECT_EQ(block.items[1].property, PropertyId::BackgroundImage);
  EXPECT_EQ(block.items[1].value.kind, ValueKind::List);
  EXPECT_EQ(block.items[1].value.list, ListKind::Images);
}

// Style and weight are optional and may come in either order before the size; the size is
// required, may be followed by "/ line-height", and must be followed by at least one family.
// "normal normal" fills both style and weight. Weights 950 and 50 are rejected, as are a missing
// family, an empty line-height, "//", a repeated style, and a family or keyword alone.
TEST(DeclarationShorthands, FontReadsStyleWeightSizeLineHeightAndFamilies) {
  expect_reads({
      {"font: 12px serif",
       "font-style: initial; font-weight: initial; font-size: 12px; line-height: initial; font-family: serif"},
      {"font: italic bold 12px/1.5 Arial, sans-serif",
       "font-style: italic; font-weight: bold; font-size: 12px; line-height: 1.5; font-family: Arial, sans-serif"},
      {"font: bold italic 2em / 20px serif",
       "font-style: italic; font-weight: bold; font-size: 2em; line-height: 20px; font-family: serif"},
      {"font: 600 120% a",
       "font-style: initial; font-weight: 600; font-size: 120%; line-height: initial; font-family: a"},
      {"font: normal normal 12px a",
       "font-style: normal; font-weight: normal; font-size: 12px; line-height: initial; font-family: a"},
      {"font: 12px/normal a",
       "font-style: initial; font-weight: initial; font-size: 12px; line-height: normal; font-family: a"},
      {"font: 950 12px a", "", "font"},
      {"font: 50 12px a", "", "font"},
      {"font: 12px", "", "font"},
      {"font: 12px/1.5", "", "font"},
      {"font: 12px / serif", "", "font"},
      {"font: 12px // 2 serif", "", "font"},
      {"font: italic italic bold 12px a", "", "font"},
      {"font: serif", "", "font"},
      {"font: bold", "", "font"},
  });
  // The family list is whatever follows the size: several names and
  // quoted ones.
  dom::Arena arena;
  DeclarationBlock block;
  // font-family is the fifth longhand, and its list counts three families, the first quoted with
  // spaces.
  read("font: 12px 'Times New Roman', Georgia, serif", arena, block);
  ASSERT_EQ(block.count, 5u);
  EXPECT_EQ(block.items[4].property, PropertyId::FontFamily);
  EXPECT_EQ(block.items[4].value.count, 3u);
}

// resize is accepted without being reported to the hook, whatever its value, yet adds no
// declaration; "width: 1px" after it is unaffected.
TEST(DeclarationShorthands, ResizeIsAcceptedAndSetsNothing) {
  expect_reads({
      {"resize: both; width: 1px", "width: 1px"},
      {"resize: none", ""},
      {"resize: inherit", ""},
  });
}

// A cascade keyword on its own, in any case, is copied to every longhand together with importance;
// mixed with other parts it rejects the whole shorthand.
TEST(DeclarationShorthands, CascadeKeywordsAloneSetEveryLonghand) {
  expect_reads({
      {"margin: inherit", "margin-top: inherit; margin-right: inherit; margin-bottom: inherit; margin-left: inherit"},
      {"flex: INITIAL", "flex-grow: initial; flex-shrink: initial; flex-basis: initial"},
      {"outline: unset", "outline-width: unset; outline-style: unset; outline-color: unset"},
      {"overflow-x: inherit", "overflow: inherit"},
      {"border-spacing: initial !important",
       "border-spacing-horizontal: initial !important; border-spacing-vertical: initial !important"},
      {"grid-area: inherit",
       "grid-area-name: inherit; grid-row-start: inherit; grid-column-start: inherit; grid-row-end: inherit; "
       "grid-column-end: inherit"},
      // Inside a longer value they are not values of any part.
      {"margin: 1px inherit", "", "margin"},
      {"border: 1px initial", "", "border"},
      {"flex: 1 unset", "", "flex"},
      {"font: inherit 12px a", "", "font"},
      {"grid-row: 1 / inherit", "", "grid-row"},
  });
}

// Every shorthand expands to its longhands, in table order, and each of
// those is a longhand the block can hold.
TEST(DeclarationShorthands, InitialSetsExactlyTheTableLonghands) {
  // Each entry gets a fresh arena and block, so counts do not carry over between shorthands.
  // "<name>: initial" must produce exactly entry.longhand_count declarations, matching
  // entry.longhands position by position, each holding the keyword initial.
  for (const ShorthandEntry& entry : shorthand_table) {
    dom::Arena arena;
    DeclarationBlock block;
    const std::string text = std::string(entry.name) + ": initial";
    read(text, arena, block);
    ASSERT_EQ(block.count, entry.longhand_count) << text;
    for (std::size_t i = 0; i < block.count; ++i) {
      EXPECT_EQ(block.items[i].property, entry.longhands[i]) << text;
      EXPECT_EQ(block.items[i].value.kind, ValueKind::Keyword) << text;
      EXPECT_EQ(block.items[i].value.keyword, KeywordId::Initial) << text;
    }
  }
}

TEST(DeclarationShorthands, ExpandShorthandLeavesTheBlockAloneWhenInvalid) {
  dom::Arena arena;
  DeclarationBlock block;
  read("width: 1px", arena, block);
  // Arena usage after one valid read, for comparison once the failed expansions below have run.
  const std::size_t used = arena.total();
  // The calc() parts are stored before the last part turns out wrong.
  const std::string bad = "calc(1px + 2%) calc(2px + 1%) 3px red";
  // The first three parts parse and the fourth, red, is not a length, so Margin fails; an Unknown
  // id fails too. Neither adds a declaration.
  EXPECT_EQ(expand_shorthand(ShorthandId::Margin, bad.data(), bad.size(), false, arena, block), ParseStatus::Invalid);
  EXPECT_EQ(expand_shorthand(ShorthandId::Unknown, bad.data(), 3, false, arena, block), ParseStatus::Invalid);
  EXPECT_EQ(lines(block), "width: 1px");
  // What the parts took while being tried is given back.
  EXPECT_EQ(arena.total(), used);
  const std::string good = " 1px 2px ";
  // Surrounding spaces are trimmed, the important flag passed in is set on both longhands, and
  // they are appended after the existing width.
  EXPECT_EQ(expand_shorthand(ShorthandId::Gap, good.data(), good.size(), true, arena, block), ParseStatus::Ok);
  EXPECT_EQ(lines(block), "width: 1px; row-gap: 1px !important; column-gap: 2px !important");
}

// ------------------------------------------------------------ supports

TEST(DeclarationSupports, TrueWhenTheTestReadsAsADeclaration) {
  // supports_declaration is true only when the text reads as one valid declaration: var() values
  // and custom properties with any value count, and a trailing !important is allowed. Unknown
  // names or values, empty text and text with no colon are false, and so is resize, even though
  // read_declarations accepts it quietly.
  const struct {
    const char* test;
    bool supported;
  } cases[] = {
      {"display: grid", true},         {"display: bogus", false}, {"margin: 1px 2px", true},
      {"--x: anything", true},          {"width: var(--w)", true}, {"colour: red", false},
      {"resize: both", false},          {"", false},               {"display", false},
      {"gap: 1px !important", true},
  };
  for (const auto& c : cases) {
    // Copied into an exact-size vector, as in read, so a read past the end is caught.
    const std::vector<char> bytes(c.test, c.test + std::char_traits<char>::length(c.test));
    EXPECT_EQ(supports_declaration(bytes.data(), bytes.size()), c.supported) << c.test;
  }
}

// ------------------------------------------------------------ keyframes

std::string keyframes(const std::string& text) {
  // Renders each keyframe as "[offset] declarations" on its own line, with offsets printed by %g
  // (0.5, 0.255). A "failed " prefix marks any status other than Ok, so the expected strings in
  // SelectorsAndTheirBlocks also check the status.
  dom::Arena arena;
  KeyframeList list;
  const std::vector<char> bytes(text.begin(), text.end());
  const ParseStatus status = read_keyframes(bytes.data(), bytes.size(), arena, list);
  std::string shown = status == ParseStatus::Ok ? "" : "failed ";
  for (const Keyframe& frame : list.view()) {
    char offset[32];
    std::snprintf(offset, sizeof offset, "%g", static_cast<double>(frame.offset));
    shown += std::string("[") + offset + "] " + lines(frame.declarations) + "\n";
  }
  return shown;
}

// from is 0, to is 1, and a percentage is divided by 100. A selector list yields one keyframe per
// selector, in written order. A selector out of 0% to 100%, without a percent sign, unknown, empty
// or missing drops its whole list, not the lists around it. Braces are counted with nesting,
// strings and comments hide them, stray text and an extra "}" between lists are skipped, and the
// string value is rendered with double quotes.
TEST(Keyframes, SelectorsAndTheirBlocks) {
  const struct {
    const char* input;
    const char* shown;
  } cases[] = {
      {"from { opacity: 0 } to { opacity: 1 }", "[0] opacity: 0\n[1] opacity: 1\n"},
      {"FROM{opacity:0}To{opacity:1}", "[0] opacity: 0\n[1] opacity: 1\n"},
      {"50% { width: 1px; height: 2px }", "[0.5] width: 1px; height: 2px\n"},
      {"0%, 100% { opacity: 1 } 25.5% { opacity: 0.5 }",
       "[0] opacity: 1\n[1] opacity: 1\n[0.255] opacity: 0.5\n"},
      {"from, 50%, to { --a: 1 }", "[0] --a: 1\n[0.5] --a: 1\n[1] --a: 1\n"},
      // A bad selector drops its keyframe only.
      {"from { opacity: 0 } 101% { opacity: 1 } to { opacity: 1 }", "[0] opacity: 0\n[1] opacity: 1\n"},
      {"-1% { opacity: 0 } to { opacity: 1 }", "[1] opacity: 1\n"},
      {"50 { opacity: 0 } 50px { opacity: 0 } middle { opacity: 0 } to { opacity: 1 }", "[1] opacity: 1\n"},
      {"from, bogus { opacity: 0 } to { opacity: 1 }", "[1] opacity: 1\n"},
      {"from,, to { opacity: 0 }", ""},
      {"{ opacity: 0 } to { opacity: 1 }", "[1] opacity: 1\n"},
      {"1e39% { opacity: 0 }", ""},
      // Nested braces are counted; strings and comments hide braces.
      {"from { --a: { x } ; opacity: 0 } to { opacity: 1 }", "[0] --a: { x }; opacity: 0\n[1] opacity: 1\n"},
      {"from { content: '}' } to { opacity: 1 }", "[0] content: \"}\"\n[1] opacity: 1\n"},
      {"/* } */ from /* { */ { opacity: 0 /* } */ }", "[0] opacity: 0\n"},
      // Invalid declarations inside a keyframe are dropped from it.
      {"from { opacity: x; width: 1px }", "[0] width: 1px\n"},
      {"from { }", "[0] \n"},
      // Unterminated: the last block runs to the end; a list with no block
      // is dropped.
      {"from { opacity: 0", "[0] opacity: 0\n"},
      {"from { opacity: 0 } to", "[0] opacity: 0\n"},
      {"junk; from { opacity: 0 } } to { opacity: 1 }", "[0] opacity: 0\n[1] opacity: 1\n"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(keyframes(c.input), c.shown) << c.input;
}

TEST(Keyframes, SelectorsOfOneListShareTheirDeclarations) {
  // Both selectors of one list point at the same items array, so the declarations are stored once,
  // not copied per keyframe.
  dom::Arena arena;
  KeyframeList list;
  const std::string text = "0%, 100% { opacity: 1; width: 2px }";
  ASSERT_EQ(read_keyframes(text.data(), text.size(), arena, list), ParseStatus::Ok);
  ASSERT_EQ(list.count, 2u);
  EXPECT_EQ(list.items[0].declarations.items, list.items[1].declarations.items);
  EXPECT_EQ(list.items[1].declarations.count, 2u);
}

// ------------------------------------------------------------ hostile input

TEST(DeclarationHostile, AMegabyteOfShortDeclarationsIsReadOnce) {
  // Alternating pieces are appended until the text reaches one mebibyte; expected counts them,
  // with even pieces custom and odd ones width. The last item, at index expected - 1, is custom
  // when expected is odd: for expected = 3 the pieces are custom, width, custom, and 3 % 2 is 1,
  // which selects Custom.
  std::string text;
  std::size_t expected = 0;
  while (text.size() < (1u << 20)) {
    text += expected % 2 == 0 ? "--a:1;" : "width:1px;";
    ++expected;
  }
  dom::Arena arena;
  DeclarationBlock block;
  const Read result = read(text, arena, block);
  EXPECT_EQ(result.status, ParseStatus::Ok);
  ASSERT_EQ(block.count, expected);
  EXPECT_EQ(block.items[expected - 1].property, expected % 2 == 0 ? PropertyId::Width : PropertyId::Custom);
  // The block grows by doubling, so all its copies together stay within
  // a few times the final size.
  EXPECT_LT(arena.total(), 4 * expected * sizeof(Declaration) + 8 * expected + (1u << 16));
}

// Reserving the full size up front keeps a hundred thousand appends from reallocating.
std::string repeated(const std::string& piece, std::size_t times) {
  std::string text;
  text.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// Every case must return Ok with the given count. A mebibyte of ':' is one piece with an empty
// name, so 0 declarations; unterminated '(' , quote or comment holds one custom value; a
// quarter-mebibyte fraction still gives margin's 4 longhands; a mebibyte family name still gives
// font's 5. Deeply nested calc() and malformed shorthands are rejected, leaving 0. Messages print
// only the first 20 bytes.
TEST(DeclarationHostile, MegabyteValuesAndSeparators) {
  const std::size_t megabyte = 1u << 20;
  const struct {
    std::string text;
    std::uint32_t count;
  } cases[] = {
      {"--big: " + std::string(megabyte, 'x') + "; --b: 1", 2},
      {"width:" + std::string(megabyte, ' ') + "1px", 1},
      {std::string(megabyte, ';') + "--b: 1", 1},
      {"--a: " + std::string(megabyte, '('), 1},
      {"--a: " + std::string(megabyte, ')') + "; --b: 1", 2},
      {"--a: '" + std::string(megabyte, ';'), 1},
      {"--a: 1 /*" + std::string(megabyte, ';'), 1},
      {std::string(megabyte, ':'), 0},
      {"width: " + std::string(megabyte, '!') + "important", 0},
      {"margin: 0." + std::string(megabyte / 4, '1') + "px", 4},
      {"font: 12px " + std::string(megabyte, 'a'), 5},
      {"background: " + std::string(megabyte, '/'), 0},
      {"margin: " + std::string(megabyte, '('), 0},
      {"font: 12px " + std::string(megabyte, '('), 0},
      {"grid-area: " + std::string(megabyte, '/'), 0},
      {"flex: " + repeated("calc(", 100000), 0},
      {"margin: " + repeated("calc(", 100000) + "1px" + std::string(100000, ')'), 0},
      {"border: " + repeated("1px ", megabyte / 4), 0},
  };
  for (const auto& c : cases) {
    const Read result = read(c.text);
    EXPECT_EQ(result.status, ParseStatus::Ok) << c.text.substr(0, 20);
    EXPECT_EQ(result.count, c.count) << c.text.substr(0, 20);
  }
}

TEST(DeclarationHostile, VarNestedAHundredThousandDeepIsOnlyStored) {
  // A hundred thousand nested var() calls with one innermost fallback; the same value is tried on
  // a longhand, a shorthand and a custom property.
  const std::size_t depth = 100000;
  std::string value;
  for (std::size_t i = 0; i < depth; ++i) value += "var(--a, ";
  value += "1px";
  value += std::string(depth, ')');
  for (const char* name : {"width", "margin", "--deep"}) {
    dom::Arena arena;
    DeclarationBlock block;
    read(std::string(name) + ": " + value + "; color: red", arena, block);
    ASSERT_EQ(block.count, 2u) << name;
    // Compared through value.text(), since line() would cut the rendering at 4096 bytes; the
    // stored text must equal the whole value, and the color after it must still parse.
    EXPECT_EQ(block.items[0].value.text(), value) << name;
    EXPECT_EQ(line(block.items[1]), "color: #ff0000ff");
  }
}

TEST(DeclarationHostile, ATransitionListOfAHundredThousandEntries) {
  // The transition list is written as "opacity 1s", then ", opacity 1s" repeated, so it has
  // exactly `entries` items, all accepted, and the width after it is still read.
  const std::size_t entries = 100000;
  std::string text = "transition: ";
  for (std::size_t i = 0; i < entries; ++i) text += i == 0 ? "opacity 1s" : ", opacity 1s";
  dom::Arena arena;
  DeclarationBlock block;
  const Read result = read(text + "; width: 1px", arena, block);
  EXPECT_EQ(result.invalid, "");
  ASSERT_EQ(block.count, 2u);
  EXPECT_EQ(block.items[0].property, PropertyId::Transition);
  EXPECT_EQ(block.items[0].value.list, ListKind::Transitions);
  EXPECT_EQ(block.items[0].value.count, entries);
}

TEST(DeclarationHostile, KeyframeBlocksOfAMegabyte) {
  // An unterminated block of '{' gives one keyframe; leading '}' are skipped before "to". A
  // hundred thousand "0%," plus "to" gives 100001 keyframes, each "from{}" is six bytes and gives
  // one empty keyframe, and an unterminated string inside a block still leaves its keyframe.
  const std::size_t megabyte = 1u << 20;
  const struct {
    std::string text;
    std::uint32_t count;
  } cases[] = {
      {"from " + std::string(megabyte, '{'), 1},
      {std::string(megabyte, '}') + "to { opacity: 1 }", 1},
      {repeated("0%,", 100000) + "to { opacity: 0 }", 100001},
      {repeated("from{}", megabyte / 6), static_cast<std::uint32_t>(megabyte / 6)},
      {"from { --a: " + std::string(megabyte, '"'), 1},
  };
  for (const auto& c : cases) {
    dom::Arena arena;
    KeyframeList list;
    const std::vector<char> bytes(c.text.begin(), c.text.end());
    EXPECT_EQ(read_keyframes(bytes.data(), bytes.size(), arena, list), ParseStatus::Ok) << c.text.substr(0, 20);
    EXPECT_EQ(list.count, c.count) << c.text.substr(0, 20);
  }
}

// ------------------------------------------------------------ out of memory

// Whichever heap request fails, reading stops with OutOfMemory and the
// block holds a prefix of what a full read gives, each declaration whole.
TEST(DeclarationMemory, OutOfMemoryKeepsWhatWasRead) {
  // Forty rounds of a custom property, a two-value margin that expands to four longhands, and a
  // width with var() stored unparsed, so the reader makes many requests of different kinds.
  std::string text;
  for (int i = 0; i < 40; ++i) {
    text += "--custom-" + std::to_string(i) + ": value-" + std::to_string(i) + ";";
    text += "margin: " + std::to_string(i) + "px 2px; width: var(--w" + std::to_string(i) + ");";
  }
  std::string full;
  {
    // A reference read that succeeds, using the same arena setup as the failing runs, gives the
    // full rendering that every partial result must be a prefix of.
    dom::Arena arena(256);
    DeclarationBlock block;
    const Read result = read(text, arena, block);
    ASSERT_EQ(result.status, ParseStatus::Ok);
    full = result.lines;
  }
  bool failed_somewhere = false;
  // For each n, the nth heap request fails; the loop stops at the first n the read never reaches,
  // and 400 caps the search.
  for (std::uint64_t n = 1; n < 400; ++n) {
    dom::Arena arena(256);
    DeclarationBlock block;
    Read result;
    {
      dom::ScopedAllocationFailure failing(n);
      result = read(text, arena, block);
      // Checked inside the scope, before failing is destroyed.
      if (dom::allocation_failure_pending()) break;  // every request was met
    }
    failed_somewhere = true;
    // Any failed request must end the read with OutOfMemory, not Ok or Invalid.
    ASSERT_EQ(result.status, ParseStatus::OutOfMemory) << n;
    // A compare result of zero means full starts with result.lines, so the block holds a whole
    // prefix, and the strict length check below shows that something was lost.
    EXPECT_EQ(full.compare(0, result.lines.size(), result.lines), 0) << n;
    EXPECT_LT(result.lines.size(), full.size()) << n;
  }
  // Guards against a run where the first n already exceeds every request, which would leave the
  // loop checking nothing.
  EXPECT_TRUE(failed_somewhere);
}

TEST(DeclarationMemory, KeyframesStopAtOutOfMemory) {
  std::string text;
  // 101 keyframes, 0% to 100%, each with one custom declaration whose value is its step number.
  for (int i = 0; i <= 100; ++i) text += std::to_string(i) + "% { --step: " + std::to_string(i) + " } ";
  dom::Arena arena(256);
  KeyframeList list;
  {
    dom::ScopedAllocationFailure failing(20);
    EXPECT_EQ(read_keyframes(text.data(), text.size(), arena, list), ParseStatus::OutOfMemory);
  }
  // Fewer than 101 keyframes survive, and those kept are the leading ones in order: keyframe i has
  // offset i/100 and its one declaration holding the text of i.
  EXPECT_LT(list.count, 101u);
  for (std::uint32_t i = 0; i < list.count; ++i) {
    EXPECT_FLOAT_EQ(list.items[i].offset, static_cast<float>(i) / 100.0f);
    ASSERT_EQ(list.items[i].declarations.count, 1u);
    EXPECT_EQ(list.items[i].declarations.items[0].value.text(), std::to_string(i));
  }
}

}  // namespace
}  // namespace dunmere::css
