// The POSIX output file: how it comes to be, what it refuses, and that it
// never touches a file the recording did not make.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

#include "record/anim/output_file.hpp"
#include "record/tests/temp_dir.hpp"

namespace zm {
namespace {

using test::read_file;
using test::TempDir;
using test::write_file;

ErrorText system_text(int error) { return ErrorText::finished(std::system_category().message(error)); }

std::span<const std::uint8_t> bytes_of(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::optional<ErrorText> write_text(OutputFile& file, const std::string& text) { return file.write(bytes_of(text)); }

TEST(PosixOutputFile, CreateNewMakesTheFileAndWritesInOrder) {
  TempDir dir;
  const std::string path = dir.file("a.gif");
  auto file = open_posix_output_file(path, OutputFileMode::CreateNew);
  ASSERT_TRUE(file.has_value()) << file.error().raw();
  EXPECT_EQ(read_file(path), std::string());
  EXPECT_EQ(write_text(**file, "GIF89a"), std::nullopt);
  EXPECT_EQ(write_text(**file, ""), std::nullopt);
  EXPECT_EQ(write_text(**file, std::string(100000, 'x')), std::nullopt);
  EXPECT_EQ((*file)->close(), std::nullopt);
  EXPECT_EQ(read_file(path), "GIF89a" + std::string(100000, 'x'));
  // Closed twice, or dropped after closing: nothing more happens.
  EXPECT_EQ((*file)->close(), std::nullopt);
  file->reset();
  EXPECT_EQ(read_file(path).value_or("").size(), 100006u);
}

// Every way the open is refused, with the system's text, and the file that
// was there keeps its bytes (or no file appears).
TEST(PosixOutputFile, RefusesWhatIsNotOurs) {
  struct Case {
    const char* what;
    OutputFileMode mode;
    std::optional<std::string> existing;  // the file's bytes before, none: no file
    int error;
  };
  const Case cases[] = {
      {"a new file where one exists", OutputFileMode::CreateNew, "theirs", EEXIST},
      {"a new file where an empty one exists", OutputFileMode::CreateNew, "", EEXIST},
      {"a reserved file someone filled", OutputFileMode::FillReserved, "theirs", EEXIST},
      {"a reserved file that is gone", OutputFileMode::FillReserved, std::nullopt, ENOENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string path = dir.file("rec.gif");
    if (c.existing) write_file(path, *c.existing);
    auto file = open_posix_output_file(path, c.mode);
    ASSERT_FALSE(file.has_value());
    EXPECT_EQ(file.error(), system_text(c.error));
    EXPECT_EQ(read_file(path), c.existing);
  }
}

TEST(PosixOutputFile, RefusesAFolderOrALinkUnderTheReservedName) {
  TempDir dir;
  const std::string folder = dir.file("folder.gif");
  std::filesystem::create_directories(folder);
  EXPECT_FALSE(open_posix_output_file(folder, OutputFileMode::FillReserved).has_value());
  EXPECT_FALSE(open_posix_output_file(folder, OutputFileMode::CreateNew).has_value());

  // An empty file of someone else's, reached through a link put under our name.
  const std::string target = dir.file("elsewhere");
  write_file(target, "");
  const std::string link = dir.file("link.gif");
  std::filesystem::create_symlink(target, link);
  EXPECT_FALSE(open_posix_output_file(link, OutputFileMode::FillReserved).has_value());
  EXPECT_FALSE(open_posix_output_file(link, OutputFileMode::CreateNew).has_value());
  EXPECT_EQ(read_file(target), std::string());
}

TEST(PosixOutputFile, FillReservedWritesFromTheStart) {
  TempDir dir;
  const std::string path = dir.file("rec.gif");
  write_file(path, "");
  auto file = open_posix_output_file(path, OutputFileMode::FillReserved);
  ASSERT_TRUE(file.has_value()) << file.error().raw();
  EXPECT_EQ(write_text(**file, "GIF89a"), std::nullopt);
  EXPECT_EQ((*file)->close(), std::nullopt);
  EXPECT_EQ(read_file(path), "GIF89a");
}

TEST(PosixOutputFile, DiscardRemovesOnlyItsOwnFile) {
  TempDir dir;
  const std::string path = dir.file("rec.webp");
  auto file = open_posix_output_file(path, OutputFileMode::CreateNew);
  ASSERT_TRUE(file.has_value());
  ASSERT_EQ(write_text(**file, "half"), std::nullopt);
  (*file)->discard();
  EXPECT_FALSE(std::filesystem::exists(path));

  // Our file was replaced under its name: the newcomer stays.
  file = open_posix_output_file(path, OutputFileMode::CreateNew);
  ASSERT_TRUE(file.has_value());
  std::filesystem::remove(path);
  write_file(path, "theirs");
  (*file)->discard();
  EXPECT_EQ(read_file(path), "theirs");
}

// Writing on into a file whose folder was removed would lose the recording
// without a word: the write reports it, and a file put under the old name
// meanwhile is not written.
TEST(PosixOutputFile, WriteAfterTheFileWentAwayFails) {
  TempDir dir;
  const std::string folder = dir.file("shots");
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/rec.gif";
  auto file = open_posix_output_file(path, OutputFileMode::CreateNew);
  ASSERT_TRUE(file.has_value());
  ASSERT_EQ(write_text(**file, "GIF89a"), std::nullopt);
  std::filesystem::remove_all(folder);
  EXPECT_EQ(write_text(**file, "more"), system_text(ENOENT));

  std::filesystem::create_directories(folder);
  write_file(path, "theirs");
  EXPECT_EQ(write_text(**file, "more"), system_text(ENOENT));
  (*file)->discard();
  EXPECT_EQ(read_file(path), "theirs");
}

// A name that is not ASCII reaches the file system as it is.
TEST(PosixOutputFile, NonAsciiFolder) {
  TempDir dir;
  const std::string folder = dir.file("녹화 – Aufnahmen");
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/화면 1.gif";
  auto file = open_posix_output_file(path, OutputFileMode::CreateNew);
  ASSERT_TRUE(file.has_value()) << file.error().raw();
  ASSERT_EQ(write_text(**file, "GIF89a"), std::nullopt);
  ASSERT_EQ((*file)->close(), std::nullopt);
  EXPECT_EQ(read_file(path), "GIF89a");
}

}  // namespace
}  // namespace zm
