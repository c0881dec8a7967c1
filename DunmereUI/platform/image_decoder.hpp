#pragma once
// The decoder a view installs for its document: the imaging component's on
// Windows, the header probe elsewhere. Null when memory runs out.
#include "dom/services.hpp"

namespace dunmere::platform {

dom::ImageDecoder* create_view_image_decoder();
void destroy_view_image_decoder(dom::ImageDecoder* decoder);

}  // namespace dunmere::platform
