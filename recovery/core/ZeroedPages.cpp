#include "recovery/core/ZeroedPages.h"

#include <sys/mman.h>

void* TakeZeroedPages(size_t bytes)
{
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
}

void GiveBackZeroedPages(void* block, size_t bytes)
{
    if (block)
        munmap(block, bytes);
}
