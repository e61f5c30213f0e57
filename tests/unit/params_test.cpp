#include "server/core/params.h"
#include <gtest/gtest.h>
TEST(Placeholder, Builds) { EXPECT_EQ(HexDigitValue('A'), 10); }
