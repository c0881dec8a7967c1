#pragma once
// calc(), min(), max() and clamp() over lengths. A calc() expression is
// linear, so it reduces while parsing to one coefficient per unit; min, max
// and clamp are not, so they keep their two or three arguments, each such a
// sum. Everything is a fixed-size record (no heap), resolved at layout.
//
// Representation: CalcValue = an operator (Sum, Min, Max, Clamp) and up to
// three CalcSums. Sum uses terms[0]; Min and Max terms[0..1]; Clamp holds
// (minimum, preferred, maximum) in terms[0..2]. A CalcSum is
//   px*1 + percent*(basis/100) + em*font + rem*root font + vw*(width/100) +
//   vh*(height/100)
// in that order, which is also the order the coefficients are written in.
//
// Where the grammar leaves room, the reading is:
// - min/max/clamp are accepted as the outermost function only; their
//   arguments may hold calc() and parentheses. A min() inside a sum, inside
//   calc() or inside another min() would need a tree, and the engine's
//   stylesheets have no use for one, so it is invalid.
// - The result must be a length: a plain number (calc(2 * 3), calc(0)) is
//   invalid where this reader is used. A 0 inside calc() is a number, as in
//   CSS, so calc(0 + 10px) is invalid too.
// - + and - need whitespace on both sides; * and / need none.
// - Each function or parenthesis is one level of nesting (the outermost
//   function is level 1); more than 8 levels is invalid, and the limit is
//   checked before descending, so hostile nesting costs at most 8 frames.
// - Any intermediate value or coefficient that is not finite as a float, a
//   division by zero, a product of two lengths and a number divided by a
//   length are invalid.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "css/length.hpp"
#include "css/tokenizer.hpp"

namespace dunmere::css {

inline constexpr int calc_nesting_max = 8;

enum class CalcSlot : std::uint8_t { Px = 0, Percent, Em, Rem, Vw, Vh };
inline constexpr std::size_t calc_slot_count = 6;

struct CalcSum {
  std::array<float, calc_slot_count> coefficient{};

  float& operator[](CalcSlot slot) { return coefficient[static_cast<std::size_t>(slot)]; }
  float operator[](CalcSlot slot) const { return coefficient[static_cast<std::size_t>(slot)]; }
  friend constexpr bool operator==(const CalcSum&, const CalcSum&) = default;
};

enum class CalcOp : std::uint8_t { Sum = 0, Min, Max, Clamp };

struct CalcValue {
  CalcOp op = CalcOp::Sum;
  std::array<CalcSum, 3> terms{};

  // How many of `terms` the operator uses.
  constexpr std::size_t term_count() const {
    return op == CalcOp::Sum ? 1 : op == CalcOp::Clamp ? 3 : 2;
  }
  friend constexpr bool operator==(const CalcValue&, const CalcValue&) = default;
};

// Reads the expression that starts with `first`, a Function token already
// taken from `tokens` (calc, min, max or clamp, any ASCII case); its
// arguments are read up to and including the closing ")" (the end of the
// input closes every open function). Nothing after it is read.
std::optional<CalcValue> read_calc(Tokenizer& tokens, const Token& first);

// The whole text (whitespace around it allowed) as one such function.
std::optional<CalcValue> parse_calc(const char* text, std::size_t length);
inline std::optional<CalcValue> parse_calc(std::string_view text) { return parse_calc(text.data(), text.size()); }

// The function names read_calc accepts.
bool is_calc_function(const char* text, const Token& token);

// What the units resolve against, in px.
struct CalcBasis {
  float percent_of = 0.0f;  // the length a percentage is a part of
  float font_size = 16.0f;  // em
  float root_font_size = 16.0f;  // rem
  float viewport_width = 0.0f;
  float viewport_height = 0.0f;
};

float resolve(const CalcSum& sum, const CalcBasis& basis);
// clamp(a, b, c) is max(a, min(b, c)): the minimum wins over the maximum.
float resolve(const CalcValue& value, const CalcBasis& basis);

bool uses_viewport(const CalcValue& value);

}  // namespace dunmere::css
