#pragma once
// DunmereUI's flat interface: everything the application may call. Handles
// are opaque; text goes in as a pointer plus a byte length (never read as
// NUL-terminated) and comes back as a view into engine-owned memory, valid
// until the next change of the thing it came from. Every call runs on the
// thread that created the view; a failing call returns its status and leaves
// an English message in that thread's last-error buffer.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "dunmere/types.hpp"

namespace dunmere {

// The native parent window handle (an HWND on Windows).
using NativeWindow = void*;

// ------------------------------------------------------------ view, document

// None when memory runs out ("out of memory").
View* view_create();
// Null is ignored. Called from inside an event listener, the view goes away
// when the outermost dispatch returns; no further listener runs.
void view_destroy(View* view);
Document* view_document(View* view);
EngineStatus attach(View* view, NativeWindow parent);
void set_bounds(View* view, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
// The calling thread's most recent failure message, NUL-terminated.
const char* last_error();
// Replaces the document's tree with the parse of `text` (UTF-8; null only
// with length 0). Malformed markup is never an error; only running out of
// memory is ("html: out of memory", the part built so far stays).
EngineStatus load_html(View* view, const char* text, std::size_t length);
// Replaces the author stylesheet with the parse of `text` and restyles the
// document. Nothing in a sheet is an error; only running out of memory is
// ("css: out of memory", the part read so far stays in effect).
EngineStatus load_css(View* view, const char* text, std::size_t length);
// Registers (or replaces) the picture called `name`: raster data any
// decoder of the view understands, or SVG text. `img` elements whose `src`
// is the name show it.
EngineStatus image_set(Document* document, const char* name, std::size_t name_length, const void* data,
                       std::size_t data_length);

// --------------------------------------------------------------------- nodes

// The first element matching the selector list `selector`, in document
// order; none when nothing matches or the selector is invalid (then with
// "query_selector: invalid selector '...'").
Node* query_selector(Document* document, const char* selector, std::size_t length);
// The number of matching elements; the first `capacity` of them, in
// document order, go to `out` (capacity 0 only counts). 0 for an invalid
// selector, with its message.
std::size_t query_selector_all(Document* document, const char* selector, std::size_t length, Node** out,
                               std::size_t capacity);
// The same, telling an invalid selector (BadArgument) from no match (Ok
// with *count 0).
EngineStatus query_selector_all_checked(Document* document, const char* selector, std::size_t length, Node** out,
                                        std::size_t capacity, std::size_t* count);

Node* create_element(Document* document, const char* name, std::size_t length);
Node* create_text(Document* document, const char* text, std::size_t length);
EngineStatus insert(Node* parent, Node* child, Node* reference);
EngineStatus append(Node* parent, Node* child);
void remove(Node* node);

Node* root(Document* document);
Node* parent(Node* node);
Node* first_child(Node* node);
Node* next_sibling(Node* node);

std::string_view tag_name(Node* element);
// For an element, the text of its descendants, in the document's shared
// scratch buffer (valid until the next such call).
std::string_view text_content(Node* node);
EngineStatus set_text_content(Node* node, const char* text, std::size_t length);

std::optional<std::string_view> get_attribute(Node* element, const char* name, std::size_t length);
EngineStatus set_attribute(Node* element, const char* name, std::size_t length, const char* value,
                           std::size_t value_length);
bool has_attribute(Node* element, const char* name, std::size_t length);
void remove_attribute(Node* element, const char* name, std::size_t length);
Node* get_element_by_id(Document* document, const char* id, std::size_t length);

EngineStatus add_class(Node* element, const char* name, std::size_t length);
EngineStatus remove_class(Node* element, const char* name, std::size_t length);
bool has_class(Node* element, const char* name, std::size_t length);

// ---------------------------------------------------------- form-control state

std::string_view get_value(Node* element);
EngineStatus set_value(Node* element, const char* text, std::size_t length);
void set_disabled(Node* element, bool disabled);
void set_checked(Node* element, bool checked);
std::int32_t selected_index(Node* select);
EngineStatus select_index(Node* select, std::int32_t index);

// -------------------------------------------------------------------- events

EngineStatus on(Node* element, const char* type, std::size_t type_length, EventCallback callback,
                void* user_data);

Node* event_target(const Event* event);
KeyCode event_key(const Event* event);
std::uint32_t event_modifiers(const Event* event);
std::int32_t event_button(const Event* event);
void prevent_default(Event* event);
void stop_propagation(Event* event);

}  // namespace dunmere
