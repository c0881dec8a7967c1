#pragma once
// The view record: a document, its native window and the bounds.
#include <cstdint>

#include "dom/document.hpp"
#include "platform/window_host.hpp"

namespace dunmere {

struct View {
  Document* document;
  platform::WindowHost* host;
  platform::WindowHandle window;  // null while not attached
  // Display lists come with painting; their slots keep the record's shape.
  void* display_list;
  void* previous_display_list;
  bool previous_frame_valid;
  bool force_full_repaint;
  std::int32_t x, y, width, height;  // device pixels, relative to the parent
  float scale_override;              // 0: the window's DPI
  bool visible;
  bool composited;
  bool repaint_requested;
  bool painting;
  // Services owned by the view and lent to its document.
  dom::TextMeasurer* measurer;
  dom::Clipboard* clipboard;
  dom::Clock* clock;
  dom::ImageDecoder* image_decoder;
};

}  // namespace dunmere
