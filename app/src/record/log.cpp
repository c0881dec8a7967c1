#include "record/log.hpp"

#include <mutex>
#include <utility>

#include "text/utf16.hpp"

namespace zm {
namespace {

// The longest prefix of `text` of at most `bytes` bytes that does not split
// a character (the text is valid UTF-8 here).
std::string_view cut_at_character(std::string_view text, std::size_t bytes) {
  if (text.size() <= bytes) return text;
  std::size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

void append_padded(std::string& out, unsigned value, std::size_t width) {
  const std::string digits = std::to_string(value);
  if (digits.size() < width) out.append(width - digits.size(), '0');
  out += digits;
}

// The component has one log callback for the whole process, and it carries
// no context: the sink it feeds is process-wide too.
struct Sink {
  std::mutex mutex;
  LogLineAssembler lines;
  std::optional<LogTarget> target;
};

Sink& sink() {
  static Sink instance;
  return instance;
}

void on_codec_log(void*, const char* text) {
  if (!text) return;
  const std::string decoded = utf16_to_utf8(utf8_to_utf16(text));
  Sink& s = sink();
  // Written while the lock is held, so the lines of threads that log at the
  // same time keep their order in the file.
  std::lock_guard lock(s.mutex);
  for (const std::string& line : s.lines.feed(decoded)) {
    if (s.target && s.target->append) s.target->append(s.target->path, line);
  }
}

}  // namespace

std::vector<std::string> LogLineAssembler::feed(std::string_view text) {
  std::vector<std::string> done;
  while (!text.empty()) {
    const std::size_t lf = text.find('\n');
    const std::string_view piece = text.substr(0, lf);
    if (!cut_) {
      const std::size_t room = kMaxLogLineBytes - pending_.size();
      if (piece.size() > room) {
        pending_ += cut_at_character(piece, room);
        cut_ = true;
      } else {
        pending_ += piece;
      }
    }
    if (lf == std::string_view::npos) break;
    std::string line = std::exchange(pending_, {});
    cut_ = false;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    if (!line.empty()) done.push_back(std::move(line));
    text.remove_prefix(lf + 1);
  }
  return done;
}

void LogLineAssembler::clear() {
  pending_.clear();
  cut_ = false;
}

std::string log_opening_line(const LocalStamp& now, std::string_view output_path, std::int64_t width,
                             std::int64_t height, std::uint32_t fps) {
  std::string line = "==== ";
  append_padded(line, now.year, 4);
  line += '-';
  append_padded(line, now.month, 2);
  line += '-';
  append_padded(line, now.day, 2);
  line += ' ';
  append_padded(line, now.hour, 2);
  line += ':';
  append_padded(line, now.minute, 2);
  line += ':';
  append_padded(line, now.second, 2);
  line += ' ';
  line += output_path;
  line += ' ';
  line += std::to_string(width);
  line += 'x';
  line += std::to_string(height);
  line += ' ';
  line += std::to_string(fps);
  line += "fps";
  return line;
}

void set_log_sink(const CodecApi& codec, std::optional<LogTarget> target) {
  const bool logging = target.has_value();
  std::optional<LogTarget> old;
  {
    Sink& s = sink();
    std::lock_guard lock(s.mutex);
    s.lines.clear();
    old = std::exchange(s.target, std::move(target));
  }
  if (codec.set_log) codec.set_log(logging ? &on_codec_log : nullptr);
}

void LogFileWriter::write_line(std::string_view line) {
  if (target_.append) target_.append(target_.path, line);
}

}  // namespace zm
