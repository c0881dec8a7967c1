// Builds without an imaging component: every view's document gets a header
// probe, which knows sizes only.
#include <new>

#include "dom/alloc.hpp"
#include "platform/header_probe.hpp"
#include "platform/image_decoder.hpp"

namespace dunmere::platform {

// From the engine's allocator, so the failure hook reaches it like the
// view's other services.
dom::ImageDecoder* create_view_image_decoder() {
  void* block = dom::heap_allocate(sizeof(HeaderProbe));
  return block != nullptr ? new (block) HeaderProbe() : nullptr;
}

void destroy_view_image_decoder(dom::ImageDecoder* decoder) {
  if (decoder == nullptr) return;
  decoder->~ImageDecoder();
  dom::heap_free(decoder);
}

}  // namespace dunmere::platform
