#pragma once
// What happens to a finished still capture: encode and save it, or hand it to
// the clipboard, the printer, an upload, text recognition or a floating
// window, then the shared finishing steps. The decisions are here, portable;
// everything that touches the system goes through OutputPlatform.
#include "image/image.hpp"
#include "model/geometry.hpp"
#include "output/platform.hpp"
#include "output/request.hpp"

namespace zm {

// Returns true when a background job (text recognition or upload) started;
// the caller then sets capture_busy.
bool deliver_output(const OutputRequest& request, const Image& image, const Rect& rect, OutputPlatform& platform);

}  // namespace zm
