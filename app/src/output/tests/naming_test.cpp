/*
 * Tests the naming rules. sequence_number parses the number in a "Z-" name, sequence_name and
 * date_time_name build names, unique_file_path picks a free name and creates the folder, and
 * save_in_folder writes the bytes under that name. Most tests run PosixFileSystem in a fresh
 * TempFolder and compare errors with std::system_category messages. Two subclasses drive the retry
 * logic. InterloperFileSystem plants a file at the chosen name just before the real exclusive
 * create. ScriptedFileSystem fails every create in memory. Together they show that save_in_folder
 * moves to the next candidate only on AlreadyExists and otherwise stops, reporting the path and
 * the text.
 */
#include "output/naming.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "output/posix_file_system.hpp"
#include "temp_folder.hpp"

namespace zm {
namespace {

using test::read_text;
using test::TempFolder;
using test::write_text;

// The second field is the millisecond, as the date_time_name cases show: {987, 0, 1, 2, ...}
// yields 09870102 and a 999 in that place yields the trailing 999.
constexpr LocalStamp kStamp{2024, 4, 6, 11, 9, 30, 15};  // 2024-06-11 09:30:15.004

// Expected error texts come from the same system category as the real failure, so no
// locale-specific wording is written into the tests.
std::string system_text(int error) { return std::system_category().message(error); }

TEST(SequenceNumber, ReadsTheSignedNumberBeforeTheFirstDot) {
  struct Case {
    std::string_view name;
    std::optional<std::int32_t> number;
  };
  // After the exact, case-sensitive "Z-" prefix, everything up to the first dot must be one
  // optional sign followed by digits and must fit in int32; anything else gives nullopt. For
  // example, "Z-1.2.png" reads 1, while "Z-5" has no dot and gives nothing.
  const Case cases[] = {
      {"Z-007.png", 7},
      {"Z-12.jpg", 12},
      {"Z-0.txt", 0},
      {"Z-1.2.png", 1},  // up to the first dot
      {"Z-+5.png", 5},
      {"Z--5.png", -5},
      {"Z-2147483647.png", 2147483647},
      {"Z--2147483648.png", -2147483647 - 1},
      {"Z-2147483648.png", std::nullopt},  // past the signed 32-bit range
      {"Z--2147483649.png", std::nullopt},
      {"Z-99999999999999999999.png", std::nullopt},
      {"Z-x.png", std::nullopt},
      {"Z-5a.png", std::nullopt},
      {"Z- 5.png", std::nullopt},
      {"Z-.png", std::nullopt},
      {"Z-+.png", std::nullopt},
      {"Z-+-5.png", std::nullopt},
      {"Z-5", std::nullopt},  // no dot
      {"z-5.png", std::nullopt},
      {"XZ-5.png", std::nullopt},
      {"Z", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(sequence_number(c.name), c.number) << c.name;
}

TEST(SequenceName, PadsToThreeDigitsAndKeepsLongerNumbers) {
  EXPECT_EQ(sequence_name(1, "png"), "Z-001.png");
  EXPECT_EQ(sequence_name(13, "jpg"), "Z-013.jpg");
  EXPECT_EQ(sequence_name(999, "gif"), "Z-999.gif");
  EXPECT_EQ(sequence_name(1000, "bmp"), "Z-1000.bmp");
  // 2147483648 is one past the int32 maximum, so sequence_name takes a wider integer; this is the
  // name the overflow case below expects.
  EXPECT_EQ(sequence_name(2147483648, "webp"), "Z-2147483648.webp");
}

TEST(DateTimeName, ZeroFillsEveryFieldAndNumbersRepeats) {
  // A count of 0 gives the base name, and any count n above 0 inserts "-n" before the extension.
  // The year is zero filled to 4 digits, the other date and time fields to 2, and the milliseconds
  // to 3.
  EXPECT_EQ(date_time_name(kStamp, 0, "png"), "Z-20240611-093015004.png");
  EXPECT_EQ(date_time_name(kStamp, 1, "png"), "Z-20240611-093015004-1.png");
  EXPECT_EQ(date_time_name(kStamp, 12, "txt"), "Z-20240611-093015004-12.txt");
  EXPECT_EQ(date_time_name(LocalStamp{987, 0, 1, 2, 0, 0, 0}, 0, "mp4"), "Z-09870102-000000000.mp4");
  EXPECT_EQ(date_time_name(LocalStamp{2025, 999, 12, 31, 23, 59, 59}, 0, "gif"), "Z-20251231-235959999.gif");
}

// unique_file_path against a real folder holding the listed entries.
TEST(UniqueFilePath, ChoosesTheNameTheModeAsksFor) {
  struct Case {
    std::string what;
    FileNaming naming;
    std::vector<std::string> existing;
    std::string extension;
    std::string expected;
  };
  // Sequence1 takes one past the highest positive number over all extensions and never goes below
  // 1. Sequence2 takes the lowest free number from 1 for the requested extension only. DateTime
  // takes the stamp name if free, else the first free "-n". For example, Z-007.png and Z-12.jpg
  // give Z-013.png.
  const Case cases[] = {
      {"empty folder", FileNaming::Sequence1, {}, "png", "Z-001.png"},
      {"all extensions count, Z-x ignored", FileNaming::Sequence1, {"Z-007.png", "Z-12.jpg", "Z-x.png"}, "png",
       "Z-013.png"},
      {"out of range number ignored", FileNaming::Sequence1, {"Z-2147483648.png", "Z-005.png"}, "png", "Z-006.png"},
      {"only an out of range number", FileNaming::Sequence1, {"Z-2147483648.png"}, "png", "Z-001.png"},
      {"negatives only: start at 1", FileNaming::Sequence1, {"Z--5.png", "Z--1.gif"}, "png", "Z-001.png"},
      {"negatives beside a positive", FileNaming::Sequence1, {"Z--5.png", "Z-003.bmp"}, "png", "Z-004.png"},
      {"signed number counts", FileNaming::Sequence1, {"Z-+41.txt"}, "png", "Z-042.png"},
      {"other names ignored", FileNaming::Sequence1, {"z-009.png", "Z-003.png", "Y-050.png", "Z-8"}, "png",
       "Z-004.png"},
      {"padding grows to four digits", FileNaming::Sequence1, {"Z-999.png"}, "png", "Z-1000.png"},
      {"four-digit numbers", FileNaming::Sequence1, {"Z-1234.webp", "Z-0099.png"}, "png", "Z-1235.png"},
      {"largest number overflows 32 bits", FileNaming::Sequence1, {"Z-2147483647.png"}, "png", "Z-2147483648.png"},
      {"no gaps filled in Sequence1", FileNaming::Sequence1, {"Z-001.png", "Z-003.png"}, "png", "Z-004.png"},
      {"Sequence2 fills the gap", FileNaming::Sequence2, {"Z-001.png", "Z-003.png"}, "png", "Z-002.png"},
      {"Sequence2 per extension", FileNaming::Sequence2, {"Z-001.jpg", "Z-002.jpg"}, "png", "Z-001.png"},
      {"Sequence2 ignores the highest", FileNaming::Sequence2, {"Z-500.png"}, "png", "Z-001.png"},
      {"DateTime free", FileNaming::DateTime, {}, "png", "Z-20240611-093015004.png"},
      {"DateTime taken once", FileNaming::DateTime, {"Z-20240611-093015004.png"}, "png",
       "Z-20240611-093015004-1.png"},
      {"DateTime taken twice", FileNaming::DateTime, {"Z-20240611-093015004.png", "Z-20240611-093015004-1.png"},
       "png", "Z-20240611-093015004-2.png"},
      {"DateTime base free again", FileNaming::DateTime, {"Z-20240611-093015004-1.png"}, "png",
       "Z-20240611-093015004.png"},
  };
  for (const Case& c : cases) {
    // Each case gets its own folder, so the entries from one case never affect the next.
    TempFolder folder;
    for (const std::string& name : c.existing) write_text(folder / name, "x");
    PosixFileSystem fs;
    auto path = unique_file_path(fs, folder.path(), c.naming, c.extension, kStamp);
    ASSERT_TRUE(path.has_value()) << c.what << ": " << path.error().raw();
    EXPECT_EQ(*path, folder / c.expected) << c.what;
    // Choosing a name only reads the folder; the file is written later by create_new_file.
    EXPECT_FALSE(std::filesystem::exists(*path)) << c.what << ": choosing must not create the file";
  }
}

TEST(UniqueFilePath, DirectoryAtTheCandidateNameCountsAsTaken) {
  TempFolder folder;
  // A folder holding the name blocks it just as a file would, so Sequence2 skips to 002.
  std::filesystem::create_directory(folder / "Z-001.png");
  PosixFileSystem fs;
  EXPECT_EQ(unique_file_path(fs, folder.path(), FileNaming::Sequence2, "png", kStamp), folder / "Z-002.png");
}

TEST(UniqueFilePath, CreatesAMissingFolderWithItsParents) {
  TempFolder root;
  const std::string folder = root / "a/b/c";
  PosixFileSystem fs;
  // The missing folder and its parents are created before a name is chosen, and the chosen name is
  // simply the first in an empty folder.
  auto path = unique_file_path(fs, folder, FileNaming::Sequence1, "png", kStamp);
  ASSERT_TRUE(path.has_value()) << path.error().raw();
  EXPECT_EQ(*path, folder + "/Z-001.png");
  EXPECT_TRUE(std::filesystem::is_directory(folder));
}

// A folder below a regular file cannot be made, not even by root.
TEST(UniqueFilePath, UncreatableFolderGivesTheFolderAndTheSystemText) {
  TempFolder root;
  write_text(root / "plain", "not a folder");
  const std::string folder = root / "plain/shots";
  PosixFileSystem fs;
  auto path = unique_file_path(fs, folder, FileNaming::Sequence1, "png", kStamp);
  ASSERT_FALSE(path.has_value());
  // The error is the folder, a newline and the ENOTDIR text. save_in_folder fails the same way
  // before writing anything, and the plain file keeps its contents.
  EXPECT_EQ(path.error(), ErrorText::finished(folder + "\n" + system_text(ENOTDIR)));

  auto saved = save_in_folder(fs, folder, FileNaming::DateTime, "png", kStamp, Bytes{1, 2, 3});
  ASSERT_FALSE(saved.has_value());
  EXPECT_EQ(saved.error(), ErrorText::finished(folder + "\n" + system_text(ENOTDIR)));
  EXPECT_EQ(read_text(root / "plain"), "not a folder");
}

TEST(UniqueFilePath, FolderThatIsAFileGivesTheSystemText) {
  TempFolder root;
  write_text(root / "plain", "x");
  PosixFileSystem fs;
  auto path = unique_file_path(fs, root / "plain", FileNaming::Sequence1, "png", kStamp);
  ASSERT_FALSE(path.has_value());
  // When the folder path is itself a file, the folder step reports the EEXIST text.
  EXPECT_EQ(path.error(), ErrorText::finished(root / "plain" + "\n" + system_text(EEXIST)));
}

TEST(SaveInFolder, WritesTheBytesUnderTheChosenName) {
  TempFolder folder;
  write_text(folder / "Z-041.png", "old");
  PosixFileSystem fs;
  const Bytes bytes{'P', 'N', 'G', 0, 255};
  // Z-041 is the highest number present, so the new file is Z-042. The bytes include a 0 and a
  // 255, so a write that stopped at a zero byte or changed bytes would show up.
  auto path = save_in_folder(fs, folder.path(), FileNaming::Sequence1, "png", kStamp, bytes);
  ASSERT_TRUE(path.has_value()) << path.error().raw();
  EXPECT_EQ(*path, folder / "Z-042.png");
  EXPECT_EQ(read_text(*path), std::string("PNG\0\xff", 5));
  EXPECT_EQ(read_text(folder / "Z-041.png"), "old");
}

TEST(SaveInFolder, TwoCapturesInOneMillisecondGetTwoFiles) {
  TempFolder folder;
  PosixFileSystem fs;
  auto first = save_in_folder(fs, folder.path(), FileNaming::DateTime, "png", kStamp, Bytes{'1'});
  // The second call sees the first file at the same stamp and takes the "-1" name.
  auto second = save_in_folder(fs, folder.path(), FileNaming::DateTime, "png", kStamp, Bytes{'2'});
  ASSERT_TRUE(first.has_value() && second.has_value());
  EXPECT_EQ(*first, folder / "Z-20240611-093015004.png");
  EXPECT_EQ(*second, folder / "Z-20240611-093015004-1.png");
  EXPECT_EQ(read_text(*first), "1");
  EXPECT_EQ(read_text(*second), "2");
}

// Another program creates a file at the chosen name between the check and
// the write: the real file system, with that program's write slipped in
// just before ours.
class InterloperFileSystem : public PosixFileSystem {
 public:
  std::expected<void, CreateFailure> create_new_file(const std::string& path, const Bytes& bytes) override {
    // Only the first call plants the other program's file, so the retry that follows goes straight
    // through; interloped_ keeps the planted path for the test to compare.
    if (!interloped_.has_value()) {
      interloped_ = path;
      write_text(path, "the other program's file");
    }
    // The real create now finds a file at that path and must report AlreadyExists without
    // overwriting it.
    return PosixFileSystem::create_new_file(path, bytes);
  }
  std::optional<std::string> interloped_;
};

TEST(SaveInFolder, FileThatAppearsAtTheChosenNameIsLeftIntact) {
  struct Case {
    FileNaming naming;
    std::string taken;
    std::string ours;
  };
  // With Z-007.png present, each case gives the name first chosen and the name taken after the
  // retry: Sequence1 first picks 008, Sequence2 picks 001, and DateTime picks the base stamp name.
  const Case cases[] = {
      {FileNaming::Sequence1, "Z-008.png", "Z-009.png"},
      {FileNaming::Sequence2, "Z-001.png", "Z-002.png"},
      {FileNaming::DateTime, "Z-20240611-093015004.png", "Z-20240611-093015004-1.png"},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    write_text(folder / "Z-007.png", "seven");
    InterloperFileSystem fs;
    auto path = save_in_folder(fs, folder.path(), c.naming, "png", kStamp, Bytes{'o', 'u', 'r', 's'});
    ASSERT_TRUE(path.has_value()) << path.error().raw();
    EXPECT_EQ(fs.interloped_, folder / c.taken);
    EXPECT_EQ(read_text(folder / c.taken), "the other program's file");
    EXPECT_EQ(*path, folder / c.ours);
    EXPECT_EQ(read_text(*path), "ours");
  }
}

// Failures of the file system itself, kept in memory.
class ScriptedFileSystem : public FileSystem {
 public:
  // Folder creation, listing and existence always succeed and find nothing, so every candidate
  // reaches create_new_file, whose failure kind comes from kind.
  std::expected<void, ErrorText> create_directories(const std::string&) override { return {}; }
  std::vector<std::string> list_names(const std::string&) override { return {}; }
  bool exists(const std::string&) override { return false; }
  std::expected<void, CreateFailure> create_new_file(const std::string& path, const Bytes&) override {
    ++creates;
    last_path = path;
    return std::unexpected(
        CreateFailure{kind, ErrorText::finished(kind == CreateError::AlreadyExists ? "taken" : "Disk quota exceeded")});
  }
  // The "|" separator makes it visible in the error text that the path was built with join.
  std::string join(const std::string& folder, const std::string& name) override { return folder + "|" + name; }

  CreateError kind = CreateError::Other;
  int creates = 0;
  std::string last_path;
};

TEST(SaveInFolder, WriteFailureGivesThePathAndTheSystemTextWithoutRetrying) {
  ScriptedFileSystem fs;
  auto saved = save_in_folder(fs, "F", FileNaming::Sequence2, "jpg", kStamp, Bytes{1});
  ASSERT_FALSE(saved.has_value());
  // The error is the joined path and the system text on separate lines, and a single create shows
  // that an Other failure is not retried.
  EXPECT_EQ(saved.error(), ErrorText::finished("F|Z-001.jpg\nDisk quota exceeded"));
  EXPECT_EQ(fs.creates, 1);
}

TEST(SaveInFolder, GivesUpWhenEveryNameIsTaken) {
  ScriptedFileSystem fs;
  fs.kind = FileSystem::CreateError::AlreadyExists;
  auto saved = save_in_folder(fs, "F", FileNaming::DateTime, "png", kStamp, Bytes{1});
  ASSERT_FALSE(saved.has_value());
  // With every create reporting AlreadyExists, save_in_folder tries more than 1000 names, then
  // stops and reports the last path it tried.
  EXPECT_EQ(saved.error(), ErrorText::finished(fs.last_path + "\ntaken"));
  EXPECT_GT(fs.creates, 1000);
}

}  // namespace
}  // namespace zm
