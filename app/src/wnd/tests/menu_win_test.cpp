// The popup menu the system builds from our items, read back item by item.
#include "wnd/menu_win.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zm {
namespace {

// Reads an item's text by position into a zero-filled 128-unit buffer, so an item with no text
// comes back empty and anything longer is cut to fit.
std::wstring item_text(HMENU menu, UINT position) {
  wchar_t text[128] = {};
  GetMenuStringW(menu, position, text, 128, MF_BYPOSITION);
  return text;
}

// The six items cover every kind the builder offers: plain, checked, disabled, separator, a
// submenu with its own checked child, and a non-Latin text.
TEST(PopupMenu, CarriesChecksGreyedTextsSubmenusAndSeparators) {
  const std::vector<MenuItem> items = {
      MenuItem::item("Plain", 7),
      MenuItem::item("Chosen", 8, true),
      MenuItem::disabled("Nothing here"),
      MenuItem::separator(),
      MenuItem::submenu("More", {MenuItem::item("Inner", 21, true), MenuItem::item("Other", 22)}),
      MenuItem::item("\xED\x95\x9C\xEA\xB8\x80", 9),  // UTF-8 reaches the menu as the same text
  };
  // false asks for left-to-right texts, so each item text should come back with no added
  // characters; UniqueMenu owns the menu for the test's length.
  const UniqueMenu menu = build_popup_menu(items, false);
  ASSERT_TRUE(menu);
  HMENU m = menu.get();
  ASSERT_EQ(GetMenuItemCount(m), 6);

  struct Case {
    UINT position;
    UINT id;
    const wchar_t* text;
    UINT state;  // the flags GetMenuState reports, masked to those we set
  };
  // Positions 3 (the separator) and 4 (the submenu) are checked separately below; an id of 0 marks
  // the disabled entry, whose ID is not compared.
  const Case cases[] = {
      {0, 7, L"Plain", 0},
      {1, 8, L"Chosen", MF_CHECKED},
      {2, 0, L"Nothing here", MF_GRAYED},
      {5, 9, L"\uD55C\uAE00", 0},
  };
  constexpr UINT kMask = MF_CHECKED | MF_GRAYED | MF_DISABLED | MF_POPUP | MF_SEPARATOR;
  for (const auto& c : cases) {
    EXPECT_EQ(item_text(m, c.position), c.text) << c.position;
    // MF_DISABLED is masked away, so the disabled entry passes on MF_GRAYED alone whether or not
    // the builder also sets the disabled bit.
    EXPECT_EQ(GetMenuState(m, c.position, MF_BYPOSITION) & kMask & ~MF_DISABLED, c.state) << c.position;
    if (c.id) {
      EXPECT_EQ(GetMenuItemID(m, static_cast<int>(c.position)), c.id) << c.position;
    }
  }
  EXPECT_TRUE(GetMenuState(m, 3, MF_BYPOSITION) & MF_SEPARATOR);

  // GetSubMenu returns null unless the item at position 4 opens a popup, so this shows the nested
  // items were attached rather than flattened.
  HMENU sub = GetSubMenu(m, 4);
  ASSERT_NE(sub, nullptr) << "the submenu is attached";
  EXPECT_EQ(item_text(m, 4), L"More");
  ASSERT_EQ(GetMenuItemCount(sub), 2);
  EXPECT_EQ(GetMenuItemID(sub, 0), 21u);
  EXPECT_TRUE(GetMenuState(sub, 0, MF_BYPOSITION) & MF_CHECKED);
  EXPECT_FALSE(GetMenuState(sub, 1, MF_BYPOSITION) & MF_CHECKED);
}

// Right to left, every text, a submenu's included, is one right-to-left
// embedding, so a text that starts with a Latin word keeps its order.
TEST(PopupMenu, RightToLeftTextsAreRightToLeftEmbeddings) {
  const std::vector<MenuItem> items = {
      MenuItem::item("Dunmerenet \xD9\x85\xD9\x86", 7),
      MenuItem::disabled("Nothing here"),
      MenuItem::separator(),
      MenuItem::submenu("More", {MenuItem::item("Inner", 21)}),
  };
  struct Case {
    bool right_to_left;
    const wchar_t* before;
    const wchar_t* after;
  };
  // Each direction builds the same four items; right to left, every text should be wrapped in
  // U+202B (right-to-left embedding) and U+202C (pop directional formatting).
  for (const Case& c : {Case{true, L"\u202B", L"\u202C"}, Case{false, L"", L""}}) {
    SCOPED_TRACE(c.right_to_left ? "right to left" : "left to right");
    const UniqueMenu menu = build_popup_menu(items, c.right_to_left);
    ASSERT_TRUE(menu);
    const auto wrapped = [&](const wchar_t* text) { return c.before + std::wstring(text) + c.after; };
    EXPECT_EQ(item_text(menu.get(), 0), wrapped(L"Dunmerenet \u0645\u0646"));
    EXPECT_EQ(item_text(menu.get(), 1), wrapped(L"Nothing here"));
    EXPECT_TRUE(GetMenuState(menu.get(), 2, MF_BYPOSITION) & MF_SEPARATOR);
    EXPECT_EQ(item_text(menu.get(), 3), wrapped(L"More"));
    ASSERT_NE(GetSubMenu(menu.get(), 3), nullptr);
    EXPECT_EQ(item_text(GetSubMenu(menu.get(), 3), 0), wrapped(L"Inner"));
    // The ID stays 7 in both directions, so the wrapping changes only the text.
    EXPECT_EQ(GetMenuItemID(menu.get(), 0), 7u);
  }
}

// No main window exists in this test, so for either direction the menu is not shown and the result
// is 0.
TEST(PopupMenu, WithoutAMainWindowNothingIsShownAndNothingChosen) {
  for (const bool right_to_left : {false, true}) {
    EXPECT_EQ(popup_menu_at_cursor({MenuItem::item("Plain", 7)}, right_to_left), 0u) << right_to_left;
  }
}

}  // namespace
}  // namespace zm
