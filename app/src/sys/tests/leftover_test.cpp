#include <gtest/gtest.h>
TEST(Placeholder_leftover_test, Empty) {}
