#pragma once
// Which processes of a snapshot were started, directly or further down, by
// the browser we launched, so that its clean-up can end the ones that
// escaped its job. Process ids are reused: a process counts as a child only
// if it was created after its parent, and, for the browser itself, before
// another process took over its id. Otherwise unrelated programs that
// happen to carry a recycled id would be ended.
#include <cstdint>
#include <span>
#include <vector>

namespace zm {

struct ProcessRecord {
  std::uint32_t pid = 0;
  std::uint32_t parent_pid = 0;
  // Creation time in the system's 100 ns units (FILETIME); 0 when it could
  // not be read, which makes the process count as unrelated.
  std::uint64_t created = 0;
};

// The ids of the descendants of the process `root_pid` created at
// `root_created` (the browser itself, which may have ended already, is not
// included), parents before their children, each once.
std::vector<std::uint32_t> select_descendants(std::uint32_t root_pid, std::uint64_t root_created,
                                              std::span<const ProcessRecord> snapshot);

}  // namespace zm
