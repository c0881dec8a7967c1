#pragma once
// A clipboard that lives in the view: what is written can be read back, and
// nothing leaves the process. Windowless views and tests use it; the system
// clipboard replaces it once input handling talks to Windows.
#include <cstddef>

#include "dom/services.hpp"

namespace dunmere::platform {

class MemoryClipboard final : public dom::Clipboard {
 public:
  MemoryClipboard() = default;
  ~MemoryClipboard() override;
  MemoryClipboard(const MemoryClipboard&) = delete;
  MemoryClipboard& operator=(const MemoryClipboard&) = delete;

  // False until something was written. Empty text written is text.
  bool read(void (*sink)(void* context, const char* text, std::size_t length), void* context) override;
  // Replaces the content with a copy of the bytes; when memory runs out the
  // old content stays.
  EngineStatus write(const char* text, std::size_t length) override;

 private:
  char* text_ = nullptr;  // NUL-terminated; null while nothing was written
  std::size_t length_ = 0;
};

}  // namespace dunmere::platform
