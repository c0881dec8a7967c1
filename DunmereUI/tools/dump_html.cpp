// dunmere_dump --html FILE|-: loads the file (or standard input) into a
// windowless view, as the application would, and prints the tree dump, so
// a template's structure can be checked without running the UI.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "dump_modes.hpp"
#include "dunmere/dunmere.hpp"
#include "dunmere/testing.hpp"

namespace dunmere::tools {

int dump_html(const char* path) {
  std::string text;
  if (!read_input(path, text)) {
    const std::string message = std::string("cannot read '") + path + "': " + std::strerror(errno);
    return refuse(message.c_str());
  }
  View* view = view_create();
  if (view == nullptr) return refuse(last_error());
  int status = 0;
  std::string_view dump;
  if (load_html(view, text.data(), text.size()) != EngineStatus::Ok ||
      dump_tree(view_document(view), nullptr, 0, &dump) != EngineStatus::Ok) {
    status = refuse(last_error());
  } else {
    std::fwrite(dump.data(), 1, dump.size(), stdout);
  }
  view_destroy(view);
  return status;
}

}  // namespace dunmere::tools
