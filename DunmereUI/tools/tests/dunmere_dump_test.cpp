// The dump tool run as a process, the way a developer runs it: its exact
// output for a few blocks, and its refusals.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// The build passes the tool's own path; without it, the one on PATH.
#ifndef DUNMERE_DUMP_PATH
#define DUNMERE_DUMP_PATH "dunmere_dump"
#endif
// The main window's stylesheet, a real block list to read.
#ifndef DUNMERE_MAIN_WINDOW_CSS
#define DUNMERE_MAIN_WINDOW_CSS "main_window.css"
#endif

namespace {

// `status` stays -1 when the process could not be started or did not exit normally.
struct Outcome {
  int status = -1;
  std::string out;
};

// Single-quotes an argument for the shell. Each embedded quote becomes '\'' (close, escaped quote,
// reopen), so "it's" becomes 'it'\''s' and a quote cannot end the argument early.
std::string quoted(const std::string& argument) {
  std::string text = "'";
  for (char c : argument) {
    if (c == '\'') {
      text += "'\\''";
    } else {
      text += c;
    }
  }
  return text + "'";
}

// Runs the tool with `arguments`; `streams` picks what is captured
// ("2>/dev/null" for standard output, "2>&1 >/dev/null" for errors).
Outcome run(const std::vector<std::string>& arguments, const char* streams) {
  // The tool's path is quoted as well, so a build path with spaces still runs.
  std::string command = quoted(DUNMERE_DUMP_PATH);
  for (const std::string& argument : arguments) command += " " + quoted(argument);
  command += " ";
  command += streams;
  Outcome result;
  // popen runs the line through the shell, which is why each argument is quoted and redirections
  // can be appended as plain text.
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, got);
  // pclose gives the wait status. Only a normal exit yields a code; a process killed by a signal
  // leaves -1.
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

Outcome output_of(const std::vector<std::string>& arguments) { return run(arguments, "2>/dev/null"); }
// The shell applies redirections left to right: 2>&1 sends standard error to the pipe first, then
// >/dev/null discards standard output. The pipe then holds only the errors.
Outcome errors_of(const std::vector<std::string>& arguments) { return run(arguments, "2>&1 >/dev/null"); }

// Dropped declarations print where they stood among the kept ones. "Colour" is reported in lower
// case, and "COLOR" is read as color. !important is kept. The custom property keeps its text minus
// the trailing space. 1pt becomes 4/3 px, shown as 1.33333px. Opacity 1.5 is clamped to 1, and
// z-index 1.5 is dropped.
TEST(DunmereDump, MixedBlockInSourceOrder) {
  const Outcome result = output_of(
      {"--decls", "Colour: red; COLOR: red; width: 10px !important; height: 12 apples; --gap: 4px 2px ; "
                  "margin-top: 1pt;nonsense: 1px; opacity: 1.5; z-index: 1.5"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out,
            "invalid: colour\n"
            "color: #ff0000ff\n"
            "width: 10px !important\n"
            "invalid: height\n"
            "--gap: 4px 2px\n"
            "margin-top: 1.33333px\n"
            "invalid: nonsense\n"
            "opacity: 1\n"
            "invalid: z-index\n");
}

// Three margin values expand to four longhands, with left copying right, and each keeps
// !important. A shorthand or value containing var() is printed as written, because it cannot be
// resolved until the variables are known.
TEST(DunmereDump, ShorthandsExpandOrWaitForVariables) {
  const Outcome margin = output_of({"--decls", "margin: 1px 2px 3px !important"});
  EXPECT_EQ(margin.status, 0);
  EXPECT_EQ(margin.out,
            "margin-top: 1px !important\n"
            "margin-right: 2px !important\n"
            "margin-bottom: 3px !important\n"
            "margin-left: 2px !important\n");
  const Outcome pending = output_of({"--decls", "padding: var(--pad) 2px; width: calc(var(--w) + 1px)"});
  EXPECT_EQ(pending.status, 0);
  EXPECT_EQ(pending.out,
            "padding: var(--pad) 2px\n"
            "width: calc(var(--w) + 1px)\n");
}

// Worked values: font-size 150% of the parent's 20px is 30px. Width 2em uses the element's own
// 30px, giving 60px. Height 50vw of the 800-wide viewport is 400px. Color and text-decoration come
// from the parent's block.
TEST(DunmereDump, ComputedAgainstParentAndViewport) {
  const Outcome result = output_of({"--computed", "font-size,color,width,height,text-decoration", "--parent-decls",
                                "font-size: 20px; color: blue; text-decoration: underline", "--decls",
                                "width: 2em; font-size: 150%; height: 50vw", "--viewport", "800x600"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out,
            "font-size: 30px\n"
            "color: #0000ffff\n"
            "width: 60px\n"
            "height: 400px\n"
            "text-decoration: underline\n");
}

// The declaration texts of a stylesheet: the innermost {...} blocks
// (rules, rules inside @media, keyframes), comments dropped.
std::vector<std::string> declaration_blocks(const std::string& sheet) {
  // Comments are stripped first, so braces inside them are ignored. An unclosed comment ends the
  // text at that point.
  std::string text;
  for (std::size_t i = 0; i < sheet.size(); ++i) {
    if (sheet.compare(i, 2, "/*") == 0) {
      const std::size_t end = sheet.find("*/", i + 2);
      if (end == std::string::npos) break;
      i = end + 1;
      continue;
    }
    text += sheet[i];
  }
  std::vector<std::string> blocks;
  // Only innermost blocks are kept. Each "{" moves the start, and a "}" closes the latest one and
  // resets it. In "@media x { a { b } }" the outer closing brace finds nothing open, so only " b "
  // is collected.
  std::size_t open = std::string::npos;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '{') open = i;
    if (text[i] == '}' && open != std::string::npos) {
      blocks.push_back(text.substr(open + 1, i - open - 1));
      open = std::string::npos;
    }
  }
  return blocks;
}

// Every declaration of the main window's stylesheet is read, and what the
// tool prints for it is itself a declaration that reads back to the same
// line: the canonical value text is stable through the whole reader,
// shorthand expansion included.
TEST(DunmereDump, MainWindowStylesheetReadsBackLineForLine) {
  std::ifstream file(DUNMERE_MAIN_WINDOW_CSS);
  ASSERT_TRUE(file) << DUNMERE_MAIN_WINDOW_CSS;
  std::stringstream sheet;
  sheet << file.rdbuf();
  const std::vector<std::string> blocks = declaration_blocks(sheet.str());
  // More than 10 blocks guards against the sheet being read empty or split wrongly.
  ASSERT_GT(blocks.size(), 10u);
  std::string all;
  // Blocks are joined with ";" so a block whose last declaration has no semicolon does not run
  // into the next block's first.
  for (const std::string& block : blocks) all += block + ";";

  const Outcome first = output_of({"--decls", all});
  ASSERT_EQ(first.status, 0);
  // Every declaration in the real stylesheet must be accepted; any "invalid:" line fails the test
  // and shows the output.
  EXPECT_EQ(first.out.find("invalid: "), std::string::npos) << first.out;
  std::string again;
  std::istringstream lines(first.out);
  // Each printed "name: value" line is turned back into a declaration. The second run must print
  // exactly the same lines, so every formatted value reads back as itself.
  for (std::string line; std::getline(lines, line);) again += line + ";\n";
  const Outcome second = output_of({"--decls", again});
  ASSERT_EQ(second.status, 0);
  EXPECT_EQ(second.out, first.out);
}

TEST(DunmereDump, UsageErrorsGoToStandardErrorWithStatusTwo) {
  // Each case triggers one refusal. In order: no arguments (so --decls is missing), --decls
  // without its text, an unknown option, --decls twice, an unknown property, a trailing comma
  // giving an empty name, a viewport with no "x", a zero width, --computed without --decls, and
  // --parent-decls without --computed.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--decls"},
      {"--bogus", "x"},
      {"--decls", "a: b", "--decls", "c: d"},
      {"--computed", "no-such-property", "--decls", "width: 1px"},
      {"--computed", "width,", "--decls", "width: 1px"},
      {"--computed", "width", "--decls", "width: 1px", "--viewport", "800"},
      {"--computed", "width", "--decls", "width: 1px", "--viewport", "0x600"},
      {"--computed", "width"},
      {"--parent-decls", "color: red", "--decls", "width: 1px"},
  };
  for (const std::vector<std::string>& arguments : cases) {
    std::string shown;
    for (const std::string& argument : arguments) shown += argument + " ";
    const Outcome errors = errors_of(arguments);
    EXPECT_EQ(errors.status, 2) << shown;
    EXPECT_NE(errors.out.find("usage: dunmere_dump"), std::string::npos) << shown;
    // A refusal must put nothing on standard output, only the message and usage on standard error.
    EXPECT_EQ(output_of(arguments).out, "") << shown;
  }
}

// --html: the tree of a page read from a file or from standard input.
std::string temporary_file(const std::string& content) {
  // mkstemp fills in the XXXXXX in place and opens the file. An empty string on failure is what
  // callers assert against.
  char path[] = "/tmp/dunmere_dump_html_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return "";
  FILE* out = fdopen(fd, "wb");
  std::fwrite(content.data(), 1, content.size(), out);
  std::fclose(out);
  return path;
}

TEST(DunmereDumpHtml, FileAndStandardInputGiveTheSameTree) {
  // The page has no html, head or body tags. The expected tree shows them supplied by the parser,
  // and "&amp;" decoded to "&" in the text node.
  const std::string page = "<title>t</title><p class=a>x &amp; y";
  const std::string expected =
      "| <html>\n"
      "|   <head>\n"
      "|     <title>\n"
      "|       \"t\"\n"
      "|   <body>\n"
      "|     <p>\n"
      "|       class=\"a\"\n"
      "|       \"x & y\"\n";
  const std::string path = temporary_file(page);
  ASSERT_FALSE(path.empty());
  const Outcome from_file = output_of({"--html", path});
  EXPECT_EQ(from_file.status, 0);
  EXPECT_EQ(from_file.out, expected);
  // run appends its stream text as is, so here the shell feeds the file through "<" while standard
  // error is still discarded.
  const Outcome from_stdin = run({"--html", "-"}, ("< '" + path + "' 2>/dev/null").c_str());
  EXPECT_EQ(from_stdin.status, 0);
  EXPECT_EQ(from_stdin.out, expected);
  std::remove(path.c_str());
}

// Even with no input, the tree still gets html and body, but no head.
TEST(DunmereDumpHtml, EmptyInputIsHtmlAndBody) {
  const std::string path = temporary_file("");
  const Outcome outcome = output_of({"--html", path});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out, "| <html>\n|   <body>\n");
  std::remove(path.c_str());
}

TEST(DunmereDumpHtml, MainWindowPage) {
  std::string path = DUNMERE_MAIN_WINDOW_CSS;
  // The page sits beside the stylesheet: the last four characters, ".css", are replaced with
  // ".html".
  path.replace(path.size() - 4, 4, ".html");
  const Outcome outcome = output_of({"--html", path});
  ASSERT_EQ(outcome.status, 0);
  // rfind starting at position 0 matches only at the start, so this checks that the output begins
  // with this prefix.
  EXPECT_EQ(outcome.out.rfind("| <html>\n|   <head>\n|     <title>\n|       \"Zelmora\"\n", 0), 0u) << outcome.out;
  EXPECT_NE(outcome.out.find("\n|     <nav>\n|       class=\"toolbar\"\n|       id=\"modes\"\n"), std::string::npos);
}

TEST(DunmereDumpHtml, UnreadableFileIsRefusedWithStatusTwo) {
  const Outcome errors = errors_of({"--html", "/nonexistent/page.html"});
  EXPECT_EQ(errors.status, 2);
  EXPECT_NE(errors.out.find("dunmere_dump: cannot read '/nonexistent/page.html'"), std::string::npos) << errors.out;
  EXPECT_EQ(output_of({"--html", "/nonexistent/page.html"}).out, "");
  // A directory is refused with status 2, just like a missing file.
  const Outcome directory = errors_of({"--html", "/tmp"});
  EXPECT_EQ(directory.status, 2) << directory.out;
}

// --svg: the reader's document, line for line.
TEST(DunmereDumpSvg, IconReadsBackLineForLine) {
  // The icon tests several things at once. Presentation attributes on svg are inherited by the
  // shapes. The group's translate and opacity pass to its child. Each shape becomes a path. The
  // circle inside defs is not counted, which gives "shapes 4".
  const std::string icon =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\" viewBox=\"0 0 24 24\" fill=\"none\" "
      "stroke=\"currentColor\" stroke-width=\"2\" stroke-linecap=\"round\" stroke-linejoin=\"round\">"
      "<rect width=\"20\" height=\"14\" x=\"2\" y=\"3\" rx=\"2\"/><line x1=\"8\" x2=\"16\" y1=\"21\" y2=\"21\"/>"
      "<g transform=\"translate(1 2)\" opacity=\"0.5\"><path d=\"M3 7V5a2 2 0 0 1 2-2h2z\" fill=\"#f008\" "
      "fill-rule=\"evenodd\" stroke-linecap=\"square\" stroke-linejoin=\"bevel\" stroke-opacity=\".25\"/></g>"
      "<polygon points=\"1 2 3 4 5 6\" stroke=\"none\" fill=\"red\" fill-opacity=\"0.75\"/>"
      "<defs><circle r=\"1\"/></defs></svg>";
  // The rect's rx 2 corners become cubic curves whose control points sit 1.1046 (about 0.5523 of
  // the radius) from the corner ends. "#f008" expands to #ff000088. translate(1 2) becomes matrix
  // 1 0 0 1 1 2. A polygon closes with Z.
  const std::string expected =
      "svg 24 24 viewbox 0 0 24 24 shapes 4\n"
      "rect fill none stroke currentcolor width 2 cap round join round rule nonzero opacity 1 fill-opacity 1 "
      "stroke-opacity 1 matrix 1 0 0 1 0 0\n"
      "  M 4 3 L 20 3 C 21.1046 3 22 3.89543 22 5 L 22 15 C 22 16.1046 21.1046 17 20 17 L 4 17 "
      "C 2.89543 17 2 16.1046 2 15 L 2 5 C 2 3.89543 2.89543 3 4 3 Z\n"
      "line fill none stroke currentcolor width 2 cap round join round rule nonzero opacity 1 fill-opacity 1 "
      "stroke-opacity 1 matrix 1 0 0 1 0 0\n"
      "  M 8 21 L 16 21\n"
      "path fill #ff000088 stroke currentcolor width 2 cap square join bevel rule evenodd opacity 0.5 "
      "fill-opacity 1 stroke-opacity 0.25 matrix 1 0 0 1 1 2\n"
      "  M 3 7 L 3 5 C 3 3.89543 3.89543 3 5 3 L 7 3 Z\n"
      "polygon fill #ff0000ff stroke none width 2 cap round join round rule nonzero opacity 1 fill-opacity 0.75 "
      "stroke-opacity 1 matrix 1 0 0 1 0 0\n"
      "  M 1 2 L 3 4 L 5 6 Z\n";
  const std::string path = temporary_file(icon);
  ASSERT_FALSE(path.empty());
  const Outcome from_file = output_of({"--svg", path});
  EXPECT_EQ(from_file.status, 0);
  EXPECT_EQ(from_file.out, expected);
  const Outcome from_stdin = run({"--svg", "-"}, ("< '" + path + "' 2>/dev/null").c_str());
  EXPECT_EQ(from_stdin.status, 0);
  EXPECT_EQ(from_stdin.out, expected);
  std::remove(path.c_str());
}

TEST(DunmereDumpSvg, RefusalsGoToStandardErrorWithStatusTwo) {
  struct Case {
    std::string content;  // written to a file; empty path means none
    bool file;
    const char* message;
  };
  // Three files that cannot be parsed (an HTML page, an empty file, and an svg tag only inside a
  // comment), plus a missing file that is refused at the read.
  const Case cases[] = {
      {"<html><body>no picture</body></html>", true, "cannot parse SVG '"},
      {"", true, "': no svg element"},
      {"<!-- <svg> -->", true, "': no svg element"},
      {"", false, "dunmere_dump: cannot read '/nonexistent/icon.svg'"},
  };
  for (const Case& c : cases) {
    // The non-file case uses a path that cannot exist, so nothing is created or removed.
    const std::string path = c.file ? temporary_file(c.content) : "/nonexistent/icon.svg";
    SCOPED_TRACE(c.content);
    const Outcome errors = errors_of({"--svg", path});
    EXPECT_EQ(errors.status, 2);
    EXPECT_NE(errors.out.find(c.message), std::string::npos) << errors.out;
    EXPECT_EQ(output_of({"--svg", path}).out, "");
    if (c.file) std::remove(path.c_str());
  }
  // A directory given to --svg is refused with status 2, as with --html.
  EXPECT_EQ(errors_of({"--svg", "/tmp"}).status, 2);
}

}  // namespace

// --html with --css: the styled tree and the queries, end to end.
namespace {

// Writes both files on construction and removes them on destruction, so every way out of a test,
// failed assertions included, cleans up.
struct StyledFiles {
  std::string html;
  std::string css;
  StyledFiles(const std::string& page, const std::string& sheet)
      : html(temporary_file(page)), css(temporary_file(sheet)) {}
  ~StyledFiles() {
    std::remove(html.c_str());
    std::remove(css.c_str());
  }
};

TEST(DunmereDumpStyled, TreeWithStylesAndGeneratedNodes) {
  // The @media rule matches only at widths up to 600px, so the 600x400 run makes the p red. Its
  // ::before inherits that color and shows display inline. The li, being a list-item, gets a
  // ::marker.
  const StyledFiles files("<div id=main class='a b'><p class=x>t</p></div><ul><li>i</li></ul>",
                          "@media (max-width: 600px) { .x { color: red } } .x::before { content: 'B' }");
  const Outcome narrow = output_of({"--html", files.html, "--css", files.css, "--style", "color,display",
                                    "--viewport", "600x400", "--generated"});
  EXPECT_EQ(narrow.status, 0);
  EXPECT_EQ(narrow.out,
            "| <html>\n"
            "|   ~style color: #000000ff\n"
            "|   ~style display: block\n"
            "|   <body>\n"
            "|     ~style color: #000000ff\n"
            "|     ~style display: block\n"
            "|     <div>\n"
            "|       class=\"a b\"\n"
            "|       id=\"main\"\n"
            "|       ~style color: #000000ff\n"
            "|       ~style display: block\n"
            "|       <p>\n"
            "|         class=\"x\"\n"
            "|         ~style color: #ff0000ff\n"
            "|         ~style display: block\n"
            "|         <::before>\n"
            "|           ~style color: #ff0000ff\n"
            "|           ~style display: inline\n"
            "|           \"B\"\n"
            "|         \"t\"\n"
            "|     <ul>\n"
            "|       ~style color: #000000ff\n"
            "|       ~style display: block\n"
            "|       <li>\n"
            "|         ~style color: #000000ff\n"
            "|         ~style display: list-item\n"
            "|         <::marker>\n"
            "|           ~style color: #000000ff\n"
            "|           ~style display: inline\n"
            "|           \"•\"\n"
            "|         \"i\"\n");
  // Wider than the media bound, at the default viewport, without the
  // generated nodes: the rule is gone and so are the generated lines.
  const Outcome wide = output_of({"--html", files.html, "--css", files.css, "--style", "color"});
  // At the default 800px width the media rule no longer matches, so the p keeps the default black.
  EXPECT_EQ(wide.status, 0);
  EXPECT_NE(wide.out.find("|       <p>\n|         class=\"x\"\n|         ~style color: #000000ff\n|         \"t\"\n"),
            std::string::npos)
      << wide.out;
  EXPECT_EQ(wide.out.find("<::"), std::string::npos) << wide.out;
  // Without --style the tree is the plain dump.
  const Outcome plain = output_of({"--html", files.html, "--css", files.css});
  // Without --style, annotate_style adds no lines, so the styled dump must equal the plain --html
  // dump.
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(plain.out, output_of({"--html", files.html}).out);
}

TEST(DunmereDumpStyled, QueryLinesAndErrors) {
  const StyledFiles files("<div id=main class='a b'><p class=x>t</p><p>u</p></div>", "p { color: red }");
  struct Case {
    const char* selector;
    int status;
    const char* out;
  };
  // Matches come in document order, not selector-list order: "p, div" lists the div first. An
  // invalid selector prints "error: ..." on standard output and exits with 2.
  const Case cases[] = {
      {"p, div", 0, "div#main.a.b\np.x\np\n"},
      {"#main > .x", 0, "p.x\n"},
      {"em", 0, ""},
      {"div >> p", 2, "error: query_selector: invalid selector 'div >> p'\n"},
      {"p::before span", 2, "error: query_selector: invalid selector 'p::before span'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selector);
    const Outcome outcome = output_of({"--html", files.html, "--css", files.css, "--query", c.selector});
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.out, c.out);
  }
}

TEST(DunmereDumpStyled, UsageErrorsAndRefusals) {
  const StyledFiles files("<p>t</p>", "p { color: red }");
  struct Case {
    std::vector<std::string> arguments;
    const char* message;
  };
  // Each case is one usage error or refusal. "margin", a shorthand, is refused, and "color," fails
  // on its empty item. Two "-" paths are refused before anything is read, and a missing stylesheet
  // fails at the read.
  const Case cases[] = {
      {{"--html", files.html, "--css", files.css, "--style", "colour"}, "not a property: 'colour'"},
      {{"--html", files.html, "--css", files.css, "--style", "margin"}, "not a property: 'margin'"},
      {{"--html", files.html, "--css", files.css, "--style", "color,"}, "not a property: ''"},
      {{"--css", files.css, "--style", "color"}, "--html is required"},
      {{"--html", files.html, "--style", "color"}, "--css is required"},
      {{"--html", files.html, "--viewport", "800x600"}, "--css is required"},
      {{"--html", files.html, "--css", files.css, "--query", "p", "--style", "color"}, "--query goes with"},
      {{"--html", files.html, "--css", files.css, "--viewport", "wide"}, "--viewport needs WIDTHxHEIGHT"},
      {{"--html", files.html, "--css", files.css, "--css", files.css}, "--css given twice"},
      {{"--html", files.html, "--css", files.css, "--bogus"}, "unknown argument '--bogus'"},
      {{"--html", files.html, "--css"}, "--css needs a value"},
      {{"--html", "-", "--css", "-"}, "cannot both read standard input"},
      {{"--html", files.html, "--css", "/nonexistent/sheet.css"}, "cannot read '/nonexistent/sheet.css'"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& argument : c.arguments) shown += argument + " ";
    SCOPED_TRACE(shown);
    const Outcome errors = errors_of(c.arguments);
    EXPECT_EQ(errors.status, 2);
    EXPECT_NE(errors.out.find(c.message), std::string::npos) << errors.out;
    // Neither usage errors nor refusals may write to standard output.
    EXPECT_EQ(output_of(c.arguments).out, "");
  }
}

}  // namespace
