#pragma once
// A view on a window host chosen by the caller (tests record what the host
// is asked to do).
#include "dunmere/types.hpp"

namespace dunmere {
namespace platform {
class WindowHost;
}

View* view_create_with_host(platform::WindowHost* host);
// The view's native window (null while not attached) and its stored flags.
void* view_window(View* view);
bool view_repaint_requested(View* view);
void view_clear_repaint_request(View* view);

}  // namespace dunmere
