#include "web/descendants.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace zm {
namespace {

constexpr std::uint32_t kBrowser = 100;
constexpr std::uint64_t kBrowserCreated = 1000;

struct DescendantCase {
  std::string name;
  std::vector<ProcessRecord> snapshot;
  std::vector<std::uint32_t> expected;  // in the order they are found
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const DescendantCase& c, std::ostream* os) { *os << c.name; }

class Descendants : public ::testing::TestWithParam<DescendantCase> {};

TEST_P(Descendants, SelectsOnlyTheBrowsersOwnProcesses) {
  const DescendantCase& c = GetParam();
  EXPECT_EQ(select_descendants(kBrowser, kBrowserCreated, c.snapshot), c.expected);
}

const DescendantCase kDescendantCases[] = {
    {"Empty", {}, {}},
    {"BrowserAloneNotListed", {{kBrowser, 4, kBrowserCreated}}, {}},
    {"ChildrenAndGrandchildrenBreadthFirst",
     {{kBrowser, 4, kBrowserCreated}, {201, 200, 1300}, {200, kBrowser, 1100}, {300, kBrowser, 1200},
      {202, 200, 1400}, {999, 4, 500}},
     {200, 300, 201, 202}},
    // The browser is already gone (it is terminated before the snapshot).
    {"BrowserGoneChildrenStillFound", {{200, kBrowser, 1100}, {201, 200, 1200}}, {200, 201}},
    // An old process whose parent id happens to be the browser's id: it was
    // started by an earlier owner of that id.
    {"OlderProcessWithReusedParentIdSkipped", {{kBrowser, 4, kBrowserCreated}, {50, kBrowser, 900}}, {}},
    {"SameCreationTimeIsNotAChild", {{50, kBrowser, kBrowserCreated}}, {}},
    // The browser ended and a stranger took its id at 2000: what the
    // stranger starts is not ours, what the browser started before is.
    {"BrowserIdTakenOverAfterItEnded",
     {{kBrowser, 4, 2000}, {200, kBrowser, 1500}, {300, kBrowser, 2500}, {301, 300, 2600}},
     {200}},
    // Deeper down, a grandchild id whose parent was reused: the process now
    // holding id 200 is younger than the one claiming it as parent.
    {"ReusedIdDeeperDown",
     {{200, kBrowser, 1100}, {400, 4, 1050}, {401, 400, 1010}, {500, 200, 1150}, {501, 200, 1090}},
     {200, 500}},
    {"UnknownCreationTimeCutsTheBranch", {{200, kBrowser, 0}, {201, 200, 1200}}, {}},
    // Parent ids going round in a circle (possible with reuse): every link
    // needs a younger child, so the walk ends.
    {"CycleOfParentIds",
     {{200, kBrowser, 1100}, {201, 200, 1200}, {200 + 2, 201, 1300}, {203, 202, 900}, {kBrowser, 202, 1400}},
     {200, 201, 202}},
    {"TwoProcessesClaimingEachOther", {{200, 201, 1100}, {201, 200, 1200}}, {}},
    {"SelfParent", {{200, 200, 1100}, {201, kBrowser, 1200}}, {201}},
};

INSTANTIATE_TEST_SUITE_P(Cases, Descendants, ::testing::ValuesIn(kDescendantCases),
                         [](const auto& info) { return info.param.name; });

TEST(DescendantsOf, UnknownBrowserCreationTimeSelectsNothing) {
  const std::vector<ProcessRecord> snapshot = {{200, kBrowser, 1100}};
  EXPECT_TRUE(select_descendants(kBrowser, 0, snapshot).empty());
}

TEST(DescendantsOf, LargeTreeEachOnce) {
  // A chain and a fan: every process of the browser's tree exactly once.
  std::vector<ProcessRecord> snapshot;
  std::uint64_t time = kBrowserCreated;
  std::uint32_t parent = kBrowser;
  for (std::uint32_t pid = 1000; pid < 1200; ++pid) {
    snapshot.push_back({pid, parent, ++time});
    parent = pid;
  }
  for (std::uint32_t pid = 2000; pid < 2200; ++pid) snapshot.push_back({pid, 1000, ++time});
  std::reverse(snapshot.begin(), snapshot.end());
  auto selected = select_descendants(kBrowser, kBrowserCreated, snapshot);
  EXPECT_EQ(selected.size(), 400u);
  std::sort(selected.begin(), selected.end());
  EXPECT_EQ(std::adjacent_find(selected.begin(), selected.end()), selected.end());
}

}  // namespace
}  // namespace zm
