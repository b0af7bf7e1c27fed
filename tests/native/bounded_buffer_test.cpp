// The download buffer: its block never passes the limit, and bytes that would
// not fit are refused whole, with what it held kept.
#include "update/bounded_buffer.h"

#include <gtest/gtest.h>

#include <string>

namespace chronodeck::update {
namespace {

TEST(BoundedBuffer, GrowsUpToItsLimitAndNoFurther) {
  // Odd, so that no doubling lands on it by chance.
  constexpr std::size_t kLimit = 300'001;
  BoundedBuffer buffer(kLimit);
  std::string expected;
  const std::string chunk(16'384, 'x');
  for (int i = 0; i < 100 && buffer.append(chunk); ++i) {
    expected += chunk;
    EXPECT_LE(buffer.capacity(), kLimit);
  }
  EXPECT_EQ(buffer.size(), expected.size());  // the chunk that did not fit left nothing behind
  EXPECT_TRUE(buffer.append(std::string(kLimit - expected.size(), 'y')));
  expected.append(kLimit - expected.size(), 'y');
  EXPECT_EQ(buffer.capacity(), kLimit);
  EXPECT_FALSE(buffer.append("z"));
  EXPECT_FALSE(buffer.reserve(kLimit + 1));
  EXPECT_TRUE(buffer.view() == expected);
}

}  // namespace
}  // namespace chronodeck::update
