#pragma once
// Ends the process for a programming or resource error that cannot be handled.
// The crash reporter takes this over once it exists; until then the message
// goes to the standard error stream and the process aborts.
#include <string_view>

namespace zm {

[[noreturn]] void fatal_error(std::string_view message);

}  // namespace zm
