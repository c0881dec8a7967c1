/*
 * Parses CSS colour values into ARGB `Color` values: hex hashes, named keywords, transparent,
 * currentcolor, and the rgb()/rgba(), hsl()/hsla() and color-mix(in srgb, ...) functions.
 * read_color_at dispatches on the kind of the first token. The function readers take their
 * arguments through read_components, which holds to one separator style, and they turn every
 * component into a 0-255 byte through channel(). color-mix calls back into read_color_at with a
 * depth count, so nesting stays within color_nesting_max. parse_color wraps all this for a whole
 * string and rejects anything left after the colour.
 */
#include "css/color.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace dunmere::css {

namespace {

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// Only called after is_hex accepted the byte, so any byte outside the digit and lower-case ranges
// is taken as A-F.
std::uint32_t hex_value(char c) {
  if (c >= '0' && c <= '9') return static_cast<std::uint32_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<std::uint32_t>(c - 'a' + 10);
  return static_cast<std::uint32_t>(c - 'A' + 10);
}

// A channel from 0-255 (any real): clamped, then rounded half up. Clamping
// first keeps huge values away from the integer conversion.
std::uint32_t channel(double value) {
  const double clamped = std::clamp(value, 0.0, 255.0);
  // Adding 0.5 before floor rounds halves up: 127.5 gives 128, -3 gives 0, and 1e300 gives 255.
  return static_cast<std::uint32_t>(std::floor(clamped + 0.5));
}

std::uint32_t argb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  // Callers pass bytes no larger than 255, so the four fields never overlap; argb(0xFF, 0x11,
  // 0x22, 0x33) is 0xFF112233.
  return (a << 24) | (r << 16) | (g << 8) | b;
}

// Alpha comes back as a 0-1 fraction, while the colour channels stay in 0-255, which is how the
// mix below weighs them.
double alpha_of(std::uint32_t value) { return static_cast<double>(value >> 24) / 255.0; }
double red_of(std::uint32_t value) { return static_cast<double>((value >> 16) & 0xFF); }
double green_of(std::uint32_t value) { return static_cast<double>((value >> 8) & 0xFF); }
double blue_of(std::uint32_t value) { return static_cast<double>(value & 0xFF); }

// #rgb, #rgba, #rrggbb, #rrggbbaa; one-digit components count 17 each.
std::optional<Color> hex_color(std::string_view digits) {
  for (char c : digits)
    if (!is_hex(c)) return std::nullopt;
  // Alpha starts at 0xFF, so the three- and six-digit forms are opaque.
  std::uint32_t part[4] = {0, 0, 0, 0xFF};
  switch (digits.size()) {
    case 3:
    case 4:
      // "#f80" gives 15*17 = 255, 8*17 = 136 and 0, the same as "#ff8800".
      for (std::size_t i = 0; i < digits.size(); ++i) part[i] = hex_value(digits[i]) * 17;
      break;
    case 6:
    case 8:
      // Pairs of digits make one byte each; in "#ff880080" the fourth pair makes alpha 0x80.
      for (std::size_t i = 0; i < digits.size() / 2; ++i)
        part[i] = hex_value(digits[2 * i]) * 16 + hex_value(digits[2 * i + 1]);
      break;
    default:
      return std::nullopt;
  }
  // part is in r, g, b, a order, while argb takes alpha first.
  return Color::from_argb(argb(part[3], part[0], part[1], part[2]));
}

// Non-finite numbers are turned away here, so infinities and NaN never reach channel().
bool numeric(const Token& token) {
  return (token.kind == TokenKind::Number || token.kind == TokenKind::Percentage ||
          token.kind == TokenKind::Dimension) &&
         !token.has(TokenNotFinite);
}

// End counts as a close, so a function cut off at the end of the input still completes.
bool closes(const Token& token) { return token.kind == TokenKind::ParenClose || token.kind == TokenKind::End; }

// The arguments of rgb()/hsl(): three or four components, all separated
// by commas or all by whitespace; in the whitespace form a "/" may come
// before the fourth. The closing ")" (or the end) is consumed.
struct Components {
  Token part[4];
  int count = 0;
};

std::optional<Components> read_components(Tokenizer& tokens) {
  enum class Separator { Unknown, Commas, Spaces };
  Components out;
  Separator separator = Separator::Unknown;
  bool slash = false;
  for (;;) {
    // The first component needs no separator; from the second on, the first separator seen fixes
    // the form, so "rgb(1, 2 3)" and "rgb(1 2, 3)" both fail.
    Token token = tokens.next_significant();
    if (closes(token)) break;
    if (out.count > 0) {
      if (token.kind == TokenKind::Comma) {
        if (separator == Separator::Spaces) return std::nullopt;
        separator = Separator::Commas;
        token = tokens.next_significant();
      } else if (token.is_delim('/')) {
        // "/" is only allowed right after the third component, and only in the space form.
        if (separator == Separator::Commas || out.count != 3) return std::nullopt;
        separator = Separator::Spaces;
        slash = true;
        token = tokens.next_significant();
      } else {
        if (separator == Separator::Commas) return std::nullopt;
        separator = Separator::Spaces;
      }
    }
    // A fifth component, a leading comma, or any token that is not a finite number, percentage or
    // dimension rejects the whole list.
    if (out.count == 4 || !numeric(token)) return std::nullopt;
    out.part[out.count++] = token;
  }
  if (out.count < 3 || (slash && out.count != 4)) return std::nullopt;
  return out;
}

// Alpha as a number 0-1 or a percentage, clamped, as a byte.
std::optional<std::uint32_t> alpha_byte(const Components& parts) {
  // Without a fourth component the colour is opaque.
  if (parts.count < 4) return 0xFFu;
  const Token& token = parts.part[3];
  double alpha = token.value;
  if (token.kind == TokenKind::Percentage) {
    alpha /= 100.0;
  } else if (token.kind != TokenKind::Number) {
    // A dimension such as "0.5px" is not a valid alpha.
    return std::nullopt;
  }
  // 0.5 and 50% both give 0.5 * 255 = 127.5, which rounds to 128.
  return channel(std::clamp(alpha, 0.0, 1.0) * 255.0);
}

std::optional<Color> rgb_function(Tokenizer& tokens) {
  const auto parts = read_components(tokens);
  if (!parts) return std::nullopt;
  std::uint32_t rgb[3];
  for (int i = 0; i < 3; ++i) {
    const Token& token = parts->part[i];
    if (token.kind == TokenKind::Number) {
      // Numbers are clamped: rgb(300 0 0) has a red byte of 255.
      rgb[i] = channel(token.value);
    } else if (token.kind == TokenKind::Percentage) {
      // 255 / 100 rather than 2.55, which a double holds a little short of
      // (50% would round down to 127).
      rgb[i] = channel(token.value * 255.0 / 100.0);
    } else {
      return std::nullopt;
    }
  }
  const auto alpha = alpha_byte(*parts);
  if (!alpha) return std::nullopt;
  return Color::from_argb(argb(*alpha, rgb[0], rgb[1], rgb[2]));
}

// Degrees of a hue: a bare number, or an angle in deg, grad, rad or turn.
std::optional<double> hue_degrees(const char* text, const Token& token) {
  const double value = token.value;
  if (token.kind == TokenKind::Number) return value;
  if (token.kind != TokenKind::Dimension) return std::nullopt;
  // 400grad gives 360 degrees, 0.5turn gives 180, and pi rad gives 180.
  if (name_equals(text, token, "deg")) return value;
  if (name_equals(text, token, "grad")) return value * 0.9;
  if (name_equals(text, token, "rad")) return value * 180.0 / std::numbers::pi;
  if (name_equals(text, token, "turn")) return value * 360.0;
  return std::nullopt;
}

// Saturation and lightness: a percentage, or a number read as one.
std::optional<double> unit_fraction(const Token& token) {
  // A bare number is read as a percentage, so hsl(120 50 50) equals hsl(120 50% 50%); values are
  // clamped to 0-100 before dividing.
  if (token.kind != TokenKind::Percentage && token.kind != TokenKind::Number) return std::nullopt;
  return std::clamp(static_cast<double>(token.value), 0.0, 100.0) / 100.0;
}

std::optional<Color> hsl_function(Tokenizer& tokens) {
  const auto parts = read_components(tokens);
  if (!parts) return std::nullopt;
  const auto hue = hue_degrees(tokens.text(), parts->part[0]);
  const auto saturation = unit_fraction(parts->part[1]);
  const auto lightness = unit_fraction(parts->part[2]);
  const auto alpha = alpha_byte(*parts);
  if (!hue || !saturation || !lightness || !alpha) return std::nullopt;
  // fmod keeps the sign, so -30 stays -30 here and becomes 330 on the next line.
  double h = std::fmod(*hue, 360.0);
  if (h < 0) h += 360.0;
  const double s = *saturation;
  const double l = *lightness;
  // For hsl(0 100% 50%): h = 0, s = 1, l = 0.5 and a = 0.5. component(0) gives k = 0, and max(-1,
  // min(-3, 9, 1)) is -1, so red is 1.0 (255). component(8) and component(4) each clamp to 1, so
  // green and blue are 0, and the result is 0xFFFF0000.
  const double a = s * std::min(l, 1.0 - l);
  auto component = [&](double n) {
    const double k = std::fmod(n + h / 30.0, 12.0);
    return l - a * std::max(-1.0, std::min({k - 3.0, 9.0 - k, 1.0}));
  };
  return Color::from_argb(argb(*alpha, channel(component(0) * 255.0), channel(component(8) * 255.0),
                               channel(component(4) * 255.0)));
}

// Declared ahead of its definition because color-mix reads its two colours through it.
std::optional<Color> read_color_at(Tokenizer& tokens, const Token& first, int depth);

// One side of color-mix(): a colour with an optional percentage before or
// after it; `after` receives the token that follows.
struct MixItem {
  Color color;
  double percent = 0.0;
  bool has_percent = false;
};

bool mix_percentage(const Token& token, MixItem& item) {
  // A side may carry only one percentage, finite and within 0-100; "50% red 30%" is rejected.
  if (item.has_percent || token.has(TokenNotFinite) || token.value < 0.0f || token.value > 100.0f) return false;
  item.percent = token.value;
  item.has_percent = true;
  return true;
}

std::optional<MixItem> read_mix_item(Tokenizer& tokens, int depth, Token& after) {
  MixItem item;
  Token token = tokens.next_significant();
  if (token.kind == TokenKind::Percentage) {
    if (!mix_percentage(token, item)) return std::nullopt;
    token = tokens.next_significant();
  }
  // depth has already been raised by color_mix_function, so a nested color-mix counts against the
  // limit.
  const auto color = read_color_at(tokens, token, depth);
  // currentcolor is not known while parsing, so it cannot be mixed here.
  if (!color || color->current) return std::nullopt;
  item.color = *color;
  after = tokens.next_significant();
  if (after.kind == TokenKind::Percentage) {
    if (!mix_percentage(after, item)) return std::nullopt;
    after = tokens.next_significant();
  }
  return item;
}

std::optional<Color> color_mix_function(Tokenizer& tokens, int depth) {
  const char* text = tokens.text();
  Token token = tokens.next_significant();
  // Only the "in srgb" interpolation space is accepted, followed by a comma.
  if (token.kind != TokenKind::Ident || !name_equals(text, token, "in")) return std::nullopt;
  token = tokens.next_significant();
  if (token.kind != TokenKind::Ident || !name_equals(text, token, "srgb")) return std::nullopt;
  if (tokens.next_significant().kind != TokenKind::Comma) return std::nullopt;

  Token after;
  auto first = read_mix_item(tokens, depth, after);
  if (!first || after.kind != TokenKind::Comma) return std::nullopt;
  auto second = read_mix_item(tokens, depth, after);
  if (!second || !closes(after)) return std::nullopt;

  // A missing percentage is the complement of the other one: "red 30%, blue" mixes 30/70, and with
  // neither given the mix is 50/50.
  if (!first->has_percent && !second->has_percent) {
    first->percent = second->percent = 50.0;
  } else if (!second->has_percent) {
    second->percent = 100.0 - first->percent;
  } else if (!first->has_percent) {
    first->percent = 100.0 - second->percent;
  }
  const double sum = first->percent + second->percent;
  // Both sides at 0% give a zero total, which is rejected rather than divided by.
  if (!(sum > 0.0)) return std::nullopt;
  const double w1 = first->percent / sum;
  // The weights are normalised to add to 1, so 20% and 20% mix evenly.
  const double w2 = second->percent / sum;

  // Channels are mixed premultiplied by their alpha, so a transparent side
  // adds no colour of its own.
  const std::uint32_t c1 = first->color.argb;
  const std::uint32_t c2 = second->color.argb;
  const double a1 = alpha_of(c1);
  const double a2 = alpha_of(c2);
  const double alpha = w1 * a1 + w2 * a2;
  // A fully transparent result is transparent black, which also keeps mix() from dividing by zero.
  if (alpha <= 0.0) return Color::from_argb(0);
  // Opaque red mixed 50/50 with transparent black gives alpha = 0.5, and red = (0.5*255*1 + 0) /
  // 0.5 = 255, so the result is 0x80FF0000.
  auto mix = [&](double x1, double x2) { return (w1 * x1 * a1 + w2 * x2 * a2) / alpha; };
  return Color::from_argb(argb(channel(alpha * 255.0), channel(mix(red_of(c1), red_of(c2))),
                               channel(mix(green_of(c1), green_of(c2))), channel(mix(blue_of(c1), blue_of(c2)))));
}

// `depth` counts the colour functions around this one. The limit is checked
// before descending, so hostile nesting costs at most that many frames.
std::optional<Color> read_color_at(Tokenizer& tokens, const Token& first, int depth) {
  const char* text = tokens.text();
  switch (first.kind) {
    case TokenKind::Hash: {
      const ShortName name = short_name(text, first);
      // A hash too long for the short-name buffer cannot be a valid hex colour and is rejected.
      if (name.truncated) return std::nullopt;
      return hex_color(name.view());
    }
    case TokenKind::Ident: {
      // The two keywords are checked before the named table; currentcolor becomes a marker that is
      // resolved later, outside this parser.
      if (name_equals(text, first, "transparent")) return Color::from_argb(0);
      if (name_equals(text, first, "currentcolor")) return Color::current_color();
      const ShortName name = short_name(text, first);
      if (name.truncated) return std::nullopt;
      const auto value = named_color(name.view());
      if (!value) return std::nullopt;
      return Color::from_argb(*value);
    }
    case TokenKind::Function: {
      // The limit is checked before descending. Only color-mix descends further (with depth + 1),
      // while rgb and hsl take plain number tokens.
      if (depth >= color_nesting_max) return std::nullopt;
      if (name_equals(text, first, "rgb") || name_equals(text, first, "rgba")) return rgb_function(tokens);
      if (name_equals(text, first, "hsl") || name_equals(text, first, "hsla")) return hsl_function(tokens);
      if (name_equals(text, first, "color-mix")) return color_mix_function(tokens, depth + 1);
      return std::nullopt;
    }
    default:
      return std::nullopt;
  }
}

}  // namespace

std::optional<Color> read_color(Tokenizer& tokens, const Token& first) { return read_color_at(tokens, first, 0); }

std::optional<Color> parse_color(const char* text, std::size_t length) {
  Tokenizer tokens(text, length);
  const Token first = tokens.next_significant();
  auto color = read_color(tokens, first);
  // Any token after the colour rejects it, so "red blue" parses to nothing.
  if (!color || tokens.next_significant().kind != TokenKind::End) return std::nullopt;
  return color;
}

std::optional<std::uint32_t> named_color(std::string_view name) {
  // A name longer than color_name_max would not fit the lower-case buffer.
  if (name.empty() || name.size() > color_name_max) return std::nullopt;
  char lowered[color_name_max];
  // Lower-casing first makes the lookup case-insensitive. The binary search relies on named_colors
  // being sorted ascending by lower-case name.
  dom::lower_ascii(name.data(), name.size(), lowered);
  const std::string_view key(lowered, name.size());
  std::size_t low = 0;
  std::size_t high = named_color_count;
  while (low < high) {
    const std::size_t mid = low + (high - low) / 2;
    const int order = key.compare(named_colors[mid].name);
    // The table holds only the RGB bytes; named colours are always opaque.
    if (order == 0) return 0xFF000000u | named_colors[mid].rgb;
    if (order < 0) {
      high = mid;
    } else {
      low = mid + 1;
    }
  }
  return std::nullopt;
}

}  // namespace dunmere::css
