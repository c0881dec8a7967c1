#pragma once
#include <string>

namespace zm {

// Lists the temp folder and, when leftovers exist, starts a thread that
// deletes them. Every error is ignored; the thread handle is not kept.
void start_leftover_cleanup();

// The same clean-up for the given folder, run on the calling thread: every
// `zmcap_` folder is renamed to its `zmdel_` name and deleted, then every
// `zmdel_` folder is deleted. Links and files are left alone; errors are
// ignored.
void clean_leftovers_in(const std::wstring& folder);

}  // namespace zm
