#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "raytracer/CacheLineAllocator.h"

namespace
{

struct Odd
{
    char bytes[12];
};

// Lists of any element size and length start on a line and end on one, so the storage of two
// lists allocated one after the other never shares a line.
TEST(CacheLineAllocator, ListsTakeWholeCacheLines)
{
    constexpr uintptr_t kLine = CacheLineAllocator<char>::kLine;
    for (size_t n : {1u, 5u, 6u, 16u, 333u})
    {
        std::vector<Odd, CacheLineAllocator<Odd>> a(n);
        std::vector<Odd, CacheLineAllocator<Odd>> b(n);
        const uintptr_t aStart = reinterpret_cast<uintptr_t>(a.data());
        const uintptr_t bStart = reinterpret_cast<uintptr_t>(b.data());
        EXPECT_EQ(aStart % kLine, 0u) << n;
        EXPECT_EQ(bStart % kLine, 0u) << n;
        const uintptr_t aLastLine = (aStart + n * sizeof(Odd) - 1) / kLine;
        const uintptr_t bLastLine = (bStart + n * sizeof(Odd) - 1) / kLine;
        EXPECT_TRUE(aLastLine < bStart / kLine || bLastLine < aStart / kLine) << n << " elements share a line";
        a.push_back(Odd{}); // grows through the same allocator
        EXPECT_EQ(reinterpret_cast<uintptr_t>(a.data()) % kLine, 0u) << n;
    }
}

} // namespace
