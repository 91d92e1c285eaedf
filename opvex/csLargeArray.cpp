/*
 * Serves large blocks from anonymous mappings on Linux and everything else from the heap. The size
 * alone decides which way a block went, so csFreeLarge must be given the same byte count as
 * csAllocateLarge to release it the same way.
 */
#include "opvex/csLargeArray.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {
// Must stay a power of two, because the rounding below works with bit masks.
constexpr uintptr_t kHuge = uintptr_t(2) << 20;
constexpr size_t kMapFrom = size_t(1) << 20;

size_t MappedSize(size_t bytes)
{
    // Rounds up to whole huge pages: 5 MiB becomes 6 MiB, and 6 MiB stays as it is.
    return (bytes + kHuge - 1) & ~(kHuge - 1);
}
} // namespace

void csAdviseHugePages(const void* data, size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (!data || bytes == 0)
        return;
    const uintptr_t from = reinterpret_cast<uintptr_t>(data);
    // The start is rounded up and the end down, so memory outside the range is not touched by the
    // advice. A range from 1 MiB to 5 MiB gives 2 MiB to 4 MiB; one from 1 MiB to 3 MiB holds no
    // whole page and is skipped.
    const uintptr_t begin = (from + kHuge - 1) & ~(kHuge - 1);
    const uintptr_t end = (from + bytes) & ~(kHuge - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE); // advice only: a refusal changes nothing
#else
    (void)data;
    (void)bytes;
#endif
}

void* csAllocateLarge(size_t bytes)
{
#if defined(__linux__)
    if (bytes >= kMapFrom) {
        const size_t size = MappedSize(bytes);
        // A mapping of whole huge pages starts on a huge-page boundary; one that does not (an
        // older system) is made again with room to cut it there.
        void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        if (reinterpret_cast<uintptr_t>(p) & (kHuge - 1)) {
            munmap(p, size);
            void* wide = mmap(nullptr, size + kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (wide == MAP_FAILED)
                throw std::bad_alloc();
            const uintptr_t w = reinterpret_cast<uintptr_t>(wide);
            // For 4 MiB mapped at address 5 MiB the wide block ends at 11 MiB: the block kept runs
            // from 6 to 10 MiB, and 1 MiB is cut off at each end.
            const uintptr_t aligned = (w + kHuge - 1) & ~(kHuge - 1);
            if (aligned > w)
                munmap(wide, aligned - w);
            munmap(reinterpret_cast<void*>(aligned + size), w + kHuge - aligned);
            p = reinterpret_cast<void*>(aligned);
        }
        csAdviseHugePages(p, size);
        return p;
    }
#endif
    return ::operator new(bytes);
}

void csFreeLarge(void* p, size_t bytes) noexcept
{
    if (!p)
        return;
#if defined(__linux__)
    if (bytes >= kMapFrom) {
        munmap(p, MappedSize(bytes));
        return;
    }
#endif
    ::operator delete(p);
}
