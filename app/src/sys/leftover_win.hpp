#pragma once

namespace zm {

// Lists the temp folder and, when leftovers exist, starts a thread that
// deletes them. Every error is ignored; the thread handle is not kept.
void start_leftover_cleanup();

}  // namespace zm
