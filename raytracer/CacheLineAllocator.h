#pragma once

#include <cstddef>
#include <new>

// Storage that starts on a cache line and fills whole lines, so that what one worker writes
// there never shares a line with another worker's data.
template <typename T>
class CacheLineAllocator
{
public:
    using value_type = T;
    static constexpr size_t kLine = 64;

    CacheLineAllocator() = default;
    template <typename U>
    CacheLineAllocator(const CacheLineAllocator<U>&)
    {
    }

    T* allocate(size_t n)
    {
        const size_t bytes = (n * sizeof(T) + kLine - 1) / kLine * kLine;
        return static_cast<T*>(::operator new(bytes, std::align_val_t(kLine)));
    }
    void deallocate(T* p, size_t) { ::operator delete(p, std::align_val_t(kLine)); }

    template <typename U>
    bool operator==(const CacheLineAllocator<U>&) const
    {
        return true;
    }
    template <typename U>
    bool operator!=(const CacheLineAllocator<U>&) const
    {
        return false;
    }
};
