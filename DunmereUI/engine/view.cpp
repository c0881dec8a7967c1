// Views: a document with its services, and the sequence that puts it into a
// native child window. The window host does only the native calls, so the
// order of attaching is the same with a real window and in native tests.
#include "engine/view.hpp"

#include <new>
#include <utility>

#include "css/cascade.hpp"
#include "dom/alloc.hpp"
#include "dom/last_error.hpp"
#include "dunmere/dunmere.hpp"
#include "dunmere/testing_host.hpp"
#include "image/registry.hpp"
#include "platform/fixed_metric.hpp"
#include "platform/image_decoder.hpp"
#include "platform/memory_clipboard.hpp"
#include "platform/steady_clock.hpp"

namespace dunmere {
namespace {

// Services are heap blocks from the engine's allocator, so the failure hook
// reaches them like every other allocation.
template <class T>
T* make_service() {
  void* block = dom::heap_allocate(sizeof(T));
  return block != nullptr ? new (block) T() : nullptr;
}

template <class T>
void drop_service(T* service) {
  if (service == nullptr) return;
  service->~T();
  dom::heap_free(service);
}

std::int32_t at_least_one(std::int32_t extent) { return extent <= 0 ? 1 : extent; }

// Any change to the document leads to one repaint. While a frame is being
// produced the frame itself picks the change up, so the window is not
// invalidated again from inside its own paint.
void on_document_changed(void* user_data) {
  View* view = static_cast<View*>(user_data);
  view->repaint_requested = true;
  if (view->painting) return;
  view->document->frame_time_ms = view->clock->now_ms();
  if (view->window != nullptr) view->host->invalidate(view->window);
}

// Window first: its last messages may still look at the view. Then the
// document, which must no longer reach the services or call back.
void destroy_now(View* view) {
  if (view->window != nullptr) {
    platform::WindowHandle window = std::exchange(view->window, nullptr);
    view->host->destroy(window);
  }
  if (Document* document = view->document; document != nullptr) {
    document->change_callback = nullptr;
    document->change_user_data = nullptr;
    document->measurer = nullptr;
    document->clipboard = nullptr;
    document->clock = nullptr;
    document->image_decoder = nullptr;
    document->release = nullptr;
    document->release_owner = nullptr;
  }
  drop_service(view->measurer);
  drop_service(view->clipboard);
  drop_service(view->clock);
  platform::destroy_view_image_decoder(view->image_decoder);
  image::destroy_registry(view->document);
  css::styles_destroy(view->document);
  dom::document_destroy(view->document);
  view->~View();
  dom::heap_free(view);
}

void release_view(void* owner) { destroy_now(static_cast<View*>(owner)); }

}  // namespace

View* view_create_with_host(platform::WindowHost* host) {
  if (host == nullptr) host = &platform::default_window_host();
  void* block = dom::heap_allocate(sizeof(View));
  if (block == nullptr) {
    dom::fail_out_of_memory();
    return nullptr;
  }
  View* view = new (block) View{};
  view->host = host;
  view->width = 320;
  view->height = 240;
  view->visible = true;

  Result<Document*> document = dom::document_create();
  if (document.ok()) {
    view->document = document.value();
    if (css::styles_create(view->document) != EngineStatus::Ok) {
      dom::document_destroy(view->document);
      view->document = nullptr;
    }
  }
  view->measurer = make_service<platform::FixedMetricMeasurer>();
  view->clipboard = make_service<platform::MemoryClipboard>();
  view->clock = make_service<platform::SteadyClock>();
  view->image_decoder = platform::create_view_image_decoder();
  if (view->document == nullptr || view->measurer == nullptr || view->clipboard == nullptr ||
      view->clock == nullptr || view->image_decoder == nullptr) {
    destroy_now(view);
    // Whatever failed first, the caller learns one thing.
    dom::fail_out_of_memory();
    return nullptr;
  }

  Document* doc = view->document;
  doc->measurer = view->measurer;
  doc->clipboard = view->clipboard;
  doc->clock = view->clock;
  doc->image_decoder = view->image_decoder;
  doc->change_callback = on_document_changed;
  doc->change_user_data = view;
  doc->release = release_view;
  doc->release_owner = view;
  return view;
}

View* view_create() { return view_create_with_host(&platform::default_window_host()); }

void view_destroy(View* view) {
  if (view == nullptr) return;
  Document* document = view->document;
  if (document->dispatch_depth > 0) {
    // A listener is running on this document: the dispatch stops calling
    // listeners and hands the view back through release_view at its end.
    document->release_requested = true;
    return;
  }
  destroy_now(view);
}

Document* view_document(View* view) { return view != nullptr ? view->document : nullptr; }

EngineStatus attach(View* view, NativeWindow parent) {
  if (view == nullptr || parent == nullptr) return dom::fail(EngineStatus::BadArgument, "attach: bad argument");
  if (view->window != nullptr) return dom::fail(EngineStatus::AlreadyAttached, "attach: already attached");

  Result<platform::WindowHandle> created = view->host->create_child(parent, view->composited, view);
  if (!created.ok()) return created.status();  // the host wrote the message
  platform::WindowHandle window = created.value();
  view->window = window;

  view->previous_frame_valid = false;
  if (view->scale_override != 0) view->host->set_scale_override(window, view->scale_override);
  view->host->set_bounds(window, view->x, view->y, at_least_one(view->width), at_least_one(view->height));
  view->host->show(window, view->visible);
  // The change callback this runs requests the first repaint.
  dom::mark(view->document->root, dom::DirtyPaint);
  return EngineStatus::Ok;
}

void set_bounds(View* view, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
  if (view == nullptr) return;
  view->x = x;
  view->y = y;
  view->width = width;
  view->height = height;
  if (view->window != nullptr) view->host->set_bounds(view->window, x, y, at_least_one(width), at_least_one(height));
}

void* view_window(View* view) { return view != nullptr ? view->window : nullptr; }

bool view_repaint_requested(View* view) { return view != nullptr && view->repaint_requested; }

void view_clear_repaint_request(View* view) {
  if (view != nullptr) view->repaint_requested = false;
}

}  // namespace dunmere
