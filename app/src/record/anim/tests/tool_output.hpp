#pragma once
// Running the machine's own tools (gifsicle, webpmux, PIL) on what the
// writers made.
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace zm::anim_test {

inline bool have_program(const std::string& path) { return ::access(path.c_str(), X_OK) == 0; }

// What the command printed on its standard output, or nothing when it could
// not be started.
inline std::optional<std::string> tool_output(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  if (!pipe) return std::nullopt;
  std::string out;
  char buffer[4096];
  while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe.get())) out.append(buffer, n);
  return out;
}

}  // namespace zm::anim_test
