#pragma once
// The log file and the reserved file over POSIX calls: the native build's
// stand-ins for the Win32 ones, so sessions run against real files in tests
// and benchmarks.
#include <string>
#include <string_view>

#include "output/request.hpp"

namespace zm {

// Creates the folder when missing, then appends the line and CR LF with one
// write; failures are ignored.
void posix_append_log_line(const std::string& path, std::string_view line);

void posix_remove_file(const std::string& path);

LocalStamp posix_local_time();

}  // namespace zm
