#pragma once
// What a recording session uses on Windows: the component loaded from the
// program's folder, 2 MiB threads, the screen through desktop duplication or
// GDI, the performance counter, the local time, the log file, and the
// animations' files opened with their UTF-16 paths.
#include <functional>
#include <string>
#include <string_view>

#include "record/session.hpp"

namespace zm {

// `wake` tells the main window that the session's result is in (it posts
// the wake-up message). `check` finds the component; the program's own by
// default.
SessionServices win32_session_services(std::function<void()> wake, std::function<CodecCheck()> check = {});

// Creates the file's folder when missing and appends the line and CR LF in
// one write; failures are ignored.
void append_log_line(const std::string& path, std::string_view line);

}  // namespace zm
