#pragma once
// The tool's modes that read a file ("-" for standard input). Each returns
// the process exit status: 0 done, 2 on a usage error or when the engine
// refused the input (its last error on stderr).
#include <string>

namespace dunmere::tools {

// The whole of FILE, or of standard input for "-"; false on a read error
// (errno tells which).
bool read_input(const char* path, std::string& text);
// Prints "dunmere_dump: MESSAGE" on stderr and returns the refusal status.
int refuse(const std::string& message);

// --html FILE|-: the document tree of the parse.
int dump_html(const char* path);
// --svg FILE: the SVG reader's document and shapes.
int dump_svg(const char* path);

}  // namespace dunmere::tools
