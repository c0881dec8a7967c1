#pragma once
#include <string>

namespace zm {

// Deletes a directory and everything below it. A symbolic link or junction
// (any reparse point) is removed itself and never entered, so nothing outside
// the tree is ever deleted. Every entry is opened once, checked to be where it
// was found, and deleted through that same handle, so swapping an entry or one
// of its folders for a link in the meantime cannot send the deletion
// elsewhere. A path holding wildcard characters (other than the "?" of a
// "\\?\" prefix) is refused and nothing is touched. Returns true when `path`
// no longer exists.
bool delete_tree(const std::wstring& path);

// Test seam: called with an entry's path after the entry has been opened and
// checked and just before it is marked for deletion, which is the moment a
// delete by path could be redirected by a swap. Null (the default) calls
// nothing; the hook may run on any thread that deletes a tree.
using BeforeDeleteHook = void (*)(const std::wstring& path);
void set_before_delete_hook(BeforeDeleteHook hook);

}  // namespace zm
