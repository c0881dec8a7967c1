/*
 * Windows versions of the session services: a log appender, the removal of a reserved file after a
 * failed start, and a factory that fills SessionServices with the Win32 threads, clock, screen,
 * audio, log and file helpers.
 */
#include "record/session_win.hpp"

#include <windows.h>

#include <utility>

#include "grab/frame_source_win.hpp"
#include "output/file_system_win.hpp"
#include "record/anim/output_file_win.hpp"
#include "record/audio/capture_win.hpp"
#include "record/codec_win.hpp"
#include "sys/thread_win.hpp"
#include "win/handles_win.hpp"
#include "win/wide.hpp"

namespace zm {
namespace {

// The path goes to UTF-16 first, so folders with non-ASCII names work; the result is ignored.
void remove_file(const std::string& path) { DeleteFileW(to_wide(path).c_str()); }

}  // namespace

void append_log_line(const std::string& path, std::string_view line) {
  // Either separator splits the path, so "C:\Rec/ffmpeg.log" splits at the slash; a separator at
  // index 0 creates no folder.
  const std::size_t separator = path.find_last_of("\\/");
  if (separator != std::string::npos && separator > 0) {
    Win32FileSystem fs;
    if (!fs.create_directories(path.substr(0, separator))) return;
  }
  // Appending with shared access: the lines of one recording come from
  // several threads, each one write, and another program may read the log.
  const UniqueHandle file = adopt_file_handle(CreateFileW(to_wide(path).c_str(), FILE_APPEND_DATA,
                                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                                          FILE_ATTRIBUTE_NORMAL, nullptr));
  // An open that fails drops the line silently, as the header promises.
  if (!file) return;
  std::string text(line);
  text += "\r\n";
  DWORD written = 0;
  // The line and its CR LF go in one WriteFile; the byte count is not checked.
  WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

SessionServices win32_session_services(std::function<void()> wake, std::function<CodecCheck()> check) {
  SessionServices services;
  // An empty `check` falls back to the program's own codec check.
  services.check_codec = check ? std::move(check) : [] { return check_codec(); };
  services.start_thread = spawn_joinable;
  services.start_frame_source = [](FrameSourceParams params) { return start_frame_source(std::move(params)); };
  services.wake = std::move(wake);
  services.now_ticks = performance_ticks;
  services.local_time = local_stamp_now;
  services.append_log_line = append_log_line;
  services.remove_file = remove_file;
  services.run_audio_capture = run_audio_capture;
  services.open_output_file = open_win32_output_file;
  return services;
}

}  // namespace zm
