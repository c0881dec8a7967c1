#include <gtest/gtest.h>
TEST(Placeholder_thread_win_test, Empty) {}
