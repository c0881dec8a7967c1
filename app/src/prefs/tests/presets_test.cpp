#include <gtest/gtest.h>
TEST(Placeholder_presets_test, Empty) {}
