#pragma once
// The canonical text of values, used by dumps and tests: keywords by name,
// lengths as 12px / 50% / 1.5em, numbers as %g, colours as #rrggbbaa
// (lower case) or currentcolor, calc() with its coefficients in the order
// px, %, em, rem, vw, vh, lists comma-separated in source order (transform
// and filter functions, grid tracks, area rows and content strings
// space-separated, as CSS writes them). Reading the text of a value back
// gives the same value, so the text is stable.
//
// Every part a list item holds is written, defaults included, so one text
// stands for one record: shadows as [inset] x y blur spread colour (text
// shadows and drop-shadow() without the spread), transitions as property
// duration timing delay and animations as name duration timing delay
// count direction fill, times in ms; a linear gradient always names its
// direction (to sides, else the angle in deg), a radial one its shape and
// extent, a conic one its from angle; angles are written in deg. Strings
// (url() names, content, area rows, quoted font families) are double-
// quoted with " and \ escaped and line breaks as hex escapes. A font
// family or animation name is written bare only when it is one identifier
// that reads back as that name (not inherit/initial/unset/default, and for
// animations not a word of the animation grammar).
#include <cstddef>
#include <cstdio>
#include <string_view>

#include "css/value.hpp"

namespace dunmere::css {

// Writes into a caller's buffer and keeps counting past its end, like
// snprintf: `length()` is the size the whole text needs.
class TextWriter {
 public:
  TextWriter(char* out, std::size_t capacity) : out_(out), capacity_(out ? capacity : 0) {}

  void append(std::string_view text) {
    for (char c : text) append(c);
  }
  void append(char c) {
    if (length_ < capacity_) out_[length_] = c;
    ++length_;
  }
  // %g of the float.
  void number(float value) {
    char buffer[32];
    const int written = std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value));
    if (written > 0) append(std::string_view(buffer, static_cast<std::size_t>(written)));
  }

  std::size_t length() const { return length_; }
  bool truncated() const { return length_ > capacity_; }

 private:
  char* out_;
  std::size_t capacity_;
  std::size_t length_ = 0;
};

void write_keyword(TextWriter& out, KeywordId keyword);
// 12px, 50%, 1.5em, 2rem, 10vw, 5vh; Auto as auto and None as none.
void write_length(TextWriter& out, Length length);
// #rrggbbaa or currentcolor.
void write_color(TextWriter& out, Color color);
void write_calc(TextWriter& out, const CalcValue& value);
void write_timing_function(TextWriter& out, const TimingFunction& timing);
// A whole declaration value of `property` (which decides, for instance,
// whether a Pair of numbers is a ratio "16 / 9" or a scale "2 3").
void write_value(TextWriter& out, PropertyId property, const Value& value);

// write_value into `out` (at most `capacity` bytes, no terminating NUL);
// returns the full length.
std::size_t format_value(PropertyId property, const Value& value, char* out, std::size_t capacity);

}  // namespace dunmere::css
