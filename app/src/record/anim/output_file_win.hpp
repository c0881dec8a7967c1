#pragma once
// The program's opener for animated recordings: CreateFileW with the UTF-16
// path, so folders with names in any script work.
#include <expected>
#include <memory>
#include <string>

#include "record/anim/output_file.hpp"

namespace zm {

// Write access shared with readers only: while the recording runs, no other
// program can delete, rename or write the file. `discard` deletes the file
// only while its name still leads to the one this recording made.
std::expected<std::unique_ptr<OutputFile>, ErrorText> open_win32_output_file(const std::string& path,
                                                                              OutputFileMode mode);

}  // namespace zm
