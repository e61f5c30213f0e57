// The secure random source.
#include "platform/random.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PlatformRandom, FillsLargeAndSmallBuffersWithFreshBytes) {
  std::string a(100000, '\0');
  std::string b(100000, '\0');
  ASSERT_TRUE(platform::SecureRandomBytes(a.data(), a.size()));
  ASSERT_TRUE(platform::SecureRandomBytes(b.data(), b.size()));
  EXPECT_NE(a, b);
  // Every byte value turns up: the bytes are spread, not a few repeated.
  for (int value = 0; value < 256; ++value) EXPECT_NE(a.find(static_cast<char>(value)), std::string::npos) << value;
  EXPECT_TRUE(platform::SecureRandomBytes(nullptr, 0));
}

}  // namespace
