// Feeds arbitrary text to parse_endpoint as the browser's DevTools address.
// Besides not crashing: an address that is accepted reads back the same when
// written out again in full, and one that is refused names itself in the
// detail the user reads.
//
// Built by hand with clang (see fuzz_session.cpp), from the repository's
// root, all on one line; fuzz_support stands in for std::expected, which
// clang 14 cannot compile from libstdc++:
//   clang++-14 -std=c++2b -g -O1 -fsanitize=fuzzer,address,undefined
//     -Iapp/src/web/tests/fuzz_support -Iapp/src app/src/web/tests/fuzz_endpoint.cpp
//     app/src/web/endpoint.cpp -o /tmp/fuzz_endpoint
//   /tmp/fuzz_endpoint -max_total_time=180 /tmp/new_inputs app/src/web/tests/fuzz_corpus/endpoint
//   /tmp/fuzz_endpoint -merge=1 app/src/web/tests/fuzz_corpus/endpoint /tmp/new_inputs
// The saved inputs run as an ordinary test (web_fuzz_endpoint_corpus_tests).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "web/endpoint.hpp"

namespace {

void check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "endpoint: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view url(reinterpret_cast<const char*>(data), size);
  const auto endpoint = zm::parse_endpoint(url);
  if (!endpoint) {
    check(endpoint.error().ends_with(url), "the detail names the address");
    return 0;
  }
  check(url.starts_with("ws://"), "only ws:// addresses");
  check(!endpoint->host.empty(), "a host");
  check(endpoint->host.find('/') == std::string::npos, "the host holds no part of the path");
  check(endpoint->path.starts_with("/"), "the path is absolute");
  const std::string written = "ws://" + endpoint->host + ":" + std::to_string(endpoint->port) + endpoint->path;
  const auto again = zm::parse_endpoint(written);
  check(again.has_value(), "written out in full it is accepted again");
  check(again->host == endpoint->host && again->port == endpoint->port && again->path == endpoint->path,
        "written out in full it reads the same");
  return 0;
}
