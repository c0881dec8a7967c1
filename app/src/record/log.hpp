#pragma once
// The recording log ("ffmpeg.log" in the save folder): the line that opens a
// recording, the component's own lines as they arrive, and the frame source's
// line. The component hands its text over in pieces that may hold part of a
// line or several; the assembler turns them into whole lines.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "grab/frame_source.hpp"
#include "output/request.hpp"
#include "record/codec_api.hpp"

namespace zm {

// Writes one line and CR LF at the end of the file, creating the file and its
// folder when missing; every failure is ignored (a log never affects the
// recording).
using AppendLogLine = std::function<void(const std::string& path, std::string_view line)>;

// A line longer than this is cut (at a character boundary); the rest of it,
// up to its line feed, is dropped. The component's text is not under the
// program's control, and its buffer must not grow without end.
inline constexpr std::size_t kMaxLogLineBytes = 4096;

class LogLineAssembler {
 public:
  // Takes the next piece of text; returns the lines it completed, each
  // without its trailing CR and LF characters. Empty lines are not returned.
  std::vector<std::string> feed(std::string_view text);
  // Forgets the unfinished line (a new recording starts).
  void clear();

 private:
  std::string pending_;
  bool cut_ = false;  // the pending line reached the bound
};

// "==== 2024-06-11 09:30:15 C:\Users\me\Desktop\Z-001.mp4 1920x1080 30fps"
std::string log_opening_line(const LocalStamp& now, std::string_view output_path, std::int64_t width,
                             std::int64_t height, std::uint32_t fps);

// Where the component's lines go while a recording logs.
struct LogTarget {
  std::string path;
  AppendLogLine append;
};

// The process-wide sink of the component's log: a target, or none. The
// unfinished line of the previous target is discarded. Installs the log
// callback in the component when there is a target and removes it when there
// is none; once the removal has returned, the component calls no more.
void set_log_sink(const CodecApi& codec, std::optional<LogTarget> target);

// The frame source's line, into the same file.
class LogFileWriter final : public LogWriter {
 public:
  explicit LogFileWriter(LogTarget target) : target_(std::move(target)) {}
  void write_line(std::string_view line) override;

 private:
  LogTarget target_;
};

}  // namespace zm
