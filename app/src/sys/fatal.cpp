#include "sys/fatal.hpp"

#include <cstdio>
#include <cstdlib>

namespace zm {

// Stand-in until the crash reporter takes fatal errors over: the message is
// all a developer gets, so it goes out unbuffered before the process dies.
void fatal_error(std::string_view message) {
  std::fwrite(message.data(), 1, message.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
  std::abort();
}

}  // namespace zm
