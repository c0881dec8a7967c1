#pragma once
// Threads the application starts: 2 MiB stacks, started through the CRT so the
// C++ runtime is set up for them. A thread that cannot be started is fatal.
#include <functional>

namespace zm {

inline constexpr unsigned kThreadStackBytes = 2u * 1024u * 1024u;

// Starts `body` on a new detached thread.
void spawn_detached(std::function<void()> body);

}  // namespace zm
