// A fuzzer's saved inputs, replayed on every test run with the ordinary
// compiler: what once made a parser or the session misbehave, or reached a
// new corner of it, must keep passing without a fuzzer at hand. Each fuzz
// entry is linked into its own executable, which names the suite and the
// folder (ZM_WEB_FUZZ_SUITE, ZM_WEB_FUZZ_CORPUS).
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

TEST(ZM_WEB_FUZZ_SUITE, EveryInputIsHandledWithoutAFault) {
  const std::filesystem::path folder = ZM_WEB_FUZZ_CORPUS;
  // A missing or empty folder would otherwise pass without replaying anything.
  ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
  ASSERT_FALSE(std::filesystem::is_empty(folder)) << folder;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SCOPED_TRACE(entry.path().filename().string());
    EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.data(), bytes.size()), 0);
  }
}

}  // namespace
