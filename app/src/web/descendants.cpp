#include "web/descendants.hpp"

#include <algorithm>
#include <deque>
#include <limits>

namespace zm {
namespace {

struct Node {
  std::uint32_t pid;
  std::uint64_t created;
  // Its children were created before this time: after it the id belongs to
  // another process.
  std::uint64_t id_taken_over;
};

}  // namespace

std::vector<std::uint32_t> select_descendants(std::uint32_t root_pid, std::uint64_t root_created,
                                              std::span<const ProcessRecord> snapshot) {
  std::vector<std::uint32_t> out;
  if (root_created == 0) return out;

  constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t root_taken_over = kNever;
  for (const ProcessRecord& record : snapshot) {
    // The browser's id now held by a later process: the browser ended
    // before that one was created, so only older children can be its own.
    if (record.pid == root_pid && record.created != root_created && record.created > root_created) {
      root_taken_over = std::min(root_taken_over, record.created);
    }
  }

  std::vector<bool> taken(snapshot.size(), false);
  std::deque<Node> pending{{root_pid, root_created, root_taken_over}};
  while (!pending.empty()) {
    const Node parent = pending.front();
    pending.pop_front();
    for (std::size_t i = 0; i < snapshot.size(); ++i) {
      const ProcessRecord& record = snapshot[i];
      if (taken[i] || record.parent_pid != parent.pid || record.pid == root_pid) continue;
      // Creation times rise strictly along every accepted link, so a cycle
      // of parent ids can never be followed round.
      if (record.created == 0 || record.created <= parent.created || record.created >= parent.id_taken_over) continue;
      taken[i] = true;
      out.push_back(record.pid);
      // A process in the snapshot is alive and holds its id now.
      pending.push_back(Node{record.pid, record.created, kNever});
    }
  }
  return out;
}

}  // namespace zm
