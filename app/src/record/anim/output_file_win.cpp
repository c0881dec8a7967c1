#include "record/anim/output_file_win.hpp"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "win/handles_win.hpp"
#include "win/system_error_text_win.hpp"
#include "win/wide.hpp"

namespace zm {
namespace {

ErrorText error_text(DWORD code) { return ErrorText::finished(system_message_text(code)); }

// Which file a handle is: a name can be given to another file meanwhile.
struct FileId {
  DWORD volume = 0;
  DWORD high = 0;
  DWORD low = 0;
  bool operator==(const FileId&) const = default;
};

std::optional<FileId> file_id(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file, &info)) return std::nullopt;
  return FileId{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

class Win32OutputFile final : public OutputFile {
 public:
  Win32OutputFile(UniqueHandle file, std::wstring path) : file_(std::move(file)), path_(std::move(path)) {}

  std::optional<ErrorText> write(std::span<const std::uint8_t> bytes) override {
    if (!file_) return error_text(ERROR_INVALID_HANDLE);
    std::size_t written = 0;
    while (written < bytes.size()) {
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - written, 1u << 30));
      DWORD done = 0;
      if (!WriteFile(file_.get(), bytes.data() + written, chunk, &done, nullptr)) return error_text(GetLastError());
      if (done == 0) return error_text(ERROR_WRITE_FAULT);
      written += done;
    }
    return std::nullopt;
  }

  std::optional<ErrorText> close() override {
    if (!file_) return std::nullopt;
    // Cached data reaches the disk here; a late failure shows up here too.
    const BOOL flushed = FlushFileBuffers(file_.get());
    const DWORD flush_error = flushed ? ERROR_SUCCESS : GetLastError();
    if (!CloseHandle(file_.release())) return error_text(GetLastError());
    if (!flushed) return error_text(flush_error);
    return std::nullopt;
  }

  void discard() override {
    if (!file_) return;
    const std::optional<FileId> ours = file_id(file_.get());
    file_.reset();
    if (!ours) return;
    // Holding delete access all along would lock out every reader that
    // does not share deletion; so the file is opened again to delete it,
    // and only if the name still means this very file.
    const UniqueHandle again = adopt_file_handle(CreateFileW(path_.c_str(), DELETE | FILE_READ_ATTRIBUTES,
                                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!again || file_id(again.get()) != ours) return;
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    SetFileInformationByHandle(again.get(), FileDispositionInfo, &disposition, sizeof disposition);
  }

 private:
  UniqueHandle file_;
  std::wstring path_;
};

}  // namespace

std::expected<std::unique_ptr<OutputFile>, ErrorText> open_win32_output_file(const std::string& path,
                                                                              OutputFileMode mode) {
  const DWORD disposition = mode == OutputFileMode::CreateNew ? CREATE_NEW : OPEN_EXISTING;
  std::wstring wide_path = to_wide(path);
  UniqueHandle file = adopt_file_handle(CreateFileW(wide_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                                    disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return std::unexpected(error_text(GetLastError()));
  if (mode == OutputFileMode::FillReserved) {
    // The reservation is an empty file; one with bytes is another program's,
    // which took the name meanwhile.
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size)) return std::unexpected(error_text(GetLastError()));
    if (size.QuadPart != 0 || GetFileType(file.get()) != FILE_TYPE_DISK) {
      return std::unexpected(error_text(ERROR_FILE_EXISTS));
    }
  }
  return std::make_unique<Win32OutputFile>(std::move(file), std::move(wide_path));
}

}  // namespace zm
