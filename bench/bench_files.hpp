#pragma once
// What the codec benchmarks share: scratch files of their own, wall time and
// the resident size of the process.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

namespace zm::bench {

// A file in the temporary folder, named after the benchmark and this process
// so that parallel runs never meet.
inline std::string temp_path(const std::string& bench, const std::string& name) {
  return (std::filesystem::temp_directory_path() / (bench + "_" + std::to_string(::getpid()) + "_" + name)).string();
}

inline double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The resident set size in bytes.
inline double resident_bytes() {
  long pages_total = 0, pages_resident = 0;
  std::ifstream statm("/proc/self/statm");
  statm >> pages_total >> pages_resident;
  return double(pages_resident) * double(::sysconf(_SC_PAGESIZE));
}

}  // namespace zm::bench
