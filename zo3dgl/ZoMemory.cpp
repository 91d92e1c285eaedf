/*
 * Asks Linux to back a large buffer with huge pages; does nothing on other systems.
 */
#include "zo3dgl/ZoMemory.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

void ZoAdviseHugePages(const void* data, size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr uintptr_t kHuge = uintptr_t(2) << 20;
    if (!data || bytes < kHuge)
        return;
    // Rounded inward to 2 MB boundaries, so no memory outside the buffer is advised.
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(kHuge - 1);
    // False for 2 MB starting at address 1 MB: both ends round to 2 MB.
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE); // advice only: a refusal changes nothing
#else
    (void)data;
    (void)bytes;
#endif
}
