#include <gtest/gtest.h>
TEST(Placeholder_registry_store_win_test, Empty) {}
