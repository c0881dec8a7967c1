#pragma once
// The calling thread's last failure message: English, printf-formatted,
// truncated to the fixed buffer. Every failing engine call writes it.
#include <cstddef>

#include "dom/status.hpp"

namespace dunmere {

inline constexpr std::size_t kLastErrorCapacity = 256;  // bytes, NUL included

// The message of the calling thread's most recent failure ("" before any).
const char* last_error();

namespace dom {

void set_last_error(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes the message and hands back `status`, so a failing path is one line.
EngineStatus fail(EngineStatus status, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The message for allocation failure anywhere in the engine.
EngineStatus fail_out_of_memory();

}  // namespace dom
}  // namespace dunmere
