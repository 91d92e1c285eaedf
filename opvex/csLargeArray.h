// Arrays of the scene graph that grow to megabytes at once (the points and line lengths of an
// imported CAD model): each fresh page costs a fault when first written, and in a virtual machine
// each first touch of a small page costs as much again, which on tens of megabytes took longer
// than reading the file. Blocks from 1 MB on get a mapping of their own in whole huge pages (one
// fault per 2 MB); smaller ones come from the heap as before.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

/// Asks the system to back the whole 2 MB pages inside the range with huge pages when they are
/// first touched; nothing where the system has no such advice.
void csAdviseHugePages(const void* data, size_t bytes);
/// A block of `bytes`; csFreeLarge takes the same size back.
void* csAllocateLarge(size_t bytes);
void csFreeLarge(void* p, size_t bytes) noexcept;

template <class T>
struct csLargeAllocator {
    using value_type = T;
    csLargeAllocator() = default;
    template <class U>
    csLargeAllocator(const csLargeAllocator<U>&) noexcept
    {
    }
    T* allocate(size_t n)
    {
        if (n > size_t(-1) / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(csAllocateLarge(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) noexcept { csFreeLarge(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const csLargeAllocator<U>&) const noexcept
    {
        return true;
    }
};

template <class T>
using csLargeArray = std::vector<T, csLargeAllocator<T>>;
