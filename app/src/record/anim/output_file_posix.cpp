#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "record/anim/output_file.hpp"

namespace zm {
namespace {

ErrorText error_text(int error) { return ErrorText::finished(std::system_category().message(error)); }

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

class PosixOutputFile final : public OutputFile {
 public:
  PosixOutputFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  PosixOutputFile(const PosixOutputFile&) = delete;
  PosixOutputFile& operator=(const PosixOutputFile&) = delete;
  ~PosixOutputFile() override {
    if (fd_ >= 0) ::close(fd_);
  }

  std::optional<ErrorText> write(std::span<const std::uint8_t> bytes) override {
    if (fd_ < 0) return error_text(EBADF);
    // Writing on into a file whose name (or folder) is gone would succeed
    // here and lose the whole recording silently; Windows refuses to remove
    // an open file, so this keeps both builds telling the user the same.
    if (const int gone = still_named(); gone != 0) return error_text(gone);
    std::size_t written = 0;
    while (written < bytes.size()) {
      const ssize_t n = ::write(fd_, bytes.data() + written, bytes.size() - written);
      if (n < 0) {
        if (errno == EINTR) continue;
        return error_text(errno);
      }
      written += static_cast<std::size_t>(n);
    }
    return std::nullopt;
  }

  std::optional<ErrorText> close() override {
    if (fd_ < 0) return std::nullopt;
    // The kernel may report a failed delayed write only here.
    if (::close(std::exchange(fd_, -1)) != 0) return error_text(errno);
    return std::nullopt;
  }

  void discard() override {
    if (fd_ < 0) return;
    // Only the file this recording made: if the name now belongs to another
    // file, that one stays.
    if (still_named() == 0) ::unlink(path_.c_str());
    ::close(std::exchange(fd_, -1));
  }

 private:
  // 0 while the path still names the open file, else the reason it does not.
  int still_named() const {
    struct stat open_file {};
    struct stat named {};
    if (::fstat(fd_, &open_file) != 0) return errno;
    if (::stat(path_.c_str(), &named) != 0) return errno;
    return same_file(open_file, named) ? 0 : ENOENT;
  }

  int fd_;
  std::string path_;
};

}  // namespace

std::expected<std::unique_ptr<OutputFile>, ErrorText> open_posix_output_file(const std::string& path,
                                                                              OutputFileMode mode) {
  const int flags = mode == OutputFileMode::CreateNew ? O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC
                                                      : O_WRONLY | O_CLOEXEC | O_NOFOLLOW;
  int fd = -1;
  do {
    fd = ::open(path.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::unexpected(error_text(errno));
  auto file = std::make_unique<PosixOutputFile>(fd, path);
  if (mode == OutputFileMode::FillReserved) {
    // The reservation is an empty regular file; anything else took the name
    // meanwhile and is not ours to write into.
    struct stat info {};
    if (::fstat(fd, &info) != 0) return std::unexpected(error_text(errno));
    if (!S_ISREG(info.st_mode) || info.st_size != 0) return std::unexpected(error_text(EEXIST));
  }
  return file;
}

}  // namespace zm
