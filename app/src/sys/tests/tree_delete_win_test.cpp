#include "sys/tree_delete_win.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "file_tree_win.hpp"

namespace zm::test {
namespace {

using DeleteTreeTest = FileTreeTest;

TEST_F(DeleteTreeTest, DeletesNestedAndReadOnlyContentButNothingBehindLinks) {
  make_outside();
  make_dir(path(L"tree"));
  write_file(path(L"tree\\a.txt"), "a");
  write_file(path(L"tree\\read-only.txt"), "r", FILE_ATTRIBUTE_READONLY);
  make_dir(path(L"tree\\sub"));
  write_file(path(L"tree\\sub\\b.txt"), "b");
  make_dir(path(L"tree\\sub\\deeper"));
  write_file(path(L"tree\\sub\\deeper\\hidden.txt"), "h",
             FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
  make_dir(path(L"tree\\sub\\read-only dir"));
  write_file(path(L"tree\\sub\\read-only dir\\c.txt"), "c");
  ASSERT_TRUE(
      SetFileAttributesW(path(L"tree\\sub\\read-only dir").c_str(), FILE_ATTRIBUTE_READONLY));
  const LinkKind kind = make_link(path(L"tree\\folder link"), path(L"outside\\linked"));
  make_link(path(L"tree\\file link"), path(L"outside\\keep.txt"));
  make_link(path(L"tree\\sub\\deeper\\folder link 2"), path(L"outside\\linked"));

  const bool gone = delete_tree(path(L"tree"));

  expect_outside_intact();
  if (kind == LinkKind::Windows) {
    EXPECT_TRUE(gone);
    EXPECT_FALSE(exists(path(L"tree")));
  } else {
    // Only the host's links, which no Win32 call can remove, and the folders
    // holding them are left.
    EXPECT_FALSE(gone);
    EXPECT_EQ(list_tree(path(L"tree")),
              (std::set<std::wstring>{L"folder link", L"file link", L"sub", L"sub\\deeper",
                                      L"sub\\deeper\\folder link 2"}));
  }
}

TEST_F(DeleteTreeTest, RootThatIsALinkLosesOnlyTheLink) {
  make_outside();
  const LinkKind kind = make_link(path(L"root link"), path(L"outside\\linked"));

  const bool gone = delete_tree(path(L"root link"));

  expect_outside_intact();
  EXPECT_EQ(gone, kind == LinkKind::Windows);
}

TEST_F(DeleteTreeTest, AcceptsTheWaysARootCanBeWritten) {
  struct Case {
    const wchar_t* label;
    std::wstring (*spell)(const std::wstring& root);
  };
  const Case cases[] = {
      {L"plain", [](const std::wstring& root) { return root; }},
      {L"trailing separator", [](const std::wstring& root) { return root + L'\\'; }},
      {L"forward slashes",
       [](const std::wstring& root) {
         std::wstring spelled = root;
         for (wchar_t& c : spelled) {
           if (c == L'\\') c = L'/';
         }
         return spelled;
       }},
      {L"extended prefix", [](const std::wstring& root) { return L"\\\\?\\" + root; }},
      {L"dot segments",
       [](const std::wstring& root) {
         const std::size_t cut = root.find_last_of(L'\\');
         return root.substr(0, cut) + L"\\.\\x\\..\\" + root.substr(cut + 1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.label);
    const std::wstring root = path(c.label);
    make_dir(root);
    make_dir(join(root, L"sub"));
    write_file(join(root, L"sub\\read-only.txt"), "r", FILE_ATTRIBUTE_READONLY);

    EXPECT_TRUE(delete_tree(c.spell(root)));
    EXPECT_FALSE(exists(root));
  }
}

TEST_F(DeleteTreeTest, TreeDeeperThanMaxPath) {
  std::wstring deepest = L"\\\\?\\" + path(L"deep");
  make_dir(deepest);
  while (deepest.size() < 2 * MAX_PATH) {
    deepest += L"\\a-folder-name-of-some-length";
    make_dir(deepest);
  }
  write_file(join(deepest, L"file.txt"), "x", FILE_ATTRIBUTE_READONLY);

  EXPECT_TRUE(delete_tree(path(L"deep")));
  EXPECT_FALSE(exists(path(L"deep")));
}

TEST_F(DeleteTreeTest, MissingPathCountsAsDeleted) {
  EXPECT_TRUE(delete_tree(path(L"never made")));
  EXPECT_TRUE(delete_tree(path(L"never made\\nor this")));
}

TEST_F(DeleteTreeTest, PlainFileRootIsDeleted) {
  write_file(path(L"single.txt"), "s", FILE_ATTRIBUTE_READONLY);
  EXPECT_TRUE(delete_tree(path(L"single.txt")));
  EXPECT_FALSE(exists(path(L"single.txt")));
}

}  // namespace
}  // namespace zm::test
