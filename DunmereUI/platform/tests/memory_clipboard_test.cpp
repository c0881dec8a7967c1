/*
 * Tests the in-memory clipboard through read_text, which turns read's callback into an optional
 * string: nullopt when read reports nothing, otherwise exactly the bytes the sink received. The
 * cases cover the unwritten state, replacement with arbitrary bytes, an empty write, independence
 * from the caller's buffer, and failed or refused writes that must leave the earlier content as it
 * was.
 */
#include "platform/memory_clipboard.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "dom/alloc.hpp"
#include "dom/last_error.hpp"

namespace dunmere::platform {
namespace {

std::optional<std::string> read_text(MemoryClipboard& clipboard) {
  std::string text;
  const bool had = clipboard.read(
      [](void* context, const char* bytes, std::size_t length) {
        // assign with an explicit length copies embedded NULs and 0xFF bytes too, which the
        // verbatim case depends on.
        static_cast<std::string*>(context)->assign(bytes, length);
      },
      &text);
  if (!had) return std::nullopt;
  return text;
}

TEST(MemoryClipboard, EmptyUntilWritten) {
  MemoryClipboard clipboard;
  EXPECT_EQ(read_text(clipboard), std::nullopt);
}

TEST(MemoryClipboard, WriteReplacesAndKeepsBytesVerbatim) {
  MemoryClipboard clipboard;
  ASSERT_EQ(clipboard.write("first", 5), EngineStatus::Ok);
  EXPECT_EQ(read_text(clipboard), "first");
  const std::string second("a\0b\xFF", 4);
  ASSERT_EQ(clipboard.write(second.data(), second.size()), EngineStatus::Ok);
  EXPECT_EQ(read_text(clipboard), second);
  // Empty text is still text, as on the system clipboard.
  ASSERT_EQ(clipboard.write(nullptr, 0), EngineStatus::Ok);
  EXPECT_EQ(read_text(clipboard), "");
}

TEST(MemoryClipboard, OwnsItsCopy) {
  MemoryClipboard clipboard;
  std::string source = "copied";
  ASSERT_EQ(clipboard.write(source.data(), source.size()), EngineStatus::Ok);
  source.assign("XXXXXX");
  EXPECT_EQ(read_text(clipboard), "copied");
}

TEST(MemoryClipboard, FailedWriteKeepsTheOldText) {
  MemoryClipboard clipboard;
  ASSERT_EQ(clipboard.write("kept", 4), EngineStatus::Ok);
  {
    // Makes the copy inside write fail for as long as this object lives, so the old text must
    // survive the failed replacement.
    dom::ScopedAllocationFailure failure(1);
    EXPECT_EQ(clipboard.write("lost", 4), EngineStatus::OutOfMemory);
  }
  EXPECT_STREQ(last_error(), "out of memory");
  EXPECT_EQ(read_text(clipboard), "kept");
  // length + 1 would wrap to zero here; write refuses SIZE_MAX before allocating, so the one-byte
  // text is never read.
  EXPECT_EQ(clipboard.write("x", SIZE_MAX), EngineStatus::OutOfMemory);
  EXPECT_EQ(read_text(clipboard), "kept");
}

TEST(MemoryClipboard, NullTextWithLengthIsRefused) {
  MemoryClipboard clipboard;
  EXPECT_EQ(clipboard.write(nullptr, 3), EngineStatus::BadArgument);
  EXPECT_EQ(read_text(clipboard), std::nullopt);
}

}  // namespace
}  // namespace dunmere::platform
