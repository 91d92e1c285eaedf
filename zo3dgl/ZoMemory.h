// Large arrays that a CAD import fills at once (grid points, elements, outlines, the lines of a
// file) take their memory in huge pages (see opvex/csLargeArray.h).
#pragma once

#include "opvex/csLargeArray.h"

#include <cstddef>
#include <vector>

/// See csAdviseHugePages.
inline void ZoAdviseHugePages(const void* data, size_t bytes)
{
    csAdviseHugePages(data, bytes);
}

template <class T>
using ZoLargeAllocator = csLargeAllocator<T>;

/// Reserves room for `count` elements and gives the untouched room that advice.
template <class T, class A>
void ZoReserveLarge(std::vector<T, A>& v, size_t count)
{
    v.reserve(count);
    ZoAdviseHugePages(v.data() + v.size(), (v.capacity() - v.size()) * sizeof(T));
}
