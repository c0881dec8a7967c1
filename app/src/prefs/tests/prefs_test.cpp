#include <gtest/gtest.h>
TEST(Placeholder_prefs_test, Empty) {}
