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
void FreeInBackground(std::function<void()> job);

// Returns once every job handed over before the call has run.
void WaitForBackgroundFrees();

// Hands what the containers hold to the freeing thread and leaves them empty.
template <typename... Containers>
void FreeContentsInBackground(Containers&... containers)
{
    auto taken = std::make_shared<std::tuple<Containers...>>(std::move(containers)...);
    (containers.clear(), ...);
    FreeInBackground([taken = std::move(taken)]() mutable { taken.reset(); });
}
