/*
 * POSIX versions of the session's file and clock services: appending one log line, removing a
 * reserved file, and reading the local time with milliseconds.
 */
#include "record/posix_log.hpp"

#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "output/posix_file_system.hpp"

namespace zm {

void posix_append_log_line(const std::string& path, std::string_view line) {
  const std::size_t slash = path.find_last_of('/');
  // A slash at index 0, as in "/ffmpeg.log", names the root, so no folder is created for it.
  if (slash != std::string::npos && slash > 0) {
    PosixFileSystem fs;
    if (!fs.create_directories(path.substr(0, slash))) return;
  }
  // O_APPEND places each write at the file's current end, even when several threads append at
  // once.
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return;
  // One write: lines of threads that log at once never interleave.
  std::string text(line);
  text += "\r\n";
  ssize_t written = 0;
  do {
    written = ::write(fd, text.data(), text.size());
  } while (written < 0 && errno == EINTR);
  ::close(fd);
}

void posix_remove_file(const std::string& path) { ::unlink(path.c_str()); }

LocalStamp posix_local_time() {
  timeval now{};
  ::gettimeofday(&now, nullptr);
  std::tm local{};
  const std::time_t seconds = now.tv_sec;
  ::localtime_r(&seconds, &local);
  LocalStamp stamp;
  // The year arrives counted from 1900 and the month from 0: June 2024 comes as 124 and 5.
  stamp.year = static_cast<std::uint16_t>(local.tm_year + 1900);
  stamp.month = static_cast<std::uint8_t>(local.tm_mon + 1);
  stamp.day = static_cast<std::uint8_t>(local.tm_mday);
  stamp.hour = static_cast<std::uint8_t>(local.tm_hour);
  stamp.minute = static_cast<std::uint8_t>(local.tm_min);
  stamp.second = static_cast<std::uint8_t>(local.tm_sec);
  // Microseconds to milliseconds: 987654 gives 987.
  stamp.millisecond = static_cast<std::uint16_t>(now.tv_usec / 1000);
  return stamp;
}

}  // namespace zm
