#pragma once
// Windows path text: joining a folder and a name, and dropping trailing
// separators. Written over any character type, because the save folder
// travels as UTF-8 while the file-system calls take wide text.
#include <string>
#include <string_view>

namespace zm {

template <typename Char>
constexpr bool is_path_separator(Char c) {
  return c == Char('\\') || c == Char('/');
}

// `folder` and `name` with exactly one backslash between them; a folder that
// already ends in a separator keeps it, and an empty folder gives the name.
template <typename Char>
std::basic_string<Char> join_path(std::basic_string_view<Char> folder, std::basic_string_view<Char> name) {
  std::basic_string<Char> out(folder);
  if (!out.empty() && !is_path_separator(out.back())) out += Char('\\');
  out += name;
  return out;
}

inline std::string join_path(std::string_view folder, std::string_view name) {
  return join_path<char>(folder, name);
}
inline std::wstring join_path(std::wstring_view folder, std::wstring_view name) {
  return join_path<wchar_t>(folder, name);
}

// `path` without trailing separators, except the one after a drive ("C:\"),
// since "C:" alone names the drive's current folder, and a lone root "\".
template <typename Char>
std::basic_string<Char> trim_trailing_separators(std::basic_string<Char> path) {
  while (path.size() > 1 && is_path_separator(path.back()) && path[path.size() - 2] != Char(':')) path.pop_back();
  return path;
}

}  // namespace zm
