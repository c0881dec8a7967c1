// The window host of systems without Win32 windows: there is no parent a view
// could be attached to, so every attach fails the way a bad parent does on
// Windows, and the other calls never receive a window.
#include "dom/last_error.hpp"
#include "platform/window_host.hpp"

namespace dunmere::platform {
namespace {

class HeadlessHost final : public WindowHost {
 public:
  Result<WindowHandle> create_child(WindowHandle, bool, void*) override {
    return dom::fail(EngineStatus::NativeFailure, "attach: parent is not a window");
  }
  void destroy(WindowHandle) override {}
  void set_bounds(WindowHandle, std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {}
  void show(WindowHandle, bool) override {}
  void invalidate(WindowHandle) override {}
  void set_scale_override(WindowHandle, float) override {}
};

}  // namespace

WindowHost& default_window_host() {
  // Stateless, so one shared instance serves every view and thread; a
  // function-local static needs no destructor ordering care.
  static HeadlessHost host;
  return host;
}

}  // namespace dunmere::platform
