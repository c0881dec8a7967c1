#include "output/posix_file_system.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <system_error>
#include <utility>

namespace zm {

namespace {

ErrorText error_text(int error) { return ErrorText::finished(std::system_category().message(error)); }

bool is_directory(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// 0 on success, else the errno of the failing step.
int make_directories(const std::string& path) {
  if (path.empty()) return ENOENT;
  if (::mkdir(path.c_str(), 0777) == 0) return 0;
  const int error = errno;
  if (error == EEXIST && is_directory(path)) return 0;
  if (error != ENOENT) return error;
  // A parent is missing: make it, then try again.
  const std::size_t slash = path.find_last_of('/', path.find_last_not_of('/'));
  if (slash == std::string::npos || slash == 0) return error;
  if (const int parent = make_directories(path.substr(0, slash)); parent != 0) return parent;
  if (::mkdir(path.c_str(), 0777) == 0) return 0;
  const int retry = errno;
  return retry == EEXIST && is_directory(path) ? 0 : retry;
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closing is the last point where a delayed write error can show up.
  int close() { return ::close(std::exchange(fd_, -1)) == 0 ? 0 : errno; }

 private:
  int fd_;
};

struct DirClose {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

}  // namespace

std::expected<void, ErrorText> PosixFileSystem::create_directories(const std::string& folder) {
  if (const int error = make_directories(folder); error != 0) return std::unexpected(error_text(error));
  return {};
}

std::vector<std::string> PosixFileSystem::list_names(const std::string& folder) {
  std::vector<std::string> names;
  std::unique_ptr<DIR, DirClose> dir(::opendir(folder.c_str()));
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  return names;
}

bool PosixFileSystem::exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

std::expected<void, FileSystem::CreateFailure> PosixFileSystem::create_new_file(const std::string& path,
                                                                                const Bytes& bytes) {
  Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (fd.get() < 0) {
    const int error = errno;
    return std::unexpected(
        CreateFailure{error == EEXIST ? CreateError::AlreadyExists : CreateError::Other, error_text(error)});
  }
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd.get(), bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(CreateFailure{CreateError::Other, error_text(errno)});
    }
    written += static_cast<std::size_t>(n);
  }
  if (const int error = fd.close(); error != 0) return std::unexpected(CreateFailure{CreateError::Other, error_text(error)});
  return {};
}

std::string PosixFileSystem::join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

}  // namespace zm
