#include "dom/last_error.hpp"

#include <cstdarg>
#include <cstdio>

namespace dunmere {
namespace {

thread_local char t_last_error[kLastErrorCapacity] = {};

void format_into_buffer(const char* format, va_list args) {
  // vsnprintf truncates and always terminates; a negative result (an
  // encoding error) leaves an empty message rather than stale text.
  if (std::vsnprintf(t_last_error, sizeof t_last_error, format, args) < 0) t_last_error[0] = '\0';
}

}  // namespace

const char* last_error() { return t_last_error; }

namespace dom {

void set_last_error(const char* format, ...) {
  va_list args;
  va_start(args, format);
  format_into_buffer(format, args);
  va_end(args);
}

EngineStatus fail(EngineStatus status, const char* format, ...) {
  va_list args;
  va_start(args, format);
  format_into_buffer(format, args);
  va_end(args);
  return status;
}

EngineStatus fail_out_of_memory() { return fail(EngineStatus::OutOfMemory, "out of memory"); }

}  // namespace dom
}  // namespace dunmere
