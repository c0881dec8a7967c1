#pragma once
// The committed raster fixtures, read under Wine through the Z: drive that
// maps the build machine's root.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace dunmere::image::testing {

// Empty when the file cannot be read (the tests then fail on the sizes).
inline std::vector<std::uint8_t> fixture_bytes(const char* file_name) {
  std::string path = std::string("Z:") + DUNMERE_IMAGE_FIXTURES + "/" + file_name;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  std::ifstream file(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace dunmere::image::testing
