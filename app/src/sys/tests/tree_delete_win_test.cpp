#include "sys/tree_delete_win.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>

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
      {L"extended prefix and trailing separator",
       [](const std::wstring& root) { return L"\\\\?\\" + root + L'\\'; }},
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

TEST_F(DeleteTreeTest, RefusesPathsWithWildcardsAndTouchesNothing) {
  // Each pattern would match "tree" (or what is in it) if the root were
  // looked up by a directory search. "<", ">" and '"' are the DOS forms of
  // "*", "?" and "."; Wine's search ignores those, Windows' does not.
  make_dir(path(L"tree"));
  write_file(path(L"tree\\keep.txt"), "kept");
  const std::wstring patterns[] = {
      path(L"tre*"),
      path(L"tre?"),
      path(L"tre<"),
      path(L"tree>"),
      path(L"tree\""),
      path(L"tree\\*"),
      path(L"tre?\\keep.txt"),
      L"\\\\?\\" + path(L"tre?"),
  };
  for (const std::wstring& pattern : patterns) {
    SCOPED_TRACE(testing::Message() << pattern);
    EXPECT_FALSE(delete_tree(pattern));
    EXPECT_EQ(list_tree(path(L"tree")), (std::set<std::wstring>{L"keep.txt"}));
    EXPECT_EQ(read_file(path(L"tree\\keep.txt")), "kept");
  }
}

TEST_F(DeleteTreeTest, ReadOnlyRootFoldersAndFilesAreDeleted) {
  make_dir(path(L"tree"));
  make_dir(path(L"tree\\empty"));
  make_dir(path(L"tree\\full"));
  write_file(path(L"tree\\full\\r.txt"), "r", FILE_ATTRIBUTE_READONLY);
  write_file(path(L"tree\\rhs.txt"), "rhs",
             FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  for (const wchar_t* folder : {L"tree\\empty", L"tree\\full", L"tree"}) {
    ASSERT_TRUE(SetFileAttributesW(path(folder).c_str(), FILE_ATTRIBUTE_READONLY));
  }

  EXPECT_TRUE(delete_tree(path(L"tree")));
  EXPECT_FALSE(exists(path(L"tree")));
}

// Runs `action` for every entry delete_tree is about to mark for deletion,
// while this object lives.
class BeforeDeleteHookScope {
 public:
  explicit BeforeDeleteHookScope(std::function<void(const std::wstring&)> action) {
    action_ = std::move(action);
    set_before_delete_hook(&call);
  }
  ~BeforeDeleteHookScope() {
    set_before_delete_hook(nullptr);
    action_ = nullptr;
  }
  BeforeDeleteHookScope(const BeforeDeleteHookScope&) = delete;
  BeforeDeleteHookScope& operator=(const BeforeDeleteHookScope&) = delete;

 private:
  static void call(const std::wstring& path) { action_(path); }
  static inline std::function<void(const std::wstring&)> action_;
};

// Between the check of an entry and its deletion, something else tries to
// move the entry or its folder aside and put a link to the same name outside
// the tree in its place. A delete by path at that moment would follow the
// link: through the linked folder on Windows, through either link on Wine.
// The hook acts on this test's own entry only.
TEST_F(DeleteTreeTest, SwapBetweenCheckAndDeleteCannotReachOutside) {
  struct Case {
    const wchar_t* tree;
    const wchar_t* moved;  // inside the tree
    const wchar_t* link_target;
  };
  const Case cases[] = {
      {L"tree 1", L"sub", L"outside\\linked"},
      {L"tree 2", L"sub\\keep.txt", L"outside\\keep.txt"},
  };
  make_outside();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tree << L": " << c.moved);
    const std::wstring tree = path(c.tree);
    make_dir(tree);
    make_dir(join(tree, L"sub"));
    write_file(join(tree, L"sub\\keep.txt"), "inside");
    const std::wstring victim = L"\\\\?\\" + join(tree, L"sub\\keep.txt");
    bool reached = false;
    bool moved = false;
    bool gone = false;
    {
      const BeforeDeleteHookScope hook([&](const std::wstring& entry) {
        if (entry != victim || reached) return;
        reached = true;
        const std::wstring swapped = join(tree, c.moved);
        moved = MoveFileExW(swapped.c_str(), (swapped + L" aside").c_str(), 0);
        if (moved) make_link(swapped, path(c.link_target));
      });
      gone = delete_tree(tree);
    }

    EXPECT_TRUE(reached);
    expect_outside_intact();
    // The checked entry and the folders above it are held open without
    // sharing deletion, so nobody can move them before they are deleted.
    EXPECT_FALSE(moved);
    EXPECT_TRUE(gone);
    EXPECT_FALSE(exists(tree));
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
