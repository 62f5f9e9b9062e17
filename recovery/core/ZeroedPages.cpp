#include "recovery/core/ZeroedPages.h"

#include "recovery/core/ZeroedBlockSupply.h"

#include <sys/mman.h>

namespace {

void* MakeZeroedPages(size_t bytes)
{
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
}

// The sizes a scan takes by the thousand: the found entries' chunks and the
// blocks of its indexes' values and links. Eight of each ahead, 3.5 MiB in
// all, keep a scan from waiting on the kernel: one is made in a fraction of
// the time a scan takes to fill one.
ZeroedBlockSupply& Supply()
{
    static ZeroedBlockSupply supply({256 * 1024, 128 * 1024, 64 * 1024}, 8, MakeZeroedPages);
    return supply;
}

}  // namespace

void* TakeZeroedPages(size_t bytes)
{
    if (void* block = Supply().TryTake(bytes))
        return block;
    return MakeZeroedPages(bytes);
}

void GiveBackZeroedPages(void* block, size_t bytes)
{
    if (block)
        munmap(block, bytes);
}
