#include <gtest/gtest.h>
TEST(Placeholder_tree_delete_win_test, Empty) {}
