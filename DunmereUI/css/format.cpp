/*
 * Turns parsed CSS values back into text. `format_value` wraps the caller's buffer in a
 * TextWriter, and `write_value` dispatches on the value's kind; lists go through `write_list` to
 * per-item writers for shadows, images, transforms, filters, grid tracks, transitions and
 * animations. Names and strings are written so that reading them back gives the same name:
 * identifiers are escaped byte by byte, and names that would clash with CSS-wide words or
 * animation keywords are quoted. Colors come out as eight-digit hex and lengths as a number
 * followed by a unit suffix.
 */
#include "css/format.hpp"

#include <cstdint>

namespace dunmere::css {
namespace {

// Twenty-four bytes hold any 64-bit value, including "-9223372036854775808" (20 characters) and
// its terminating NUL. When snprintf reports an error (written <= 0), nothing is appended; for
// example, -42 gives "-42".
void write_integer(TextWriter& out, std::int64_t value) {
  char buffer[24];
  const int written = std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(value));
  if (written > 0) out.append(std::string_view(buffer, static_cast<std::size_t>(written)));
}

// Only the low eight bits are used, because both digits are masked, so callers can pass a shifted
// argb word without masking it first: 0x12AB gives "ab".
void write_hex_byte(TextWriter& out, std::uint32_t byte) {
  constexpr char digits[] = "0123456789abcdef";
  out.append(digits[(byte >> 4) & 0xF]);
  out.append(digits[byte & 0xF]);
}

// Units without a suffix give an empty string, so the number stands bare. Auto and None never
// reach here from write_length, which writes them as words first.
std::string_view unit_suffix(Unit unit) {
  switch (unit) {
    case Unit::Px: return "px";
    case Unit::Percent: return "%";
    case Unit::Em: return "em";
    case Unit::Rem: return "rem";
    case Unit::Vw: return "vw";
    case Unit::Vh: return "vh";
    default: break;  // auto and none are words, not suffixes
  }
  return "";
}

// A length where a plain number may also stand (scale factors, the sides
// of a ratio, transform numbers): unit None is the number itself rather
// than the keyword `none`.
void write_length_or_number(TextWriter& out, Length length) {
  // A scale of 1.5 is written as "1.5", whereas write_length would turn unit None into the word
  // "none".
  if (length.unit == Unit::None) {
    out.number(length.value);
    return;
  }
  write_length(out, length);
}

// The value is taken as already being in degrees; only the "deg" suffix is added.
void write_degrees(TextWriter& out, float degrees) {
  out.number(degrees);
  out.append("deg");
}

void write_milliseconds(TextWriter& out, float milliseconds) {
  out.number(milliseconds);
  out.append("ms");
}

// Letters, underscore and any byte from 0x80 up can start a name, so UTF-8 sequences pass through
// unescaped. Digits and '-' are allowed only after the start.
bool is_name_start(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
}
bool is_name_byte(unsigned char c) { return is_name_start(c) || (c >= '0' && c <= '9') || c == '-'; }

// Only `text` is folded to lower case, so `lower` must already be lower-case. Bytes outside A-Z
// are compared exactly.
bool equals_ascii_lower(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

// One identifier token that reads back as itself: no escapes needed, and
// not a word every property gives another meaning to.
bool identifier_safe(std::string_view name) {
  // A leading '-' must be followed by a name-start byte or a second '-'. So "-" and "-5" fail,
  // while "--x" and "-webkit" pass. "Times New Roman" fails at its first space and is therefore
  // quoted by the caller.
  if (name.empty()) return false;
  const auto first = static_cast<unsigned char>(name[0]);
  std::size_t at = 0;
  if (first == '-') {
    if (name.size() < 2) return false;
    const auto second = static_cast<unsigned char>(name[1]);
    if (!is_name_start(second) && second != '-') return false;
    at = 2;
  } else if (!is_name_start(first)) {
    return false;
  } else {
    at = 1;
  }
  for (; at < name.size(); ++at) {
    if (!is_name_byte(static_cast<unsigned char>(name[at]))) return false;
  }
  // The CSS-wide words and "default" are matched case-insensitively, so a family named "Inherit"
  // is written quoted rather than bare.
  return !equals_ascii_lower(name, "inherit") && !equals_ascii_lower(name, "initial") &&
         !equals_ascii_lower(name, "unset") && !equals_ascii_lower(name, "default");
}

// A double-quoted string. Quotes and backslashes are escaped; line breaks
// are written as hex escapes, since a raw one would end the string when
// read back.
void write_string(TextWriter& out, std::string_view text) {
  // Each line-break escape ends with a space so that a following hex digit is not read as part of
  // the escape. For example, a\nb becomes "a\a b". Other control bytes are copied raw.
  out.append('"');
  for (char c : text) {
    switch (c) {
      case '"': out.append("\\\""); break;
      case '\\': out.append("\\\\"); break;
      case '\n': out.append("\\a "); break;
      case '\r': out.append("\\d "); break;
      case '\f': out.append("\\c "); break;
      default: out.append(c); break;
    }
  }
  out.append('"');
}

// An identifier that reads back as exactly `name`, where a string would
// not do (grid area and line names, unknown transition properties): bytes
// that cannot stand in an identifier are escaped, control bytes and a
// leading digit as hex escapes ended by a space.
void write_identifier(TextWriter& out, std::string_view name) {
  // A hex escape writes one digit below 0x10 and two otherwise, then a terminating space. For
  // example, "2col" becomes \32 col, and "-3" becomes -\33 because a digit after a leading '-' is
  // escaped too. "-" alone becomes \-, and a space becomes a backslash followed by a space.
  constexpr char digits[] = "0123456789abcdef";
  const auto hex_escape = [&](unsigned char c) {
    out.append('\\');
    if (c >= 0x10) out.append(digits[c >> 4]);
    out.append(digits[c & 0xF]);
    out.append(' ');
  };
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    const bool digit = c >= '0' && c <= '9';
    if (c < 0x20 || c == 0x7F) {
      hex_escape(c);
    } else if (digit && (i == 0 || (i == 1 && name[0] == '-'))) {
      hex_escape(c);
    } else if (c == '-' && i == 0 && name.size() == 1) {
      out.append("\\-");
    } else if (is_name_byte(c)) {
      out.append(static_cast<char>(c));
    } else {
      out.append('\\');
      out.append(static_cast<char>(c));
    }
  }
}

// "sans-serif" is written bare; "My Font" and "initial" are written as double-quoted strings.
void write_name_or_string(TextWriter& out, std::string_view name) {
  if (identifier_safe(name)) {
    out.append(name);
  } else {
    write_string(out, name);
  }
}

// One sum of a calc expression without the calc( ) around it: its
// non-zero coefficients in slot order; 0px when all are zero.
void write_calc_sum(TextWriter& out, const CalcSum& sum) {
  // The suffixes follow slot order, so a coefficient's index picks its unit. For example,
  // coefficients {10, 0, 0, 0, 0, -2} give "10px - 2vh". A negative first term keeps its own sign:
  // {-5, ...} gives "-5px".
  static constexpr std::string_view suffixes[calc_slot_count] = {"px", "%", "em", "rem", "vw", "vh"};
  bool first = true;
  for (std::size_t slot = 0; slot < calc_slot_count; ++slot) {
    float coefficient = sum.coefficient[slot];
    if (coefficient == 0.0f) continue;
    // From the second term on, the sign becomes the operator and the magnitude is written, which
    // avoids "+ -2vh".
    if (!first) {
      out.append(coefficient < 0.0f ? " - " : " + ");
      if (coefficient < 0.0f) coefficient = -coefficient;
    }
    out.number(coefficient);
    out.append(suffixes[slot]);
    first = false;
  }
  if (first) out.append("0px");
}

// The order is inset, x, y, blur, then spread when it is asked for, then color. Text shadows and
// drop-shadow pass false, so they carry no spread.
void write_shadow(TextWriter& out, const Shadow& shadow, bool with_spread) {
  if (shadow.inset) out.append("inset ");
  write_length(out, shadow.x);
  out.append(' ');
  write_length(out, shadow.y);
  out.append(' ');
  write_length(out, shadow.blur);
  if (with_spread) {
    out.append(' ');
    write_length(out, shadow.spread);
  }
  out.append(' ');
  write_color(out, shadow.color);
}

void write_position(TextWriter& out, const Length (&position)[2]) {
  write_length(out, position[0]);
  out.append(' ');
  write_length(out, position[1]);
}

// The function's head is never empty, so every color stop is prefixed with ", ". The parenthesis
// opened by the head is closed once, after the stops.
void write_gradient(TextWriter& out, const Gradient& gradient) {
  switch (gradient.kind) {
    case GradientKind::Linear:
      out.append("linear-gradient(");
      // Sides are written in the fixed order top, bottom, left, right, whatever order the source
      // used. When no side bit is set, the angle is written in degrees instead.
      if (gradient.to_sides != 0) {
        out.append("to");
        if (gradient.to_sides & SideTop) out.append(" top");
        if (gradient.to_sides & SideBottom) out.append(" bottom");
        if (gradient.to_sides & SideLeft) out.append(" left");
        if (gradient.to_sides & SideRight) out.append(" right");
      } else {
        write_degrees(out, gradient.angle);
      }
      break;
    case GradientKind::Radial:
      out.append("radial-gradient(");
      out.append(gradient.shape == RadialShape::Circle ? "circle " : "ellipse ");
      switch (gradient.extent) {
        case RadialExtent::FarthestCorner: out.append("farthest-corner"); break;
        case RadialExtent::ClosestSide: out.append("closest-side"); break;
        case RadialExtent::ClosestCorner: out.append("closest-corner"); break;
        case RadialExtent::FarthestSide: out.append("farthest-side"); break;
        // A circle takes one explicit size; an ellipse takes two, separated by a space.
        case RadialExtent::Explicit:
          write_length(out, gradient.size[0]);
          if (gradient.shape != RadialShape::Circle) {
            out.append(' ');
            write_length(out, gradient.size[1]);
          }
          break;
      }
      if (gradient.has_position) {
        out.append(" at ");
        write_position(out, gradient.position);
      }
      break;
    case GradientKind::Conic:
      out.append("conic-gradient(from ");
      write_degrees(out, gradient.angle);
      if (gradient.has_position) {
        out.append(" at ");
        write_position(out, gradient.position);
      }
      break;
  }
  // A null stops pointer writes no stops, even when stop_count is non-zero.
  for (std::uint32_t i = 0; i < gradient.stop_count && gradient.stops; ++i) {
    const ColorStop& stop = gradient.stops[i];
    out.append(", ");
    write_color(out, stop.color);
    if (stop.has_position) {
      out.append(' ');
      write_length(out, stop.position);
    }
  }
  out.append(')');
}

// A URL is written as a quoted string inside url(). A gradient layer whose gradient pointer is
// null falls back to "none".
void write_image(TextWriter& out, const ImageLayer& layer) {
  switch (layer.kind) {
    case ImageKind::None: out.append("none"); break;
    case ImageKind::Url:
      out.append("url(");
      write_string(out, layer.name.view());
      out.append(')');
      break;
    case ImageKind::Gradient:
      if (layer.gradient) {
        write_gradient(out, *layer.gradient);
      } else {
        out.append("none");
      }
      break;
  }
}

std::string_view transform_name(TransformKind kind) {
  switch (kind) {
    case TransformKind::Translate: return "translate";
    case TransformKind::TranslateX: return "translateX";
    case TransformKind::TranslateY: return "translateY";
    case TransformKind::TranslateZ: return "translateZ";
    case TransformKind::Translate3d: return "translate3d";
    case TransformKind::Scale: return "scale";
    case TransformKind::ScaleX: return "scaleX";
    case TransformKind::ScaleY: return "scaleY";
    case TransformKind::Scale3d: return "scale3d";
    case TransformKind::Rotate: return "rotate";
    case TransformKind::RotateZ: return "rotateZ";
    case TransformKind::Skew: return "skew";
    case TransformKind::SkewX: return "skewX";
    case TransformKind::SkewY: return "skewY";
    case TransformKind::Matrix: return "matrix";
    case TransformKind::Perspective: return "perspective";
  }
  return "";
}

bool transform_takes_angles(TransformKind kind) {
  switch (kind) {
    case TransformKind::Rotate:
    case TransformKind::RotateZ:
    case TransformKind::Skew:
    case TransformKind::SkewX:
    case TransformKind::SkewY: return true;
    default: return false;
  }
}

// At most six arguments are written, whatever count says. Rotate and skew kinds write only each
// argument's value, as degrees, and ignore its unit; for example, rotate with 45 gives
// "rotate(45deg)".
void write_transform(TextWriter& out, const TransformFunction& function) {
  out.append(transform_name(function.kind));
  out.append('(');
  const bool angles = transform_takes_angles(function.kind);
  const std::size_t count = function.count < 6 ? function.count : 6;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) out.append(", ");
    if (angles) {
      write_degrees(out, function.args[i].value);
    } else {
      write_length_or_number(out, function.args[i]);
    }
  }
  out.append(')');
}

// Multiplier filters write their amount as a plain number, blur writes a length, hue-rotate writes
// degrees, and drop-shadow writes a shadow without spread. Every branch leaves its parenthesis
// open for the close that follows the switch.
void write_filter(TextWriter& out, const FilterFunction& filter) {
  switch (filter.kind) {
    case FilterKind::Blur:
      out.append("blur(");
      write_length(out, filter.blur);
      break;
    case FilterKind::Brightness: out.append("brightness("); out.number(filter.amount); break;
    case FilterKind::Contrast: out.append("contrast("); out.number(filter.amount); break;
    case FilterKind::Grayscale: out.append("grayscale("); out.number(filter.amount); break;
    case FilterKind::Saturate: out.append("saturate("); out.number(filter.amount); break;
    case FilterKind::Invert: out.append("invert("); out.number(filter.amount); break;
    case FilterKind::Sepia: out.append("sepia("); out.number(filter.amount); break;
    case FilterKind::HueRotate:
      out.append("hue-rotate(");
      write_degrees(out, filter.amount);
      break;
    case FilterKind::DropShadow:
      out.append("drop-shadow(");
      write_shadow(out, filter.shadow, false);
      break;
  }
  out.append(')');
}

// An Fr breadth keeps its count in length.value, so 2 becomes "2fr".
void write_breadth(TextWriter& out, const TrackBreadth& breadth) {
  switch (breadth.kind) {
    case TrackBreadthKind::Length: write_length(out, breadth.length); break;
    case TrackBreadthKind::Fr:
      out.number(breadth.length.value);
      out.append("fr");
      break;
    case TrackBreadthKind::Auto: out.append("auto"); break;
    case TrackBreadthKind::MinContent: out.append("min-content"); break;
    case TrackBreadthKind::MaxContent: out.append("max-content"); break;
  }
}

// A single track writes only its max breadth.
void write_track(TextWriter& out, const TrackSize& track) {
  switch (track.kind) {
    case TrackKind::Single: write_breadth(out, track.max); break;
    case TrackKind::MinMax:
      out.append("minmax(");
      write_breadth(out, track.min);
      out.append(", ");
      write_breadth(out, track.max);
      out.append(')');
      break;
    case TrackKind::FitContent:
      out.append("fit-content(");
      write_breadth(out, track.max);
      out.append(')');
      break;
    // Writes nothing here.
    case TrackKind::Repeat: break;  // written with its pattern by write_tracks
  }
}

// Space-separated, a repeat() followed by its pattern items. A pattern
// that claims more items than the list holds stops at the list's end.
void write_tracks(TextWriter& out, std::span<const TrackSize> tracks) {
  // In the flat list, a repeat entry is followed by its pattern_length items. For example,
  // [repeat(count 3, length 2), 1fr, 100px, auto] gives "repeat(3, 1fr 100px) auto": i becomes 1,
  // end is min(4, 3) = 3, and items 1 and 2 are written inside the repeat.
  std::size_t i = 0;
  bool first = true;
  while (i < tracks.size()) {
    if (!first) out.append(' ');
    first = false;
    const TrackSize& track = tracks[i++];
    if (track.kind != TrackKind::Repeat) {
      write_track(out, track);
      continue;
    }
    out.append("repeat(");
    switch (track.mode) {
      case RepeatMode::Count: write_integer(out, track.repeat_count); break;
      case RepeatMode::AutoFill: out.append("auto-fill"); break;
      case RepeatMode::AutoFit: out.append("auto-fit"); break;
    }
    out.append(',');
    // The remaining count is compared against pattern_length rather than adding i + pattern_length
    // first, so an oversized length cannot overflow past the list's end.
    const std::size_t end = tracks.size() - i < track.pattern_length ? tracks.size() : i + track.pattern_length;
    for (; i < end; ++i) {
      out.append(' ');
      write_track(out, tracks[i]);
    }
    out.append(')');
  }
}

// The order is property, duration, timing function and delay; duration and delay are always
// written. A property that is neither all nor a known id is written as an escaped identifier from
// its stored name.
void write_transition(TextWriter& out, const Transition& transition) {
  if (transition.all) {
    out.append("all");
  } else if (transition.property != PropertyId::Unknown) {
    out.append(property_name(transition.property));
  } else {
    write_identifier(out, transition.name.view());
  }
  out.append(' ');
  write_milliseconds(out, transition.duration_ms);
  out.append(' ');
  write_timing_function(out, transition.timing);
  out.append(' ');
  write_milliseconds(out, transition.delay_ms);
}

// An animation's name is quoted when it is also one of the words the
// animation grammar reads as another part (a timing function, a count, a
// direction or a fill mode), or `none`: bare, it would be read back as
// that part.
bool animation_word(std::string_view name) {
  static constexpr std::string_view words[] = {
      "none",     "infinite", "normal", "reverse",     "alternate", "alternate-reverse", "forwards", "backwards",
      "both",     "linear",   "ease",   "ease-in",     "ease-out",  "ease-in-out",       "step-start", "step-end",
      "running",  "paused",
  };
  for (std::string_view word : words) {
    if (equals_ascii_lower(name, word)) return true;
  }
  return false;
}

// The order is name, duration, timing, delay, iteration count, direction and fill mode. For
// example, an animation named "slide" might give "slide 300ms ease 0ms 1 normal none", and a name
// of "none" is written as "none" in quotes.
void write_animation(TextWriter& out, const Animation& animation) {
  // No name is written as no name at all: a `none` here could be read
  // back as the fill mode, and a fill keyword after it as the name.
  const std::string_view name = animation.name.view();
  if (!name.empty()) {
    if (animation_word(name)) {
      write_string(out, name);
    } else {
      write_name_or_string(out, name);
    }
    out.append(' ');
  }
  write_milliseconds(out, animation.duration_ms);
  out.append(' ');
  write_timing_function(out, animation.timing);
  out.append(' ');
  write_milliseconds(out, animation.delay_ms);
  out.append(' ');
  // A negative iteration count stands for infinite.
  if (animation.iterations < 0.0f) {
    out.append("infinite");
  } else {
    out.number(animation.iterations);
  }
  // Only normal and alternate can be written; the direction is taken from a single flag.
  out.append(animation.alternate ? " alternate " : " normal ");
  switch (animation.fill) {
    case AnimationFill::None: out.append("none"); break;
    case AnimationFill::Forwards: out.append("forwards"); break;
    case AnimationFill::Backwards: out.append("backwards"); break;
    case AnimationFill::Both: out.append("both"); break;
  }
}

// The separator goes between items, never after the last one, and an empty list writes nothing.
template <class T, class Write>
void write_items(TextWriter& out, const Value& value, std::string_view separator, Write write) {
  bool first = true;
  for (const T& item : value.items<T>()) {
    if (!first) out.append(separator);
    first = false;
    write(out, item);
  }
}

// Shadows, images, transitions and animations are separated by commas; transforms, filters, area
// rows and content parts are separated by spaces. Area rows and content parts are always quoted.
void write_list(TextWriter& out, const Value& value) {
  switch (value.list) {
    case ListKind::None: break;
    case ListKind::BoxShadows:
      write_items<Shadow>(out, value, ", ", [](TextWriter& o, const Shadow& s) { write_shadow(o, s, true); });
      break;
    case ListKind::TextShadows:
      write_items<Shadow>(out, value, ", ", [](TextWriter& o, const Shadow& s) { write_shadow(o, s, false); });
      break;
    case ListKind::Images: write_items<ImageLayer>(out, value, ", ", write_image); break;
    case ListKind::Transforms: write_items<TransformFunction>(out, value, " ", write_transform); break;
    case ListKind::Filters: write_items<FilterFunction>(out, value, " ", write_filter); break;
    case ListKind::Tracks: write_tracks(out, value.items<TrackSize>()); break;
    case ListKind::AreaRows:
      write_items<TextRef>(out, value, " ", [](TextWriter& o, const TextRef& row) { write_string(o, row.view()); });
      break;
    case ListKind::Transitions: write_items<Transition>(out, value, ", ", write_transition); break;
    case ListKind::Animations: write_items<Animation>(out, value, ", ", write_animation); break;
    case ListKind::FontFamilies:
      write_items<TextRef>(out, value, ", ",
                           [](TextWriter& o, const TextRef& name) { write_name_or_string(o, name.view()); });
      break;
    case ListKind::Content:
      write_items<TextRef>(out, value, " ", [](TextWriter& o, const TextRef& part) { write_string(o, part.view()); });
      break;
  }
}

// aspect-ratio is written as "16 / 9"; any other pair is written as two values separated by a
// space.
void write_pair(TextWriter& out, PropertyId property, const Value& value) {
  write_length_or_number(out, value.length());
  out.append(property == PropertyId::AspectRatio ? " / " : " ");
  write_length_or_number(out, value.length2());
}

}  // namespace

void write_keyword(TextWriter& out, KeywordId keyword) { out.append(keyword_name(keyword)); }

// A unit with no suffix gives a bare number. For example, 12 with Px gives "12px".
void write_length(TextWriter& out, Length length) {
  switch (length.unit) {
    case Unit::Auto: out.append("auto"); return;
    case Unit::None: out.append("none"); return;
    default: break;
  }
  out.number(length.value);
  out.append(unit_suffix(length.unit));
}

// Alpha is kept in the top byte of argb but written last, as #rrggbbaa. For example, 0x80FF0000
// gives "#ff000080". A currentcolor flag takes precedence over the stored argb.
void write_color(TextWriter& out, Color color) {
  if (color.current) {
    out.append("currentcolor");
    return;
  }
  out.append('#');
  write_hex_byte(out, color.argb >> 16);
  write_hex_byte(out, color.argb >> 8);
  write_hex_byte(out, color.argb);
  write_hex_byte(out, color.argb >> 24);
}

// The operation picks the function name, and the terms follow separated by ", ". For example, a
// clamp with three terms could give "clamp(10px, 50%, 100px)".
void write_calc(TextWriter& out, const CalcValue& value) {
  switch (value.op) {
    case CalcOp::Sum: out.append("calc("); break;
    case CalcOp::Min: out.append("min("); break;
    case CalcOp::Max: out.append("max("); break;
    case CalcOp::Clamp: out.append("clamp("); break;
  }
  const std::size_t count = value.term_count();
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) out.append(", ");
    write_calc_sum(out, value.terms[i]);
  }
  out.append(')');
}

void write_timing_function(TextWriter& out, const TimingFunction& timing) {
  switch (timing.kind) {
    case TimingKind::Linear: out.append("linear"); return;
    case TimingKind::Ease: out.append("ease"); return;
    case TimingKind::EaseIn: out.append("ease-in"); return;
    case TimingKind::EaseOut: out.append("ease-out"); return;
    case TimingKind::EaseInOut: out.append("ease-in-out"); return;
    case TimingKind::StepStart: out.append("step-start"); return;
    case TimingKind::StepEnd: out.append("step-end"); return;
    case TimingKind::CubicBezier:
      out.append("cubic-bezier(");
      out.number(timing.x1);
      out.append(", ");
      out.number(timing.y1);
      out.append(", ");
      out.number(timing.x2);
      out.append(", ");
      out.number(timing.y2);
      out.append(')');
      return;
    // The step position is always written explicitly, for example "steps(4, jump-end)".
    case TimingKind::Steps:
      out.append("steps(");
      write_integer(out, timing.steps);
      switch (timing.position) {
        case StepPosition::JumpStart: out.append(", jump-start)"); break;
        case StepPosition::JumpEnd: out.append(", jump-end)"); break;
        case StepPosition::JumpNone: out.append(", jump-none)"); break;
        case StepPosition::JumpBoth: out.append(", jump-both)"); break;
      }
      return;
  }
}

// Writes nothing for kind None. Name values are escaped as identifiers, whereas Text and Unparsed
// values are copied without any quoting.
void write_value(TextWriter& out, PropertyId property, const Value& value) {
  switch (value.kind) {
    case ValueKind::None: return;
    case ValueKind::Keyword: write_keyword(out, value.keyword); return;
    case ValueKind::Length:
      // The individual rotate property keeps its angle in degrees as a
      // plain length.
      if (property == PropertyId::Rotate && value.unit == Unit::None) {
        write_degrees(out, value.number);
        return;
      }
      write_length(out, value.length());
      return;
    case ValueKind::Number:
      // For rotate, a plain number is also taken as degrees.
      if (property == PropertyId::Rotate) {
        write_degrees(out, value.number);
        return;
      }
      out.number(value.number);
      return;
    case ValueKind::Integer: write_integer(out, value.integer); return;
    case ValueKind::Color: write_color(out, value.color()); return;
    // A calc value whose data pointer is null writes nothing.
    case ValueKind::Calc:
      if (value.data) write_calc(out, value.calc());
      return;
    case ValueKind::Pair: write_pair(out, property, value); return;
    case ValueKind::Span:
      out.append("span ");
      write_integer(out, value.integer);
      return;
    case ValueKind::Name: write_identifier(out, value.text()); return;
    // Both kinds are appended verbatim, with no escaping.
    case ValueKind::Unparsed:
    case ValueKind::Text: out.append(value.text()); return;
    case ValueKind::List: write_list(out, value); return;
  }
}

// Returns the length the writer reports once the whole value has been written into the caller's
// buffer.
std::size_t format_value(PropertyId property, const Value& value, char* out, std::size_t capacity) {
  TextWriter writer(out, capacity);
  write_value(writer, property, value);
  return writer.length();
}

}  // namespace dunmere::css
