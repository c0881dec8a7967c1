#include "sys/leftover_win.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "file_tree_win.hpp"

namespace zm::test {
namespace {

using CleanLeftoversTest = FileTreeTest;

TEST_F(CleanLeftoversTest, RemovesOnlyLeftoverFolders) {
  make_outside();
  const std::wstring temp = path(L"temp");
  make_dir(temp);
  make_dir(join(temp, L"zmcap_a"));
  make_dir(join(temp, L"zmcap_a\\Default"));
  write_file(join(temp, L"zmcap_a\\Default\\Preferences"), "{}", FILE_ATTRIBUTE_READONLY);
  const LinkKind kind = make_link(join(temp, L"zmcap_a\\folder link"), path(L"outside\\linked"));
  make_dir(join(temp, L"zmcap_"));
  make_dir(join(temp, L"zmdel_b"));
  write_file(join(temp, L"zmdel_b\\data"), "d");
  write_file(join(temp, L"zmdel_c"), "a file, not a leftover");
  write_file(join(temp, L"zmcap_file"), "a file, not a leftover");
  make_dir(join(temp, L"other"));
  make_dir(join(temp, L"zmcap"));
  // A link named like a leftover is no leftover: neither it nor what it
  // points at is touched.
  make_link(join(temp, L"zmdel_link"), path(L"outside\\linked"));

  clean_leftovers_in(temp);

  expect_outside_intact();
  std::set<std::wstring> expected{L"zmdel_c", L"zmcap_file", L"other", L"zmcap", L"zmdel_link"};
  if (kind == LinkKind::Host) {
    // Renamed, then deleted as far as Win32 can: the host's link stays.
    expected.insert({L"zmdel_a", L"zmdel_a\\folder link"});
    track_host_link(join(temp, L"zmdel_a\\folder link"));
  }
  std::set<std::wstring> top_level;
  for (const std::wstring& entry : list_tree(temp)) {
    if (entry.find(L'\\') == std::wstring::npos || entry.starts_with(L"zmdel_a")) {
      top_level.insert(entry);
    }
  }
  EXPECT_EQ(top_level, expected);
  EXPECT_EQ(read_file(join(temp, L"zmdel_c")), "a file, not a leftover");
}

// The real temp folder, as at start-up. Only this process's own entries are
// looked at, but the clean-up covers whatever else is lying there too.
class StartLeftoverCleanupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    ASSERT_GT(length, 0u);
    temp_ = std::wstring(temp, length);
    suffix_ = L"sys_test_" + std::to_wstring(GetCurrentProcessId());
  }

  void TearDown() override {
    for (const wchar_t* prefix : {L"zmcap_", L"zmdel_"}) {
      delete_tree(temp_ + prefix + suffix_);
      delete_tree(temp_ + prefix + suffix_ + L"_dir");
      delete_tree(temp_ + prefix + suffix_ + L"_file");
    }
  }

  std::wstring temp_;
  std::wstring suffix_;
};

TEST_F(StartLeftoverCleanupTest, DeletesLeftoversInTheTempFolder) {
  const std::wstring profile = temp_ + L"zmcap_" + suffix_;
  const std::wstring renamed = temp_ + L"zmdel_" + suffix_;
  make_dir(profile);
  make_dir(join(profile, L"Default"));
  write_file(join(profile, L"Default\\Cookies"), "c", FILE_ATTRIBUTE_READONLY);
  const std::wstring half_deleted = temp_ + L"zmdel_" + suffix_ + L"_dir";
  make_dir(half_deleted);
  write_file(join(half_deleted, L"data"), "d");
  const std::wstring not_a_folder = temp_ + L"zmdel_" + suffix_ + L"_file";
  write_file(not_a_folder, "kept");

  start_leftover_cleanup();

  // Nothing reports the thread's end; its effect is awaited instead.
  const auto cleaned = [&] {
    return !exists(profile) && !exists(renamed) && !exists(half_deleted);
  };
  for (int i = 0; i < 3000 && !cleaned(); ++i) Sleep(10);
  EXPECT_FALSE(exists(profile));
  EXPECT_FALSE(exists(renamed));
  EXPECT_FALSE(exists(half_deleted));
  EXPECT_EQ(read_file(not_a_folder), "kept");
}

}  // namespace
}  // namespace zm::test
