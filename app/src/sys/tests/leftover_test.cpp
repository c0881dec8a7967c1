#include "sys/leftover.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zm {
namespace {

enum class Kind { Directory, File, DirectoryLink, FileLink };

TempEntry entry(const std::string& name, Kind kind) {
  return TempEntry{name, kind == Kind::Directory || kind == Kind::DirectoryLink,
                   kind == Kind::DirectoryLink || kind == Kind::FileLink};
}

enum class Goes { Nowhere, Zmcap, Zmdel };

TEST(PlanLeftoverCleanup, SortsEachEntry) {
  struct Case {
    std::string name;
    Kind kind;
    Goes goes;
  };
  const std::vector<Case> cases = {
      {"zmcap_abc", Kind::Directory, Goes::Zmcap},
      {"zmdel_abc", Kind::Directory, Goes::Zmdel},
      {"zmcap_", Kind::Directory, Goes::Zmcap},  // six bytes: long enough
      {"zmdel_", Kind::Directory, Goes::Zmdel},
      {"zmcap", Kind::Directory, Goes::Nowhere},
      {"zmdel", Kind::Directory, Goes::Nowhere},
      {"zmcap_x", Kind::File, Goes::Nowhere},
      {"zmdel_x", Kind::File, Goes::Nowhere},
      {"zmcap_x", Kind::DirectoryLink, Goes::Nowhere},
      {"zmdel_x", Kind::DirectoryLink, Goes::Nowhere},
      {"zmdel_x", Kind::FileLink, Goes::Nowhere},
      {"ZMCAP_x", Kind::Directory, Goes::Nowhere},
      {"Zmdel_x", Kind::Directory, Goes::Nowhere},
      {"xzmcap_", Kind::Directory, Goes::Nowhere},
      {"zmcapx_y", Kind::Directory, Goes::Nowhere},
      {"zmdel_zmcap_x", Kind::Directory, Goes::Zmdel},
      {"zmcap_zmdel_x", Kind::Directory, Goes::Zmcap},
      {"", Kind::Directory, Goes::Nowhere},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LeftoverPlan plan = plan_leftover_cleanup({entry(c.name, c.kind)});
    const std::vector<std::string> just_it{c.name};
    EXPECT_EQ(plan.zmcap, c.goes == Goes::Zmcap ? just_it : std::vector<std::string>{});
    EXPECT_EQ(plan.zmdel, c.goes == Goes::Zmdel ? just_it : std::vector<std::string>{});
    EXPECT_EQ(plan.empty(), c.goes == Goes::Nowhere);
  }
}

TEST(PlanLeftoverCleanup, KeepsListingOrderAndSkipsTheRest) {
  const LeftoverPlan plan = plan_leftover_cleanup({
      entry("zmdel_2", Kind::Directory),
      entry("zmcap_b", Kind::Directory),
      entry("notes.txt", Kind::File),
      entry("zmcap_a", Kind::Directory),
      entry("zmdel_1", Kind::Directory),
  });
  EXPECT_EQ(plan.zmcap, (std::vector<std::string>{"zmcap_b", "zmcap_a"}));
  EXPECT_EQ(plan.zmdel, (std::vector<std::string>{"zmdel_2", "zmdel_1"}));
  EXPECT_TRUE(plan_leftover_cleanup({}).empty());
}

TEST(DeletionName, ReplacesOnlyThePrefix) {
  EXPECT_EQ(deletion_name("zmcap_abc"), "zmdel_abc");
  EXPECT_EQ(deletion_name("zmcap_"), "zmdel_");
  EXPECT_EQ(deletion_name("zmcap_zmcap_x"), "zmdel_zmcap_x");
  EXPECT_EQ(deletion_name("zmcap_\xED\x94\x84\xEB\xA1\x9C\xED\x95\x84"),
            "zmdel_\xED\x94\x84\xEB\xA1\x9C\xED\x95\x84");
}

}  // namespace
}  // namespace zm
