#include "sys/fatal.hpp"

#include <gtest/gtest.h>

namespace zm {
namespace {

TEST(FatalErrorDeathTest, WritesTheMessageAndAborts) {
  EXPECT_DEATH(fatal_error("failed to spawn thread"), "failed to spawn thread");
}

}  // namespace
}  // namespace zm
