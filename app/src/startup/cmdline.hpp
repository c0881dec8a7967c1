#pragma once
// The command line, split as every Windows program splits it, and the
// switches Zelmora understands.
#include <string>
#include <string_view>
#include <vector>

namespace zm {

// Splits a raw command line (GetCommandLineW) into arguments with the rules of
// the Microsoft C runtime: white space separates; double quotes group; inside
// quotes a doubled quote is a literal quote; 2n backslashes before a quote give
// n backslashes and the quote delimits, 2n+1 give n and a literal quote;
// backslashes elsewhere are literal. The program name (first argument) follows
// the simpler rule Windows uses for it: quoted up to the next quote, or up to
// the first white space, with no escapes.
std::vector<std::u16string> split_command_line(std::u16string_view line);

enum class InstallerSwitch { None, Inst, Start, Uninst };

struct Switches {
  InstallerSwitch first = InstallerSwitch::None;  // only the first argument, exact and case-sensitive
  bool crash_test = false;                        // `--crash-test` anywhere
};

// `args` includes the program path at index 0.
Switches parse_switches(const std::vector<std::u16string>& args);

}  // namespace zm
