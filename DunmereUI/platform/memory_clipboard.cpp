#include "platform/memory_clipboard.hpp"

#include <cstdint>
#include <cstring>

#include "dom/alloc.hpp"
#include "dom/last_error.hpp"

namespace dunmere::platform {

MemoryClipboard::~MemoryClipboard() { dom::heap_free(text_); }

bool MemoryClipboard::read(void (*sink)(void* context, const char* text, std::size_t length), void* context) {
  if (text_ == nullptr || sink == nullptr) return false;
  sink(context, text_, length_);
  return true;
}

EngineStatus MemoryClipboard::write(const char* text, std::size_t length) {
  if (text == nullptr && length != 0) return dom::fail(EngineStatus::BadArgument, "clipboard: bad argument");
  // The terminator must fit too; a length that leaves no room for it cannot
  // be a real block anyway.
  if (length == SIZE_MAX) return dom::fail_out_of_memory();
  char* copy = static_cast<char*>(dom::heap_allocate(length + 1));
  if (copy == nullptr) return dom::fail_out_of_memory();
  if (length != 0) std::memcpy(copy, text, length);
  copy[length] = '\0';
  dom::heap_free(text_);
  text_ = copy;
  length_ = length;
  return EngineStatus::Ok;
}

}  // namespace dunmere::platform
