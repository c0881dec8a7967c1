#pragma once
// FFmpeg's log, and the component's own lines, forwarded to the program's
// receiver. FFmpeg has one log callback per process, so this is process-wide.
#include <string>

#include "zelmora_codec.h"

namespace zm::codec {

// Puts the component's callback in place of FFmpeg's default one (which
// prints to standard error) the first time it is called; later calls do
// nothing. Every entry point that can make FFmpeg log calls it first.
void install_log_callback();

// The receiver of every log text from now on (null: texts are dropped).
// Once this returns, the previous receiver is not called again.
void set_log_receiver(zcd_log_fn receiver);

// One line of the component's own, as FFmpeg's lines arrive (printf format).
void log_own_line(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Keeps the error lines FFmpeg logs on the constructing thread while it
// lives, so that a refusal can be reported with FFmpeg's own reason (the
// return code alone often says no more than "Invalid argument").
class ErrorCapture {
 public:
  ErrorCapture();
  ~ErrorCapture();
  ErrorCapture(const ErrorCapture&) = delete;
  ErrorCapture& operator=(const ErrorCapture&) = delete;

  // The last error line captured, without FFmpeg's prefix and line feed.
  const std::string& last() const { return last_; }
  // Called by the log callback with each error line of this thread.
  void keep(const char* line);

 private:
  ErrorCapture* outer_;
  std::string last_;
};

}  // namespace zm::codec
