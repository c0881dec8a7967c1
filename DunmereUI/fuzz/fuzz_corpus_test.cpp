// A fuzzer's saved inputs, replayed on every test run with the ordinary
// compiler (and under the sanitizer build): what once made the engine
// misbehave, or reached a new corner of it, must keep passing without a
// fuzzer at hand. Each fuzzer is linked into its own executable, which names
// the suite and the folder (DUNMERE_FUZZ_SUITE, DUNMERE_FUZZ_CORPUS).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

TEST(DUNMERE_FUZZ_SUITE, EveryInputRunsWithoutAFault) {
  const std::filesystem::path folder = DUNMERE_FUZZ_CORPUS;
  // A missing or empty folder would otherwise pass without replaying anything.
  ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
  std::vector<std::filesystem::path> inputs;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.is_regular_file()) inputs.push_back(entry.path());
  }
  ASSERT_FALSE(inputs.empty()) << folder;
  // Directory order differs between file systems; a failure should name the
  // same input first everywhere.
  std::sort(inputs.begin(), inputs.end());
  for (const auto& path : inputs) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SCOPED_TRACE(path.filename().string());
    // A fault aborts the process (the fuzzer's own checks) or is reported
    // by the sanitizers; the return value is always 0.
    EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.data(), bytes.size()), 0);
  }
}

}  // namespace
