#pragma once

#include <functional>
#include <memory>
#include <tuple>
#include <utility>

// Memory given up in bulk (a scan's results: hundreds of thousands of hash
// nodes and records) is freed on a thread of its own, so that the person who
// gave the results up does not wait for the frees. A job owns what it frees:
// nothing else may reach it once handed over. Jobs run one after another in
// the order given; the program's end does not wait for them, what they hold
// going back with the process.
// Once the jobs run out, the pages they left free are handed back to the
// system, unless each job since the last time was one that keeps them: a
// free in the middle of a scan, whose thread goes on allocating and takes
// the blocks again (handing pages back stalls every thread of the process
// while their mappings change).
enum class FreedPages { HandedBack, Kept };
void FreeInBackground(std::function<void()> job, FreedPages pages = FreedPages::HandedBack);

// Returns once every job handed over before the call has run.
void WaitForBackgroundFrees();

// Hands what the containers hold to the freeing thread and leaves them empty.
template <typename... Containers>
void FreeContentsInBackground(FreedPages pages, Containers&... containers)
{
    auto taken = std::make_shared<std::tuple<Containers...>>(std::move(containers)...);
    (containers.clear(), ...);
    FreeInBackground([taken = std::move(taken)]() mutable { taken.reset(); }, pages);
}

template <typename... Containers>
void FreeContentsInBackground(Containers&... containers)
{
    FreeContentsInBackground(FreedPages::HandedBack, containers...);
}
