#include "startup/cmdline.hpp"

namespace zm {
namespace {

bool is_blank(char16_t c) { return c == u' ' || c == u'\t'; }

}  // namespace

std::vector<std::u16string> split_command_line(std::u16string_view line) {
  std::vector<std::u16string> args;
  size_t i = 0;
  const size_t n = line.size();

  // Program name: no escape processing, so a path ending in a backslash works.
  {
    std::u16string prog;
    if (i < n && line[i] == u'"') {
      ++i;
      while (i < n && line[i] != u'"') prog += line[i++];
      if (i < n) ++i;  // closing quote
    }
    while (i < n && !is_blank(line[i])) prog += line[i++];
    args.push_back(std::move(prog));
  }

  for (;;) {
    while (i < n && is_blank(line[i])) ++i;
    if (i >= n) break;
    std::u16string arg;
    bool quoted = false;
    while (i < n && (quoted || !is_blank(line[i]))) {
      if (line[i] == u'\\') {
        size_t slashes = 0;
        while (i < n && line[i] == u'\\') {
          ++slashes;
          ++i;
        }
        if (i < n && line[i] == u'"') {
          arg.append(slashes / 2, u'\\');
          if (slashes % 2 == 1) {
            arg += u'"';
            ++i;
          }
          // even: the quote is handled as a delimiter below
        } else {
          arg.append(slashes, u'\\');
        }
        continue;
      }
      if (line[i] == u'"') {
        if (quoted && i + 1 < n && line[i + 1] == u'"') {
          arg += u'"';  // "" inside quotes: a literal quote, still quoted
          i += 2;
          continue;
        }
        quoted = !quoted;
        ++i;
        continue;
      }
      arg += line[i++];
    }
    args.push_back(std::move(arg));
  }
  return args;
}

Switches parse_switches(const std::vector<std::u16string>& args) {
  Switches s;
  if (args.size() > 1) {
    const std::u16string& first = args[1];
    if (first == u"/inst") {
      s.first = InstallerSwitch::Inst;
    } else if (first == u"/start") {
      s.first = InstallerSwitch::Start;
    } else if (first == u"/uninst") {
      s.first = InstallerSwitch::Uninst;
    }
  }
  for (size_t k = 1; k < args.size(); ++k) {
    if (args[k] == u"--crash-test") s.crash_test = true;
  }
  return s;
}

}  // namespace zm
