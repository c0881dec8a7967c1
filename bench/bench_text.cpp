// Text conversion sits on every registry read and every window message that
// carries text, so its cost is kept in view.
#include <benchmark/benchmark.h>

#include <string>

#include "text/utf16.hpp"

namespace {

void BM_Utf16ToUtf8(benchmark::State& state) {
  std::u16string text;
  for (int i = 0; i < state.range(0); ++i) text += (i % 3 == 0) ? u'\uD55C' : u'a';
  for (auto _ : state) benchmark::DoNotOptimize(zm::utf16_to_utf8(text));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size() * 2));
}
BENCHMARK(BM_Utf16ToUtf8)->Arg(64)->Arg(64 * 1024);

}  // namespace
