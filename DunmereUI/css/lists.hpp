#pragma once
// The list-valued grammars: shadows, background image layers and
// gradients, transform and filter functions, grid track lists,
// transitions and animations. Each reads the whole value text (whitespace
// around it allowed), copies its items into `arena` and sets `out` to a
// List value; on Invalid or OutOfMemory `out` is left unchanged. `none`
// is not a list: the grammar dispatcher turns it into a keyword first.
#include <cstddef>
#include <span>

#include "css/value.hpp"
#include "dom/arena.hpp"

namespace dunmere::css {

// [inset] x y [blur [spread]] [colour], comma-separated; text shadows
// take neither inset nor spread.
ParseStatus parse_shadow_list(const char* text, std::size_t length, bool text_shadows, dom::Arena& arena,
                              Value& out);
// url(name) | linear-/radial-/conic-gradient(...), comma-separated.
ParseStatus parse_image_list(const char* text, std::size_t length, dom::Arena& arena, Value& out);
ParseStatus parse_transform_list(const char* text, std::size_t length, dom::Arena& arena, Value& out);
ParseStatus parse_filter_list(const char* text, std::size_t length, dom::Arena& arena, Value& out);
// Track sizes, minmax(), fit-content() and, unless `auto_tracks`,
// repeat(n | auto-fill | auto-fit, tracks) kept as pattern and count.
ParseStatus parse_track_list(const char* text, std::size_t length, bool auto_tracks, dom::Arena& arena,
                             Value& out);
ParseStatus parse_transition_list(const char* text, std::size_t length, dom::Arena& arena, Value& out);
ParseStatus parse_animation_list(const char* text, std::size_t length, dom::Arena& arena, Value& out);

// The number of tracks a list stands for once its repeat()s are expanded
// with auto-fill/auto-fit counted as one repetition, capped at
// track_count_max; computed without expanding.
std::size_t expanded_track_count(std::span<const TrackSize> tracks);
// Writes the expanded tracks (no Repeat items) into `out`, at most
// min(capacity, track_count_max) of them, and returns how many it wrote.
std::size_t expand_tracks(std::span<const TrackSize> tracks, TrackSize* out, std::size_t capacity);

}  // namespace dunmere::css
