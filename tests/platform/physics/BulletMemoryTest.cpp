#include <cstddef>
#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

#include "platform/physics/BulletMemory.h"

namespace {

using namespace Platform;

bool Aligned(const void* p) {
  return reinterpret_cast<uintptr_t>(p) % alignof(std::max_align_t) == 0;
}

TEST(BulletMemory, AGivenBackBlockServesTheNextRequestOfItsSize) {
  // Small sizes come from the pools; the largest goes to the heap and must work the same.
  for (const size_t size : {size_t{1}, size_t{48}, size_t{200}, size_t{4000}, size_t{1} << 20}) {
    SCOPED_TRACE(size);
    void* first = BulletMemory::Allocate(size);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(Aligned(first));
    std::memset(first, 0xAB, size);  // all of it is ours to write
    BulletMemory::Free(first);
    void* again = BulletMemory::Allocate(size);
    ASSERT_NE(again, nullptr);
    if (size <= 4000) {
      EXPECT_EQ(again, first);
    }
    BulletMemory::Free(again);
  }
  BulletMemory::Free(nullptr);
}

TEST(BulletMemory, BlocksInUseDoNotOverlap) {
  char* a = static_cast<char*>(BulletMemory::Allocate(64));
  char* b = static_cast<char*>(BulletMemory::Allocate(64));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  std::memset(a, 1, 64);
  std::memset(b, 2, 64);
  EXPECT_EQ(a[63], 1);
  EXPECT_EQ(b[0], 2);
  BulletMemory::Free(a);
  BulletMemory::Free(b);
}

}  // namespace
