#pragma once

#include <cstddef>
#include <initializer_list>

// Zero-filled blocks of a few sizes made ahead on a thread of their own. A
// large scan fills hundreds of megabytes of such blocks from end to end (its
// records, their names, its indexes' values): made on the scanning thread,
// the kernel's clearing and mapping of their pages is a quarter of the scan;
// made here, it runs beside it. Of each size asked for at least once, at
// most `keep` blocks wait ready, refilled once half are taken.
class ZeroedBlockSupply
{
public:
    using Maker = void* (*)(size_t bytes);   // null when out of memory

    ZeroedBlockSupply(std::initializer_list<size_t> sizes, size_t keep, Maker make);
    ZeroedBlockSupply(const ZeroedBlockSupply&) = delete;
    ZeroedBlockSupply& operator=(const ZeroedBlockSupply&) = delete;

    // A ready block of `bytes`; null when none is ready or the size is not
    // one supplied (the caller then makes its own).
    void* TryTake(size_t bytes);

private:
    struct State;
    State* m_state;   // never freed: the making thread may outlive every caller
};
