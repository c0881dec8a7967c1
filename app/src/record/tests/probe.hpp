#pragma once
// Reading a video back with Debian's ffprobe, the way a player would.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace zm::test {

inline std::optional<std::string> command_output(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  if (!pipe) return std::nullopt;
  std::string out;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe.get())) out.append(buffer, n);
  return out;
}

inline std::string quoted(const std::string& path) {
  std::string q = "'";
  for (const char c : path) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// The number of pictures that decode; nullopt when the file does not.
inline std::optional<int> decoded_frames(const std::string& path) {
  const auto out = command_output("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                  "stream=nb_read_frames -of csv=p=0 " + quoted(path) + " 2>/dev/null");
  if (!out || out->empty()) return std::nullopt;
  try {
    return std::stoi(*out);
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace zm::test
