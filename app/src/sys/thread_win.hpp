#pragma once
// Threads the application starts: 2 MiB stacks, started through the CRT so the
// C++ runtime is set up for them. A thread that cannot be started is fatal.
#include <functional>

#include "model/joinable_thread.hpp"

namespace zm {

inline constexpr unsigned kThreadStackBytes = 2u * 1024u * 1024u;

// Starts `body` on a new detached thread.
void spawn_detached(std::function<void()> body);

// Starts `body` on a new thread whose owner waits for it when dropped.
// Dropping the owner on the thread itself does not wait (it would wait for
// ever); the handle is simply let go.
[[nodiscard]] JoinableThread spawn_joinable(std::function<void()> body);

}  // namespace zm
