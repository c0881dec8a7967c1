// Feeds arbitrary bytes to parse_devtools_port as the browser's
// DevToolsActivePort file. Besides not crashing: what is accepted is a port
// the browser could listen on and a plain path, the address built from it
// can only ever lead to 127.0.0.1, on that port and that path, and a file
// cut before its first line ends is never taken (the browser may still be
// writing it).
//
// Built by hand with clang (see fuzz_session.cpp and fuzz_endpoint.cpp, whose
// parser this one's address goes through), from the repository's root:
//   clang++-14 -std=c++2b -g -O1 -fsanitize=fuzzer,address,undefined
//     -Iapp/src/web/tests/fuzz_support -Iapp/src app/src/web/tests/fuzz_port.cpp
//     app/src/web/devtools_port.cpp app/src/web/endpoint.cpp -o /tmp/fuzz_port
//   /tmp/fuzz_port -max_total_time=180 /tmp/new_inputs app/src/web/tests/fuzz_corpus/port
//   /tmp/fuzz_port -merge=1 app/src/web/tests/fuzz_corpus/port /tmp/new_inputs
// The saved inputs run as an ordinary test (web_fuzz_port_corpus_tests).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "web/devtools_port.hpp"
#include "web/endpoint.hpp"

namespace {

void check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "port file: %s\n", what);
  std::abort();
}

bool plain_path_char(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("-._~!$&'()*+,;=:@%/").find(c) != std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view contents(reinterpret_cast<const char*>(data), size);
  const auto port = zm::parse_devtools_port(contents);
  if (!port) return 0;
  check(port->port != 0, "port 0 is what was asked for, not where it listens");
  check(port->path.starts_with("/"), "the path is absolute");
  for (char c : port->path) check(plain_path_char(c), "the path holds only plain URL characters");

  const std::size_t line_end = contents.find('\n');
  check(line_end != std::string_view::npos, "the first line is complete");
  check(!zm::parse_devtools_port(contents.substr(0, line_end)), "a first line still being written is not taken");

  const std::string address = zm::devtools_endpoint(*port);
  const auto endpoint = zm::parse_endpoint(address);
  check(endpoint.has_value(), "the address is well formed");
  check(endpoint->host == "127.0.0.1", "the address leads to loopback only");
  check(endpoint->port == port->port, "on the browser's port");
  check(endpoint->path == port->path, "and its path");
  return 0;
}
