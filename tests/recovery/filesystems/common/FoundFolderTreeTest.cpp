/*
 * Feeds hand-made folder records and sector numbers to a FoundFolderTree and checks what comes
 * out. The loop test adds records, builds the tree into a ResultsSink and then counts the placed
 * folders through the global pApp, which carries state from one case to the next. The sector test
 * needs no build: it fills the tree's list directly and reads back the text.
 */
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/common/FoundFolderTree.h"
#include "recovery/filesystems/common/GroupedFolderTreeRules.h"
#include "recovery/filetypes/MultiHash.h"
#include "recovery/results/ResultsSink.h"
#include "recovery/results/tagNTDIR.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <vector>

namespace {

// Folders whose parent links loop, as a damaged catalog or two copies of one
// folder record give them: the tree is built, and places each folder once.
TEST(FoundFolderTree, ParentLinksThatLoopArePlacedOnce)
{
    struct Folder
    {
        uint64_t id, parent;
    };
    const struct
    {
        const char* what;
        // Pairs are {id, parent}, and 2 is the root. In the third case neither folder leads to the
        // root: 30 names 31 and 31 names 30.
        std::vector<Folder> folders;
    } cases[] = {
        {"a copy of a folder that is its own parent", {{20, 2}, {20, 20}, {21, 20}}},
        {"a folder whose child has its id", {{20, 2}, {21, 20}, {20, 21}}},
        {"two lost folders each the other's parent", {{30, 31}, {31, 30}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResultsSink sink;
        FoundFolderTree tree(GroupedFolderTreeRules(2, 5));
        sink.CreateRootItemEntry(2, 5);
        for (const Folder& f : c.folders)
            tree.AddFolder(NewFolderRecord(f.id, f.id, f.parent, {}, 0, QStringLiteral("F"), 5));
        pApp.m_bStopProcess = 0;
        pApp.m_nFoldersFound = 0;
        // Built on a second thread so that a build caught in a loop fails the test after 20
        // seconds instead of hanging it.
        auto build = std::async(std::launch::async, [&] {
            tree.BuildTree(&sink, true, [](const QString&) {}, [](unsigned long) {});
        });
        const bool ended = build.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        if (!ended) {
            // The lambda holds tree and sink by reference, so the build must have ended before
            // they go out of scope.
            pApp.m_bStopProcess = 1;
            build.wait();
            pApp.m_bStopProcess = 0;
        }
        EXPECT_TRUE(ended);
        for (const Folder& f : c.folders) {
            int placed = 0;
            // An id can have several records; only those with the 0x10 bit count, so id 20, added
            // twice, must still give 1.
            for (const tagNTDIR* r : MultiValues(pApp.m_hashNTDirById, static_cast<unsigned long>(f.id)))
                placed += (r->bAttributes & 0x10) ? 1 : 0;
            EXPECT_EQ(placed, 1) << f.id;
        }
        sink.ReleaseFoundEntries();
    }
}

}  // namespace

namespace {

// Sectors a scan could not read are named as runs of neighbours.
TEST(FoundFolderTree, UnreadableSectorsAreNamedAsRuns)
{
    FoundFolderTree tree(GroupedFolderTreeRules(2, 5));
    EXPECT_TRUE(tree.UnreadableSectorRuns().isEmpty());
    // Given out of order; the last number does not fit in 32 bits.
    tree.m_unreadableSectors = {21, 3, 4, 5, 9, 20, 100000000000LL};
    EXPECT_EQ(tree.UnreadableSectorRuns(),
              QStringList({QStringLiteral("3-5"), QStringLiteral("9"), QStringLiteral("20-21"),
                           QStringLiteral("100000000000")}));
    tree.Clear();
    EXPECT_TRUE(tree.UnreadableSectorRuns().isEmpty());
}

}  // namespace
