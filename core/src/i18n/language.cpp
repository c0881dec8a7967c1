#include "i18n/language.hpp"

#include "text/strings.hpp"
#include "text/utf16.hpp"

namespace zm {
namespace {

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::size_t code_points(std::string_view utf8) {
  std::size_t n = 0;
  for (char c : utf8) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  }
  return n;
}

std::vector<std::string> split_parts(std::string_view s) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == '-' || s[i] == '_') {
      parts.push_back(ascii_lower(s.substr(start, i - start)));
      start = i + 1;
    }
  }
  return parts;
}

// The candidate text before it is mapped to a table language.
std::string pick_candidate(const std::vector<std::u16string>& args, std::string_view stored,
                           const UserLocaleFn& user_locale) {
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] != u"--lang") continue;
    if (auto value = utf16_to_utf8_strict(args[i + 1]); value && !trim_blanks(*value).empty()) return *value;
    break;  // an unusable value: fall through to the next source
  }
  if (!stored.empty()) return std::string(stored);
  if (user_locale) {
    if (auto name = user_locale()) return utf16_to_utf8(*name);
  }
  return {};
}

std::string map_to_table_language(std::string_view candidate) {
  const std::vector<std::string> parts = split_parts(trim_blanks(candidate));
  const std::string& p0 = parts.front();
  std::string result = p0;
  if (code_points(p0) == 2) {
    const auto later_has = [&](std::initializer_list<std::string_view> wanted) {
      for (std::size_t i = 1; i < parts.size(); ++i) {
        for (auto w : wanted) {
          if (parts[i] == w) return true;
        }
      }
      return false;
    };
    if (p0 == "zh") {
      result = later_has({"hant", "tw", "hk", "mo"}) ? "zh-Hant" : "zh-Hans";
    } else if (p0 == "pt") {
      result = later_has({"pt"}) ? "pt-PT" : "pt-BR";
    } else if (p0 == "no" || p0 == "nn") {
      result = "nb";
    } else if (p0 == "in") {
      result = "id";
    }
  }
  return std::string(LANGUAGE_CODES[language_index(result)]);
}

// The row whose Korean text is `key`.
std::optional<std::size_t> row_of(std::string_view key) {
  for (std::size_t row = 0; row < i18n::kMessageCount; ++row) {
    if (message_text(row, 0) == key) return row;
  }
  return std::nullopt;
}

}  // namespace

std::string resolve_language(const std::vector<std::u16string>& args, std::string_view stored,
                             const UserLocaleFn& user_locale) {
  return map_to_table_language(pick_candidate(args, stored, user_locale));
}

std::size_t language_index(std::string_view code) {
  for (std::size_t i = 0; i < LANGUAGE_CODES.size(); ++i) {
    if (LANGUAGE_CODES[i] == code) return i;
  }
  return 1;
}

bool right_to_left(std::string_view code) {
  return LANGUAGE_DIRECTIONS[language_index(code)] == TextDirection::RightToLeft;
}

std::string_view tr(std::string_view key, std::string_view code) {
  const auto row = row_of(key);
  return row ? message_text(*row, language_index(code)) : key;
}

std::string translate_error(const ErrorText& error, std::string_view code) {
  return error.is_key() ? std::string(tr(error.raw(), code)) : error.raw();
}

std::string_view tr_title(std::string_view key, std::string_view code) {
  const auto row = row_of(key);
  return row ? message_text(*row, code == "ko" ? 0 : 1) : key;
}

std::string html_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '"': out += "&quot;"; break;
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string localize_document(std::string_view html, std::string_view code) {
  std::string source;
  if (right_to_left(code)) {
    source.reserve(html.size() + 16);
    std::size_t pos = 0;
    for (;;) {
      const auto at = html.find("<html>", pos);
      if (at == std::string_view::npos) break;
      source.append(html.substr(pos, at - pos));
      source += "<html dir=\"rtl\">";
      pos = at + 6;
    }
    source.append(html.substr(pos));
    html = source;
  }

  std::string out;
  out.reserve(html.size() + 1024);
  std::size_t pos = 0;
  for (;;) {
    const auto open = html.find("{{", pos);
    if (open == std::string_view::npos) break;
    const auto close = html.find("}}", open + 2);
    if (close == std::string_view::npos) break;  // unclosed: the rest stays as it is
    out.append(html.substr(pos, open - pos));
    out += html_escape(tr(trim_blanks(html.substr(open + 2, close - open - 2)), code));
    pos = close + 2;
  }
  out.append(html.substr(pos));
  return out;
}

}  // namespace zm
