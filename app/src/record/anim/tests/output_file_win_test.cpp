// The program's output file for animations, under Wine: UTF-16 paths, the
// two ways of coming to be, what other programs may do meanwhile, and the
// WebP writer writing through it.
#include "record/anim/output_file_win.hpp"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "output/messages.hpp"
#include "record/anim/webp_writer.hpp"
#include "win/wide.hpp"
#include "win_test_support.hpp"

namespace zm {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies the characters as bytes with no terminator, so file contents compare directly against
// plain text.
Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

// A fresh folder whose name is not ASCII (Korean, an umlaut, a space), so
// every path below it only works as UTF-16.
class Win32OutputFileTest : public ::testing::Test {
 protected:
  // Makes a folder under the temp path whose name holds Korean, an umlaut and spaces, made unique
  // by the process id and a counter that rises with each test in the process.
  void SetUp() override {
    wchar_t base[MAX_PATH + 1] = {};
    // n counts the characters written, without the terminator; zero means the call failed.
    const DWORD n = GetTempPathW(MAX_PATH, base);
    ASSERT_GT(n, 0u);
    folder_ = std::wstring(base, n) + L"zm 녹화 Ä-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
              std::to_wstring(++counter_);
    // CreateDirectoryW fails when the folder already exists, so a leftover folder with the same
    // name stops the test here.
    ASSERT_TRUE(CreateDirectoryW(folder_.c_str(), nullptr));
  }
  // Deletes only the plain files directly inside the folder, then the folder itself;
  // RemoveDirectoryW quietly fails if anything is left, such as a file still held open.
  void TearDown() override {
    WIN32_FIND_DATAW found{};
    const HANDLE raw = FindFirstFileW((folder_ + L"\\*").c_str(), &found);
    if (raw != INVALID_HANDLE_VALUE) {
      const UniqueFind find(raw);
      do {
        const std::wstring name = found.cFileName;
        // The listing also returns the . and .. entries, which must not be deleted.
        if (name != L"." && name != L"..") DeleteFileW((folder_ + L"\\" + name).c_str());
      } while (FindNextFileW(find.get(), &found));
    }
    RemoveDirectoryW(folder_.c_str());
  }

  std::wstring wide(std::wstring_view name) const { return folder_ + L"\\" + std::wstring(name); }
  // Converts the UTF-16 path with from_wide to the narrow string the opener takes, so every opener
  // call in these tests goes through that conversion.
  std::string path(std::wstring_view name) const { return from_wide(wide(name)); }

  // CREATE_ALWAYS replaces any file of that name; an empty text leaves the empty file that
  // FillReserved expects. The handle is released when put returns.
  static void put(const std::wstring& path, std::string_view text) {
    const UniqueHandle file = adopt_file_handle(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(file);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr));
  }
  static std::optional<Bytes> contents(const std::wstring& path) { return test::read_whole_file(path); }
  // Any failure to read the attributes, a missing file included, counts as absent.
  static bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

  std::wstring folder_;
  static inline int counter_ = 0;
};

TEST_F(Win32OutputFileTest, CreateNewWritesUnderANonAsciiName) {
  const std::wstring name = L"화면 녹화 1.gif";
  auto file = open_win32_output_file(path(name), OutputFileMode::CreateNew);
  ASSERT_TRUE(file.has_value()) << file.error().raw();
  EXPECT_EQ((*file)->write(bytes_of("GIF89a")), std::nullopt);
  EXPECT_EQ((*file)->write(Bytes(70000, 0x2C)), std::nullopt);
  EXPECT_EQ((*file)->close(), std::nullopt);

  Bytes expected = bytes_of("GIF89a");
  // 6 bytes of header plus the 70000 bytes of the second write give 70006, with the tail in the
  // same 0x2C byte.
  expected.resize(70006, 0x2C);
  EXPECT_EQ(contents(wide(name)), expected);
  // Found in the folder under exactly that name.
  WIN32_FIND_DATAW found{};
  // Lists the folder instead of opening by name, so the check sees the name as it is stored on
  // disk.
  const HANDLE raw = FindFirstFileW(wide(L"*.gif").c_str(), &found);
  ASSERT_NE(raw, INVALID_HANDLE_VALUE);
  const UniqueFind find(raw);
  EXPECT_EQ(std::wstring(found.cFileName), name);
}

// Refusals carry the system's text, and what was there keeps its bytes (or
// nothing appears).
TEST_F(Win32OutputFileTest, RefusesWhatIsNotOurs) {
  struct Case {
    const char* what;
    OutputFileMode mode;
    std::optional<std::string> existing;
  };
  const Case cases[] = {
      {"a new file where one exists", OutputFileMode::CreateNew, "theirs"},
      {"a new file where an empty one exists", OutputFileMode::CreateNew, ""},
      {"a reserved file someone filled", OutputFileMode::FillReserved, "theirs"},
      {"a reserved file that is gone", OutputFileMode::FillReserved, std::nullopt},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own name, rec 1.webp to rec 4.webp, so a file left by one case cannot
    // affect the next.
    const std::wstring name = L"rec " + std::to_wstring(++n) + L".webp";
    if (c.existing) put(wide(name), *c.existing);
    auto file = open_win32_output_file(path(name), c.mode);
    ASSERT_FALSE(file.has_value());
    // A refusal must carry the system's own message, not a message key, and that message must not
    // be empty.
    EXPECT_FALSE(file.error().is_key());
    EXPECT_FALSE(file.error().raw().empty());
    if (c.existing) {
      EXPECT_EQ(contents(wide(name)), bytes_of(*c.existing));
    } else {
      EXPECT_FALSE(exists(wide(name)));
    }
  }
}

TEST_F(Win32OutputFileTest, FillReservedTakesOverTheEmptyReservation) {
  const std::wstring name = L"예약.gif";
  put(wide(name), "");
  auto file = open_win32_output_file(path(name), OutputFileMode::FillReserved);
  ASSERT_TRUE(file.has_value()) << file.error().raw();
  EXPECT_EQ((*file)->write(bytes_of("GIF89a")), std::nullopt);
  EXPECT_EQ((*file)->close(), std::nullopt);
  EXPECT_EQ(contents(wide(name)), bytes_of("GIF89a"));
}

// While the recording holds its file, others may read it but neither
// delete, rename nor write it; discarding removes it, however it was opened.
TEST_F(Win32OutputFileTest, HeldWhileOpenAndDiscardRemoves) {
  for (const OutputFileMode mode : {OutputFileMode::CreateNew, OutputFileMode::FillReserved}) {
    const std::wstring name = mode == OutputFileMode::CreateNew ? L"new.webp" : L"reserved.webp";
    // FillReserved needs an empty file to be there already; CreateNew needs the name to be free.
    if (mode == OutputFileMode::FillReserved) put(wide(name), "");
    auto file = open_win32_output_file(path(name), mode);
    ASSERT_TRUE(file.has_value()) << file.error().raw();
    ASSERT_EQ((*file)->write(bytes_of("RIFF")), std::nullopt);

    EXPECT_EQ(contents(wide(name)), bytes_of("RIFF")) << "readers are let in";
    EXPECT_FALSE(DeleteFileW(wide(name).c_str()));
    EXPECT_FALSE(MoveFileW(wide(name).c_str(), wide(L"moved.webp").c_str()));
    // Asks for every kind of sharing and is still refused, because the holder did not share
    // writing.
    const UniqueHandle writer = adopt_file_handle(CreateFileW(wide(name).c_str(), GENERIC_WRITE,
                                                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    EXPECT_FALSE(writer) << "another writer got in";

    (*file)->discard();
    EXPECT_FALSE(exists(wide(name)));
    // Also confirms that the refused move left nothing under the new name.
    EXPECT_FALSE(exists(wide(L"moved.webp")));
  }
}

// The WebP writer through the program's opener: the name is taken at the
// start, the animation lands there at the end, and a recording without
// frames leaves nothing.
TEST_F(Win32OutputFileTest, WebpWriterWritesThroughIt) {
  constexpr std::uint32_t w = 16, h = 8;
  const std::wstring name = L"움직임.webp";
  // The opener is handed in, so the writer opens its file when it is created, before any frame
  // arrives.
  auto writer = create_webp_writer(open_win32_output_file, path(name), w, h, 90, OutputFileMode::CreateNew);
  ASSERT_TRUE(writer.has_value()) << writer.error().raw();
  EXPECT_EQ(contents(wide(name)), Bytes{}) << "reserved, still empty";
  for (std::uint32_t i = 0; i < 3; ++i) {
    // Each frame is one flat value per byte (40, 120, then 200) over 16 × 8 × 4 = 512 bytes.
    Bytes frame(std::size_t{w} * h * 4, static_cast<std::uint8_t>(40 + 80 * i));
    ASSERT_EQ((*writer)->add_frame(frame, i * 100), std::nullopt);
  }
  ASSERT_EQ((*writer)->finish(300), std::nullopt);
  const Bytes bytes = contents(wide(name)).value_or(Bytes{});
  // A RIFF file holds "RIFF" in bytes 0–3, its size in bytes 4–7 and "WEBP" in bytes 8–11, so at
  // least 12 bytes are needed before the two checks below.
  ASSERT_GT(bytes.size(), 12u);
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), bytes_of("RIFF"));
  EXPECT_EQ(Bytes(bytes.begin() + 8, bytes.begin() + 12), bytes_of("WEBP"));

  const std::wstring empty = L"빈 녹화.webp";
  // Assigning drops the first writer, which has already finished.
  writer = create_webp_writer(open_win32_output_file, path(empty), w, h, 100, OutputFileMode::CreateNew);
  ASSERT_TRUE(writer.has_value()) << writer.error().raw();
  EXPECT_TRUE(exists(wide(empty)));
  // With no frames, finish reports the encode-failed key and removes its reserved file, as the
  // next line checks.
  EXPECT_EQ((*writer)->finish(0), ErrorText::key(kWebpEncodeFailedKey));
  EXPECT_FALSE(exists(wide(empty)));
}

}  // namespace
}  // namespace zm
