#pragma once
#include <string>

namespace zm {

// Deletes a directory and everything below it. A symbolic link or junction
// (any reparse point) is removed itself and never entered, so nothing outside
// the tree is ever deleted. Returns true when `path` no longer exists.
bool delete_tree(const std::wstring& path);

}  // namespace zm
