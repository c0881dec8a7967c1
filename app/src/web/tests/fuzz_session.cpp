// Feeds arbitrary bytes to a session with a running capture, as the browser's
// answers, to show that nothing it sends can throw or crash. Each input is
// split at NUL bytes into several messages, so ids that match the pending
// commands (1, 2, ...) reach every kind of answer.
//
// Two sessions take the same messages: one parses every answer whole, the
// other cuts strings of a few bytes out of any answer of a few dozen (the
// path large screenshot answers take). Any difference in what they send or
// report is a fault of the cut, and stops the run.
//
// Built by hand with clang (the project's builds use GCC, which has no
// libFuzzer), from the repository's root, all on one line:
//   clang++ -std=c++2b -g -O1 -fsanitize=fuzzer,address,undefined
//     -Iapp/src -Icore/src app/src/web/tests/fuzz_session.cpp app/src/web/devtools_session.cpp
//     app/src/web/base64.cpp app/src/web/message_assembly.cpp app/src/web/long_strings.cpp -o /tmp/fuzz_session
// then run for minutes over the saved inputs, and keep what it adds:
//   /tmp/fuzz_session -max_total_time=300 /tmp/new_inputs app/src/web/tests/fuzz_corpus/session
//   /tmp/fuzz_session -merge=1 app/src/web/tests/fuzz_corpus/session /tmp/new_inputs
// The saved inputs run as an ordinary test (web_fuzz_corpus_tests).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <span>
#include <string_view>

#include "web/devtools_session.hpp"
#include "web/message_assembly.hpp"

namespace {

void expect_same(const zm::SessionOutput& whole, const zm::SessionOutput& cut) {
  if (whole.commands == cut.commands && whole.result == cut.result && whole.raise_window == cut.raise_window) return;
  std::fprintf(stderr, "the session answered differently once strings were cut\n");
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto now = zm::SessionClock::time_point{};
  zm::DevToolsSession whole([&] { return now; });
  constexpr auto kNever = std::numeric_limits<std::size_t>::max();
  whole.set_cut_limits(zm::CutLimits{kNever, kNever});
  zm::DevToolsSession cut([&] { return now; });
  cut.set_cut_limits(zm::CutLimits{32, 4});
  const auto both = [&](auto&& event) { expect_same(event(whole), event(cut)); };

  both([](zm::DevToolsSession& s) { return s.on_capture(); });
  zm::MessageAssembler assembler(1 << 16);
  std::span<const std::uint8_t> rest(data, size);
  while (true) {
    std::size_t end = 0;
    while (end < rest.size() && rest[end] != 0) ++end;
    // The receiver's path: repair, then the session.
    auto message = assembler.add(rest.first(end), true);
    if (message) {
      if (auto* text = std::get_if<zm::session_message::Text>(&*message)) {
        both([&](zm::DevToolsSession& s) { return s.on_text(text->text); });
      } else {
        both([](zm::DevToolsSession& s) { return s.on_oversized(); });
      }
    }
    now += std::chrono::milliseconds(100);
    const zm::SessionOutput ticked = whole.on_tick();
    expect_same(ticked, cut.on_tick());
    if (ticked.raise_window) {
      whole.on_raise_outcome(zm::RaiseOutcome::Raised);
      cut.on_raise_outcome(zm::RaiseOutcome::Raised);
    }
    if (!whole.capturing()) both([](zm::DevToolsSession& s) { return s.on_capture(); });
    if (end == rest.size()) break;
    rest = rest.subspan(end + 1);
  }
  both([](zm::DevToolsSession& s) { return s.on_loop_end(); });
  return 0;
}
