#pragma once
// One owner for each kind of kernel handle the application keeps.
#include <windows.h>

#include <memory>

namespace zm {

struct HandleCloser {
  void operator()(HANDLE handle) const noexcept { CloseHandle(handle); }
};
// Holds a handle that is valid or null; callers turn INVALID_HANDLE_VALUE into
// null before handing it over.
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

struct FindCloser {
  void operator()(HANDLE handle) const noexcept { FindClose(handle); }
};
using UniqueFind = std::unique_ptr<void, FindCloser>;

}  // namespace zm
