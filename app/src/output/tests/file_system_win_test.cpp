/*
 * Tests Win32FileSystem against a real temporary folder supplied by TempFolderTest. It covers
 * exclusive file creation, nested folder creation, listing, existence checks, path joining and a
 * save_in_folder run over the real folder. Each failure is checked for the form the user sees: one
 * line of system prose, not the "error N" fallback that system_message_text gives for a code with
 * no message. The last test calls system_message_text directly, once with a known code and once
 * with a code that has no text.
 */
#include "output/file_system_win.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "test_support_win.hpp"
#include "win/system_error_text_win.hpp"

namespace zm::test {
namespace {

using Win32FileSystemTest = TempFolderTest;

// The bytes are deterministic and change along the file. Because 131 is odd, i * 131 cycles
// through all 256 byte values, and the i >> 12 term shifts that cycle by one every 4096 bytes.
// Bytes 0, 1 and 2 are 0, 131 and 6, and byte 4096 is 1 rather than 0, so a repeated or misplaced
// block changes the contents.
Bytes pattern(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 131 + (i >> 12));
  return bytes;
}

// A system text as the user sees it: one piece of prose, not a fallback code.
void expect_system_text(const ErrorText& error) {
  EXPECT_FALSE(error.is_key());
  const std::string& text = error.raw();
  EXPECT_FALSE(text.empty());
  // "error " is the fallback form checked at the end of this file, so a real system message must
  // never look like it.
  EXPECT_FALSE(text.starts_with("error ")) << text;
  // Any CR or LF fails the check, including a trailing line break left on the system text.
  EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
}

TEST_F(Win32FileSystemTest, CreateNewFileWritesEveryByteAndNeverTruncates) {
  Win32FileSystem fs;
  const std::string file = path(L"Z-001.png");
  // The size is just above 3 MiB and not a round number, so the comparison also catches a file cut
  // short at a block boundary.
  const Bytes first = pattern(3 * 1024 * 1024 + 17);

  ASSERT_TRUE(fs.create_new_file(file, first).has_value());
  EXPECT_EQ(read_file(file), first);

  // A second create at the same name must fail as AlreadyExists and leave the 3 MiB contents in
  // place, not cut them down to the 10 new bytes.
  const auto again = fs.create_new_file(file, pattern(10));
  ASSERT_FALSE(again.has_value());
  EXPECT_EQ(again.error().kind, FileSystem::CreateError::AlreadyExists);
  expect_system_text(again.error().text);
  EXPECT_EQ(read_file(file), first) << "the existing file was touched";
}

TEST_F(Win32FileSystemTest, CreateNewFileWritesAnEmptyFile) {
  Win32FileSystem fs;
  ASSERT_TRUE(fs.create_new_file(path(L"empty.bin"), {}).has_value());
  EXPECT_EQ(read_file(path(L"empty.bin")), Bytes{});
}

TEST_F(Win32FileSystemTest, CreateDirectoriesMakesEveryMissingFolder) {
  // The cases mix backslashes, forward slashes with a trailing separator, Korean names with
  // spaces, and a doubled trailing backslash.
  const std::wstring cases[] = {L"a\\b\\c", L"x/y/z/", L"캡처 폴더\\하위\\더 깊이", L"trailing\\\\"};
  Win32FileSystem fs;
  for (const std::wstring& relative : cases) {
    const std::string folder = path(relative);
    SCOPED_TRACE(folder);
    const auto made = fs.create_directories(folder);
    ASSERT_TRUE(made.has_value()) << made.error().raw();
    EXPECT_TRUE(is_directory(folder));
    // Calling it again on a folder that now exists must still succeed.
    EXPECT_TRUE(fs.create_directories(folder).has_value()) << "an existing folder is fine";
  }
}

TEST_F(Win32FileSystemTest, PlacesUnderAFileGiveTheSystemsText) {
  Win32FileSystem fs;
  write_file(path(L"plain.txt"), "keep");

  // create_directories fails with a bare ErrorText, while create_new_file fails with a
  // CreateFailure that pairs a kind with the text.
  const auto onto_file = fs.create_directories(path(L"plain.txt"));
  ASSERT_FALSE(onto_file.has_value());
  expect_system_text(onto_file.error());

  const auto below_file = fs.create_directories(path(L"plain.txt\\sub\\deeper"));
  ASSERT_FALSE(below_file.has_value());
  expect_system_text(below_file.error());

  const auto file_below_file = fs.create_new_file(path(L"plain.txt\\Z-001.png"), pattern(5));
  ASSERT_FALSE(file_below_file.has_value());
  // A parent that is a file and a missing parent both come back as Other, not AlreadyExists, so
  // save_in_folder reports them instead of moving on to another name.
  EXPECT_EQ(file_below_file.error().kind, FileSystem::CreateError::Other);
  expect_system_text(file_below_file.error().text);

  const auto missing_folder = fs.create_new_file(path(L"missing\\Z-001.png"), pattern(5));
  ASSERT_FALSE(missing_folder.has_value());
  EXPECT_EQ(missing_folder.error().kind, FileSystem::CreateError::Other);
  expect_system_text(missing_folder.error().text);

  EXPECT_EQ(read_file(path(L"plain.txt")), (Bytes{'k', 'e', 'e', 'p'}));
}

TEST_F(Win32FileSystemTest, ListsNamesAndTellsWhatExists) {
  Win32FileSystem fs;
  write_file(path(L"Z-007.png"), "x");
  write_file(path(L"사진.jpg"), "y");
  ASSERT_TRUE(fs.create_directories(path(L"Z-100.d")).has_value());

  std::vector<std::string> names = fs.list_names(path());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Z-007.png", "Z-100.d", "사진.jpg"}));
  // A missing folder, or a path that names a file, lists as empty rather than failing.
  EXPECT_TRUE(fs.list_names(path(L"missing")).empty());
  EXPECT_TRUE(fs.list_names(path(L"Z-007.png")).empty());

  struct Case {
    std::wstring relative;
    bool exists;
  };
  const Case cases[] = {{L"Z-007.png", true}, {L"사진.jpg", true},       {L"Z-100.d", true},
                        {L"Z-008.png", false}, {L"Z-007.png\\x", false}, {L"missing\\x", false}};
  // exists is true for files and folders alike, and false for a free name or any path below a file
  // or a missing folder.
  for (const Case& c : cases) EXPECT_EQ(fs.exists(path(c.relative)), c.exists) << from_wide(c.relative);
}

TEST(Win32FileSystem, JoinsWithOneBackslash) {
  Win32FileSystem fs;
  // A backslash is added only when the folder does not already end in a separator, and a forward
  // slash is kept as given.
  EXPECT_EQ(fs.join("C:\\shots", "Z-001.png"), "C:\\shots\\Z-001.png");
  EXPECT_EQ(fs.join("C:\\shots\\", "Z-001.png"), "C:\\shots\\Z-001.png");
  EXPECT_EQ(fs.join("C:/shots/", "Z-001.png"), "C:/shots/Z-001.png");
  EXPECT_EQ(fs.join("C:\\", "Z-001.png"), "C:\\Z-001.png");
}

// The naming rules over the real folder: the listing feeds the sequence, and
// a missing save folder is created on the way.
TEST_F(Win32FileSystemTest, SavingContinuesTheSequenceFoundInTheFolder) {
  Win32FileSystem fs;
  write_file(path(L"Z-007.png"), "7");
  write_file(path(L"Z-12.jpg"), "12");
  write_file(path(L"Z-x.png"), "x");
  const LocalStamp stamp{2024, 4, 6, 11, 9, 30, 15};

  // Sequence1 continues after the highest number found: Z-12 outranks Z-007 and Z-x is skipped,
  // giving Z-013.
  const auto saved = save_in_folder(fs, path(), FileNaming::Sequence1, "png", stamp, pattern(100));
  ASSERT_TRUE(saved.has_value()) << saved.error().raw();
  EXPECT_EQ(*saved, path(L"Z-013.png"));
  EXPECT_EQ(read_file(*saved), pattern(100));

  // The missing nested folder is created, and Sequence2 in an empty folder starts at 001.
  const auto nested = save_in_folder(fs, path(L"new\\folder"), FileNaming::Sequence2, "bmp", stamp, pattern(3));
  ASSERT_TRUE(nested.has_value()) << nested.error().raw();
  EXPECT_EQ(*nested, path(L"new\\folder\\Z-001.bmp"));
}

TEST(SystemMessageText, HasNoLineBreakAndFallsBackToTheCode) {
  expect_system_text(ErrorText::finished(system_message_text(ERROR_FILE_NOT_FOUND)));
  // 0x2FFFFFFF has no system message, so the text falls back to "error " followed by the code in
  // decimal, 805306367.
  EXPECT_EQ(system_message_text(0x2FFFFFFF), "error 805306367");
}

}  // namespace
}  // namespace zm::test
