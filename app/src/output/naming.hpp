#pragma once
// Free file names in the save folder: "Z-013.png", "Z-20240611-093015004-1.png".
// The rules are portable; the file system comes through FileSystem so the
// same code runs over POSIX natively and Win32 in the program.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "output/output.hpp"

namespace zm {

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Creates the folder and its missing parents; the system's error text on failure.
  virtual std::expected<void, std::string> create_directories(const std::string& folder) = 0;
  // Entry names of the folder; empty when it cannot be read.
  virtual std::vector<std::string> list_names(const std::string& folder) = 0;
  // Whether the file system reports metadata for the path (any error: false).
  virtual bool exists(const std::string& path) = 0;
  // Creates the file only if it does not exist yet and writes the bytes.
  // AlreadyExists tells the caller to try the next name.
  enum class CreateError { AlreadyExists, Other };
  struct CreateFailure {
    CreateError kind = CreateError::Other;
    std::string text;  // the system's text
  };
  virtual std::expected<void, CreateFailure> create_new_file(const std::string& path, const Bytes& bytes) = 0;
  virtual std::string join(const std::string& folder, const std::string& name) = 0;
};

// "Z-<digits>.<ext>" numbers: the number between "Z-" and the first "." after it.
std::optional<std::int32_t> sequence_number(std::string_view file_name);
// "Z-" + at least three digits + "." + extension.
std::string sequence_name(std::int64_t number, std::string_view extension);
// "Z-YYYYMMDD-HHMMSSmmm" then ".ext", "-1.ext", "-2.ext", ...
std::string date_time_name(const LocalStamp& stamp, std::uint32_t attempt, std::string_view extension);

// The folder joined with the first free name, or the folder, a line feed and
// the system's text when the folder cannot be created.
std::expected<std::string, std::string> unique_file_path(FileSystem& fs, const std::string& folder, FileNaming naming,
                                                         std::string_view extension, const LocalStamp& stamp);

// Writes the bytes under a free name. The file is created exclusively: a file
// that appears at the chosen name meanwhile is never truncated; the next free
// name is taken instead. Failure: the path, a line feed and the system's text.
std::expected<std::string, std::string> save_in_folder(FileSystem& fs, const std::string& folder, FileNaming naming,
                                                       std::string_view extension, const LocalStamp& stamp,
                                                       const Bytes& bytes);

}  // namespace zm
