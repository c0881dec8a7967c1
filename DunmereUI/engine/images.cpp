// Named pictures: the interface function over the document's registry.
#include "dunmere/dunmere.hpp"
#include "image/registry.hpp"

namespace dunmere {

EngineStatus image_set(Document* document, const char* name, std::size_t name_length, const void* data,
                       std::size_t data_length) {
  return image::register_image(document, name, name_length, data, data_length);
}

}  // namespace dunmere
