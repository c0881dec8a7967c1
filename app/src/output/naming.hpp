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

#include "output/file_system.hpp"
#include "output/request.hpp"
#include "text/error_text.hpp"

namespace zm {

// "Z-<digits>.<ext>" numbers: the number between "Z-" and the first "." after it.
std::optional<std::int32_t> sequence_number(std::string_view file_name);
// "Z-" + at least three digits + "." + extension.
std::string sequence_name(std::int64_t number, std::string_view extension);
// "Z-YYYYMMDD-HHMMSSmmm" then ".ext", "-1.ext", "-2.ext", ...
std::string date_time_name(const LocalStamp& stamp, std::uint32_t attempt, std::string_view extension);

// The folder joined with the first free name, or the folder, a line feed and
// the system's text when the folder cannot be created.
std::expected<std::string, ErrorText> unique_file_path(FileSystem& fs, const std::string& folder, FileNaming naming,
                                                         std::string_view extension, const LocalStamp& stamp);

// Writes the bytes under a free name. The file is created exclusively: a file
// that appears at the chosen name meanwhile is never truncated; the next free
// name is taken instead. Failure: the path, a line feed and the system's text.
std::expected<std::string, ErrorText> save_in_folder(FileSystem& fs, const std::string& folder, FileNaming naming,
                                                       std::string_view extension, const LocalStamp& stamp,
                                                       const Bytes& bytes);

}  // namespace zm
