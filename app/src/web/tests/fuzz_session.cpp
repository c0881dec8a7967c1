// Feeds arbitrary bytes to a session with a running capture, as the browser's
// answers, to show that nothing it sends can throw or crash. Each input is
// split at NUL bytes into several messages, so ids that match the pending
// commands (1, 2, ...) reach every kind of answer.
//
// Built by hand with clang (the project's builds use GCC, which has no
// libFuzzer), from the repository's root, all on one line:
//   clang++ -std=c++2b -g -O1 -fsanitize=fuzzer,address,undefined
//     -Iapp/src -Icore/src app/src/web/tests/fuzz_session.cpp app/src/web/devtools_session.cpp
//     app/src/web/base64.cpp app/src/web/message_assembly.cpp -o /tmp/fuzz_session
// then run for minutes over the saved inputs, and keep what it adds:
//   /tmp/fuzz_session -max_total_time=300 /tmp/new_inputs app/src/web/tests/fuzz_corpus/session
//   /tmp/fuzz_session -merge=1 app/src/web/tests/fuzz_corpus/session /tmp/new_inputs
// The saved inputs run as an ordinary test (web_fuzz_corpus_tests).
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "web/devtools_session.hpp"
#include "web/message_assembly.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto now = zm::SessionClock::time_point{};
  zm::DevToolsSession session([&] { return now; });
  session.on_capture();
  zm::MessageAssembler assembler(1 << 16);
  std::span<const std::uint8_t> rest(data, size);
  while (true) {
    std::size_t cut = 0;
    while (cut < rest.size() && rest[cut] != 0) ++cut;
    // The receiver's path: repair, then the session.
    auto message = assembler.add(rest.first(cut), true);
    if (message) {
      if (auto* text = std::get_if<zm::session_message::Text>(&*message)) {
        session.on_text(text->text);
      } else {
        session.on_oversized();
      }
    }
    now += std::chrono::milliseconds(100);
    auto out = session.on_tick();
    if (out.raise_window) session.on_raise_outcome(zm::RaiseOutcome::Raised);
    if (!session.capturing()) session.on_capture();
    if (cut == rest.size()) break;
    rest = rest.subspan(cut + 1);
  }
  session.on_loop_end();
  return 0;
}
