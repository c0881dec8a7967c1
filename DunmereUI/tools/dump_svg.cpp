// dunmere_dump --svg FILE|-: reads the file with the engine's SVG reader
// and prints its size, view box and every shape (paint, line style,
// transform, path), to see why a picture draws the way it does.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "dump_modes.hpp"
#include "svg/document.hpp"
#include "svg/dump.hpp"
#include "svg/svg.hpp"

namespace dunmere::tools {

int dump_svg(const char* path) {
  std::string text;
  errno = 0;
  if (!read_input(path, text)) return refuse(std::string("cannot read '") + path + "': " + std::strerror(errno));
  svg::SvgDocument* document = nullptr;
  switch (svg::svg_parse(text.data(), text.size(), document)) {
    case svg::SvgStatus::Ok:
      break;
    case svg::SvgStatus::NoSvgElement:
      return refuse(std::string("cannot parse SVG '") + path + "': no svg element");
    case svg::SvgStatus::OutOfMemory:
      return refuse(std::string("cannot parse SVG '") + path + "': out of memory");
  }
  std::string out(svg::svg_dump(*document, nullptr, 0) + 1, '\0');
  out.resize(svg::svg_dump(*document, out.data(), out.size()));
  svg::svg_destroy(document);
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

}  // namespace dunmere::tools
