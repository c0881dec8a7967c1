// The session's handling of a screenshot answer, the biggest message a web
// capture gets (a 1000 x 15000 page's PNG is tens of megabytes as base64):
// parsed whole by the JSON library against its long string cut out first
// and decoded straight from the text. Time per answer and the bytes held at
// the peak, counted at the allocator (this executable replaces operator new).
//
//   build/native/bin/zm_bench_web_answer --benchmark_min_time=1
//
// Counters: answer_MB (the text), png_MB (decoded), extra_peak_MB (the most
// held at once beyond the text itself, which the receiver owns anyway).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bench_random.hpp"
#include "web/base64.hpp"
#include "web/devtools_session.hpp"
#include "web/long_strings.hpp"
#include "web/tests/encode_base64.hpp"

namespace {

std::atomic<std::int64_t> g_live{0};
std::atomic<std::int64_t> g_peak{0};

}  // namespace

// Live bytes as glibc's allocator sees them (its usable size of each block).
// The replacements hand out malloc'd blocks and give them back with free;
// GCC cannot see that the pair matches.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  const auto bytes = static_cast<std::int64_t>(malloc_usable_size(block));
  const std::int64_t live = g_live.fetch_add(bytes, std::memory_order_relaxed) + bytes;
  std::int64_t peak = g_peak.load(std::memory_order_relaxed);
  while (live > peak && !g_peak.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
  }
  return block;
}

void operator delete(void* p) noexcept {
  if (p == nullptr) return;
  g_live.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
  std::free(p);
}

void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {


// A screenshot answer of about `megabytes` MB, the way chromium writes it,
// made once per size (random bytes: a PNG's deflate stream looks like that).
const std::string& screenshot_answer(int megabytes) {
  static std::map<int, std::string> made;
  auto found = made.find(megabytes);
  if (found != made.end()) return found->second;
  std::vector<std::uint8_t> png(static_cast<std::size_t>(megabytes) * 1'000'000 / 4 * 3);
  zm::bench::Rng rng{0x5eed1234u + static_cast<std::uint32_t>(megabytes)};
  for (auto& byte : png) byte = static_cast<std::uint8_t>(rng.next() >> 24);
  std::string text = R"({"id":5,"result":{"data":")" + zm::test::encode_base64(png) + R"("},"sessionId":"4F1D7C2A9B"})";
  return made.emplace(megabytes, std::move(text)).first->second;
}

// A session brought up to its screenshot request (id 5).
std::unique_ptr<zm::DevToolsSession> session_awaiting_screenshot(const zm::CutLimits& limits) {
  auto session = std::make_unique<zm::DevToolsSession>([] { return zm::SessionClock::time_point{}; });
  session->set_cut_limits(limits);
  session->on_capture();
  session->on_text(R"({"id":1,"result":{"targetInfos":[{"targetId":"T1","type":"page","url":"http://127.0.0.1/"}]}})");
  session->on_text(R"({"id":2,"result":{"sessionId":"4F1D7C2A9B"}})");
  session->on_text(
      R"({"id":3,"result":{"result":{"type":"object","value":{"v":"visible","f":true,"d":1}}},"sessionId":"4F1D7C2A9B"})");
  session->on_text(
      R"({"id":4,"result":{"cssContentSize":{"x":0,"y":0,"width":1000,"height":15000}},"sessionId":"4F1D7C2A9B"})");
  return session;
}

void run_answer(benchmark::State& state, const zm::CutLimits& limits) {
  const std::string& text = screenshot_answer(static_cast<int>(state.range(0)));
  std::int64_t extra_peak = 0;
  std::size_t png_bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto session = session_awaiting_screenshot(limits);
    const std::int64_t before = g_live.load();
    g_peak.store(before);
    state.ResumeTiming();
    zm::SessionOutput out = session->on_text(text);
    state.PauseTiming();
    extra_peak = std::max(extra_peak, g_peak.load() - before);
    auto* picture = out.result ? std::get_if<zm::web_result::Picture>(&*out.result) : nullptr;
    if (picture == nullptr) {
      const auto* failure = out.result ? std::get_if<zm::web_result::Error>(&*out.result) : nullptr;
      state.SkipWithError(failure ? (failure->key + " " + failure->detail.substr(0, 80)).c_str() : "no result");
      break;
    }
    png_bytes = picture->png.size();
    out = {};
    session.reset();
    state.ResumeTiming();
  }
  state.counters["answer_MB"] = static_cast<double>(text.size()) / 1e6;
  state.counters["png_MB"] = static_cast<double>(png_bytes) / 1e6;
  state.counters["extra_peak_MB"] = static_cast<double>(extra_peak) / 1e6;
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

// The whole answer through the JSON library, as before the cut existed.
void BM_ScreenshotAnswerParsedWhole(benchmark::State& state) {
  constexpr auto kNever = std::numeric_limits<std::size_t>::max();
  run_answer(state, zm::CutLimits{kNever, kNever});
}
BENCHMARK(BM_ScreenshotAnswerParsedWhole)->Arg(40)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScreenshotAnswerCut(benchmark::State& state) { run_answer(state, zm::CutLimits{}); }
BENCHMARK(BM_ScreenshotAnswerCut)->Arg(40)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

// The parts of the cut path: finding and cutting the string, and decoding.
void BM_CutOnly(benchmark::State& state) {
  const std::string& text = screenshot_answer(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(zm::cut_long_strings(text));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_CutOnly)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Base64Only(benchmark::State& state) {
  const std::string& text = screenshot_answer(static_cast<int>(state.range(0)));
  const zm::CutText cut = zm::cut_long_strings(text);
  for (auto _ : state) benchmark::DoNotOptimize(zm::decode_base64_strict(cut.strings.at(0)));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_Base64Only)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
