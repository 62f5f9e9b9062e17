#include "recovery/filesystems/hfs/HfsSeenFiles.h"

#include <gtest/gtest.h>

namespace {

using Verdict = HfsSeenFiles::Verdict;

struct Met
{
    uint32_t id;
    uint64_t size;
    uint32_t date;
    bool handedOver;   // the walk hands the file over after meeting it
    Verdict expected;
};

// Records met one after the other by a walk, as stale leaf nodes give them:
// a record of a file already handed over is the same file when some earlier
// record of its id had its size and some had its date, even from two
// different records; an id never handed over is never checked; id 0 always.
TEST(HfsSeenFiles, TellsTheSameFileFromAnotherUnderItsId)
{
    const Met walk[] = {
        {20, 100, 7, true, Verdict::NotChecked},
        {20, 100, 7, false, Verdict::SameFile},
        {20, 100, 8, true, Verdict::OtherFile},
        {20, 200, 7, false, Verdict::OtherFile},
        {20, 200, 8, false, Verdict::SameFile},   // size of the last, date of the one before
        {21, 50, 1, false, Verdict::NotChecked},  // dropped by the filter
        {21, 50, 1, true, Verdict::NotChecked},
        {21, 50, 1, false, Verdict::SameFile},
        {0, 10, 3, true, Verdict::OtherFile},
        {0, 10, 3, false, Verdict::SameFile},
        {0, 11, 3, false, Verdict::OtherFile},
    };
    HfsSeenFiles seen;
    seen.Reserve(8);
    int step = 0;
    for (const Met& m : walk) {
        EXPECT_EQ(seen.Meet(m.id, m.size, m.date), m.expected) << "record " << step;
        if (m.handedOver)
            seen.MarkHandedOver(m.id);
        ++step;
    }
}

// A second walk (the deep scan after the quick one, or another volume)
// starts from nothing: what the first met never makes a file its double.
TEST(HfsSeenFiles, ForgetsEverythingWhenCleared)
{
    HfsSeenFiles seen;
    EXPECT_EQ(seen.Meet(30, 100, 7), Verdict::NotChecked);
    seen.MarkHandedOver(30);
    EXPECT_EQ(seen.Meet(30, 200, 9), Verdict::OtherFile);
    seen.Clear();
    EXPECT_EQ(seen.Meet(30, 200, 7), Verdict::NotChecked);
    seen.MarkHandedOver(30);
    EXPECT_EQ(seen.Meet(30, 100, 9), Verdict::OtherFile);
    EXPECT_EQ(seen.Meet(0, 1, 1), Verdict::OtherFile);
}

}  // namespace
