#pragma once
// The file an animated recording writes into. The writers only see this
// interface; natively it is a POSIX descriptor, in the program a Win32 handle
// opened with the UTF-16 path, so both run the same writer code.
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "text/error_text.hpp"

namespace zm {

// How the file comes to be. Neither way ever destroys a byte of a file this
// recording did not make.
enum class OutputFileMode {
  // The file must not exist yet: it is created exclusively.
  CreateNew,
  // The recording already reserved the name by creating the file empty:
  // that file is opened without truncation. A file that is not empty (another
  // program's, which took the name meanwhile) is refused.
  FillReserved,
};

class OutputFile {
 public:
  virtual ~OutputFile() = default;  // closes; what was written stays
  // All of `bytes`, or the system's text (a full disk, a removed folder).
  virtual std::optional<ErrorText> write(std::span<const std::uint8_t> bytes) = 0;
  // Everything written so far reaches the file; also the last point where a
  // delayed write error shows up.
  virtual std::optional<ErrorText> close() = 0;
  // Closes and removes the file (it is this recording's own): an animation
  // that produced nothing leaves no file.
  virtual void discard() = 0;
};

using OutputFileOpener =
    std::function<std::expected<std::unique_ptr<OutputFile>, ErrorText>(const std::string& path, OutputFileMode mode)>;

// The POSIX opener (native builds; tests and benchmarks).
std::expected<std::unique_ptr<OutputFile>, ErrorText> open_posix_output_file(const std::string& path,
                                                                              OutputFileMode mode);

}  // namespace zm
