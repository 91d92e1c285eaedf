// Large arrays that a CAD import fills at once (grid points, element outlines, the lines of a
// file): each fresh page costs a page fault when first written, and on hundreds of megabytes
// those faults took half of a read. Huge pages take one fault per 2 MB.
#pragma once

#include <cstddef>
#include <vector>

/// Asks the system to back the whole 2 MB pages inside the range with huge pages when they are
/// first touched; nothing where the system has no such advice or the range holds no whole page.
void ZoAdviseHugePages(const void* data, size_t bytes);

/// Reserves room for `count` elements and gives the untouched room that advice.
template <class T>
void ZoReserveLarge(std::vector<T>& v, size_t count)
{
    v.reserve(count);
    ZoAdviseHugePages(v.data() + v.size(), (v.capacity() - v.size()) * sizeof(T));
}
