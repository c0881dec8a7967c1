#include "codec_log.hpp"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

namespace zm::codec {

namespace {

// One lock for the receiver and FFmpeg's line-prefix state: x264 logs from
// its own threads, and a receiver must never be called once set_log_receiver
// has replaced it, so the call itself happens under the lock. Recursive, so a
// receiver that changes the receiver does not lock itself out.
std::recursive_mutex log_mutex;
zcd_log_fn receiver = nullptr;
int print_prefix = 1;

thread_local ErrorCapture* capture = nullptr;

// Longest text handed on at once; FFmpeg's lines are far shorter.
constexpr std::size_t max_text = 64 * 1024;

void on_ffmpeg_log(void* context, int level, const char* format, va_list args) {
  if (level > AV_LOG_INFO) return;
  va_list for_capture;
  va_copy(for_capture, args);
  va_list for_retry;
  va_copy(for_retry, args);
  try {
    if (capture && level <= AV_LOG_ERROR) {
      char line[1024];
      int prefix = 0;
      av_log_format_line2(nullptr, level, format, for_capture, line, sizeof line, &prefix);
      capture->keep(line);
    }
    std::lock_guard lock(log_mutex);
    char line[1024];
    int prefix_before = print_prefix;
    const int needed = av_log_format_line2(context, level, format, args, line, sizeof line, &print_prefix);
    if (receiver) {
      if (needed >= static_cast<int>(sizeof line)) {
        std::vector<char> longer(std::min(static_cast<std::size_t>(needed) + 1, max_text));
        av_log_format_line2(context, level, format, for_retry, longer.data(), static_cast<int>(longer.size()),
                            &prefix_before);
        receiver(nullptr, longer.data());
      } else if (needed > 0) {
        receiver(nullptr, line);
      }
    }
  } catch (...) {
    // Logging never stops the recording; a text that cannot be made is lost.
  }
  va_end(for_retry);
  va_end(for_capture);
}

}  // namespace

void install_log_callback() {
  static std::once_flag once;
  std::call_once(once, [] {
    av_log_set_level(AV_LOG_INFO);
    av_log_set_callback(on_ffmpeg_log);
  });
}

void set_log_receiver(zcd_log_fn new_receiver) {
  install_log_callback();
  std::lock_guard lock(log_mutex);
  receiver = new_receiver;
}

void log_own_line(const char* format, ...) {
  va_list args;
  va_start(args, format);
  av_vlog(nullptr, AV_LOG_INFO, format, args);
  va_end(args);
}

ErrorCapture::ErrorCapture() : outer_(capture) { capture = this; }
ErrorCapture::~ErrorCapture() { capture = outer_; }

void ErrorCapture::keep(const char* line) {
  std::string text = line;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (!text.empty()) last_ = std::move(text);
}

}  // namespace zm::codec
