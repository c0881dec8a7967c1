// Reading the file modes' input, shared by --html and --svg.
#include <cstdio>
#include <string>
#include <string_view>

#include "dump_modes.hpp"

namespace dunmere::tools {
namespace {

// Refusals exit with 2, the same status the tool uses for usage errors, so a caller sees one code
// for any input it could not use.
constexpr int kExitRefused = 2;

// Appends to `text` without clearing it. fread returns 0 both at end of file and on a read error,
// so the loop ends either way and ferror afterwards tells the two apart.
bool read_stream(std::FILE* in, std::string& text) {
  char buffer[65536];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) text.append(buffer, got);
  return std::ferror(in) == 0;
}

}  // namespace

bool read_input(const char* path, std::string& text) {
  // "-" reads standard input, which is left open.
  if (std::string_view(path) == "-") return read_stream(stdin, text);
  std::FILE* in = std::fopen(path, "rb");
  if (in == nullptr) return false;
  const bool ok = read_stream(in, text);
  std::fclose(in);
  return ok;
}

int refuse(const std::string& message) {
  std::fprintf(stderr, "dunmere_dump: %s\n", message.c_str());
  return kExitRefused;
}

}  // namespace dunmere::tools
