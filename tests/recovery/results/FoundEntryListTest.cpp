#include "ResultsFixture.h"

#include "recovery/core/BackgroundFree.h"
#include "recovery/filetypes/MultiHash.h"
#include "recovery/results/FoundEntryBlocks.h"
#include "recovery/results/FoundEntryName.h"
#include "recovery/results/OpenFileDesc.h"
#include "tests/support/TestTree.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace {

class FoundEntryList : public ResultsFixture
{
protected:
    void SetUp() override
    {
        ResultsFixture::SetUp();
        m_sink.ResetFoundEntryState();
    }
    void TearDown() override { m_sink.ReleaseFoundEntries(); }

    ResultsSink m_sink;
};

TEST_F(FoundEntryList, RootConstructors)
{
    tagNTDIR* root = m_sink.CreateRootItemEntry(1, 4);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(pApp.m_pNTDirHead, root);
    EXPECT_EQ(pApp.m_pNTDirTail, root);
    EXPECT_EQ(root->bFileSystem, 0);
    EXPECT_EQ(root->bAttributes, 0x10);
    EXPECT_EQ(root->bTreeCheck, 2);
    EXPECT_TRUE(pApp.m_hashNTDirById.isEmpty());
    m_sink.ReleaseFoundEntries();

    EXPECT_EQ(m_sink.CreateRootItemEntry(5, 2)->bFileSystem, 2);
    m_sink.ReleaseFoundEntries();
    tagNTDIR* apfs = m_sink.CreateAPFSTreeRoot(2, 1);
    EXPECT_EQ(+apfs->qwParentId, 1u);
    EXPECT_EQ(apfs->bFileSystem, 0);
}

TEST_F(FoundEntryList, NamesAreCutAndTerminated)
{
    m_sink.CreateRootItemEntry(1, 1);
    tagNTDIR file = Entry(10, 1, false, 1);
    const QString longName = QString(300, QLatin1Char('a')) + QStringLiteral(".jpg");
    tagNTDIR* r = m_sink.AppendFoundEntry(&file, longName.constData(), true);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(NameOf(r).size(), 255);
    // The block holds the whole terminator (2 x length + 2 bytes).
    EXPECT_EQ(+r->pName[255], 0);
    EXPECT_EQ(GetUnicodeFileNameLen(longName.constData()), 255);

    tagNTDIR unnamed = Entry(11, 1, false, 1);
    const QChar empty[1] = {QChar(0)};
    EXPECT_EQ(NameOf(m_sink.AppendFoundEntry(&unnamed, empty, true)), QStringLiteral("11"));
    EXPECT_EQ(NameOf(m_sink.AppendFoundEntry(&unnamed, nullptr, true)), QStringLiteral("11"));
    EXPECT_EQ(pApp.m_nFilesAdded, 0u);    // counted only by the tree builders

    // A name held in a string is cut the same way; one that needs no cut is
    // the string itself.
    const QString whole = QStringLiteral("name.txt");
    const QString text = FoundEntryName::Text(whole);
    EXPECT_EQ(text.constData(), whole.constData());
    EXPECT_EQ(FoundEntryName::Text(longName), longName.left(255));
    EXPECT_EQ(FoundEntryName::Text(QStringLiteral("in") + QChar(0) + QStringLiteral("side")), QStringLiteral("in"));
    EXPECT_TRUE(FoundEntryName::Text(QString(QChar(0))).isNull());
    EXPECT_TRUE(FoundEntryName::Text(QString()).isNull());
}

TEST_F(FoundEntryList, TypeIndexesAndDuplicateIds)
{
    m_sink.CreateRootItemEntry(1, 1);
    const QString name = QStringLiteral("a.jpg");
    tagNTDIR one = Entry(10, 1, false, 1);
    tagNTDIR two = Entry(11, 1, false, 1);
    tagNTDIR* first = m_sink.AppendFoundEntry(&one, name.constData(), true);
    m_sink.AppendFoundEntry(&two, name.constData(), true);
    EXPECT_EQ(+first->qwExtensionId, 2147481012u);
    EXPECT_EQ(first->bTypeFlags & 0x60, 0x60);
    EXPECT_EQ(first->bTypeCheck, 2);
    EXPECT_EQ(pApp.m_listFoundExtIds.size(), 1);
    EXPECT_EQ(pApp.m_hashExtByCategory.size(), 1);
    EXPECT_EQ(MultiValues(pApp.m_hashFileListByExt, 2147481012UL).size(), 2);
    EXPECT_EQ(pApp.m_hashCategoryCount.size(), 1);
    EXPECT_TRUE(m_sink.AlreadyInserted(2147481012UL));
    EXPECT_FALSE(m_sink.AlreadyInserted(2147481013UL));

    // The same id from two file systems: both reachable, told apart by code.
    tagNTDIR hfs = Entry(2, 1, true, 5);
    tagNTDIR apfs = Entry(2, 1, true, 6);
    m_sink.AppendFoundEntry(&hfs, nullptr, true);
    m_sink.AppendFoundEntry(&apfs, nullptr, true);
    const QList<tagNTDIR*> twos = MultiValues(pApp.m_hashNTDirById, 2UL);
    ASSERT_EQ(twos.size(), 2);
    EXPECT_EQ(twos[0]->bFileSystem, 6);
    EXPECT_EQ(twos[1]->bFileSystem, 5);
    // Children by parent keep every record.
    EXPECT_EQ(MultiValues(pApp.m_hashFoundByExt, 1UL).size(), 4);
}

// Files of one type in a row share the catalogue's answer; an unknown
// extension keeps its id per file system until the tables of those ids are
// emptied, by this sink or another, and then gets a new one.
TEST_F(FoundEntryList, ExtensionIdsInARowAndAfterTheTablesGo)
{
    pApp.m_bQuickScan = 0;
    pApp.m_bDeepScan = 1;
    m_sink.CreateRootItemEntry(1, 1);
    unsigned long long id = 10;
    const auto type = [&](const char* name, uint8_t code) {
        tagNTDIR file = Entry(id++, 1, false, code);
        const QString text = QString::fromLatin1(name);
        return +m_sink.AppendFoundEntry(&file, text.constData(), true)->qwExtensionId;
    };
    const unsigned long long unknown = type("a.qqq", 1);
    EXPECT_NE(unknown, 0u);
    EXPECT_EQ(unknown, pApp.m_hashOtherExt[1].value(QStringLiteral("QQQ")));
    EXPECT_EQ(type("b.qqq", 1), unknown);
    EXPECT_EQ(type("c.QQQ ", 1), unknown);
    const unsigned long long exfat = type("d.qqq", 3);
    EXPECT_NE(exfat, unknown);
    EXPECT_EQ(type("e.qqq", 3), exfat);
    const unsigned long long other = type("f.rrr", 1);
    EXPECT_NE(other, unknown);
    EXPECT_EQ(type("h.jpg", 1), type("i.jpg", 1));
    EXPECT_EQ(type("j.", 1), type("k.", 1));
    EXPECT_EQ(type("noextension", 1), type("other", 1));
    EXPECT_EQ(type("g.qqq", 1), unknown);

    ResultsSink().ReleaseFoundEntries();
    m_sink.CreateRootItemEntry(1, 1);
    const unsigned long long again = type("l.qqq", 1);
    EXPECT_NE(again, unknown);
    EXPECT_EQ(again, pApp.m_hashOtherExt[1].value(QStringLiteral("QQQ")));
}

TEST_F(FoundEntryList, NothingIsAppendedWithoutAList)
{
    tagNTDIR file = Entry(10, 1, false, 1);
    EXPECT_EQ(m_sink.AppendFoundEntry(&file, nullptr, true), nullptr);
    EXPECT_TRUE(pApp.m_hashNTDirById.isEmpty());
}

TEST_F(FoundEntryList, GetParentOnAnEmptyTree)
{
    auto* marker = reinterpret_cast<QTreeWidgetItem*>(0x1);
    pApp.m_pCurrentTreeItem = marker;
    EXPECT_FALSE(m_sink.GetParent(1));
    EXPECT_EQ(pApp.m_pCurrentTreeItem, marker);
    pApp.m_pCurrentTreeItem = nullptr;
}

TEST_F(FoundEntryList, CarvedBlockTravelsAsACopy)
{
    m_sink.CreateRootItemEntry(1, 1);
    tagExtentInfo extra{1, 2, 3, 4};
    tagNTDIR file = Entry(10, 1, false, 1);
    file.bExtraKind = 8;
    file.pCarveExtra = &extra;
    tagNTDIR* r = m_sink.AppendFoundEntry(&file, nullptr, true);
    ASSERT_NE(+r->pCarveExtra, nullptr);
    EXPECT_NE(+r->pCarveExtra, &extra);
    EXPECT_EQ(+r->pCarveExtra->nThumbnailLength, 4);
    tagNTDIR plain = Entry(11, 1, false, 1);
    plain.pCarveExtra = &extra;
    EXPECT_EQ(+m_sink.AppendFoundEntry(&plain, nullptr, true)->pCarveExtra, nullptr);
}

// Thousands of records fill several chunks of the store; records and names
// that others made on the heap share the list with them. Every one reads back
// whole, and the release frees each block the right way (the sanitizer build
// reports a heap free of a carved block, and any block left behind).
TEST_F(FoundEntryList, CarvedAndHeapRecordsLiveAndGoTogether)
{
    m_sink.CreateRootItemEntry(1, 1);
    m_sink.ReserveFoundEntries(6000);
    std::vector<tagNTDIR*> records;
    for (unsigned long long id = 10; id < 6010; ++id) {
        tagNTDIR file = Entry(id, 1, false, 1);
        const QString name = QStringLiteral("file-%1.jpg").arg(id);
        records.push_back(m_sink.AppendFoundEntry(&file, name.constData(), true));
    }
    // A record and its name the way an engine or the loader links them itself.
    auto* heap = static_cast<tagNTDIR*>(std::calloc(1, sizeof(tagNTDIR)));
    heap->qwEntryId = 9000;
    heap->pName = FoundEntryName::NewBlock(QStringLiteral("heap.txt"));
    pApp.m_pNTDirTail->pNext = heap;
    pApp.m_pNTDirTail = heap;
    MultiInsert(pApp.m_hashNTDirById, 9000UL, heap);

    EXPECT_EQ(MultiValues(pApp.m_hashFoundByExt, 1UL).size(), 6000);
    for (size_t i = 0; i < records.size(); i += 997) {
        ASSERT_NE(records[i], nullptr);
        EXPECT_EQ(+records[i]->qwEntryId, 10 + i);
        EXPECT_EQ(NameOf(records[i]), QStringLiteral("file-%1.jpg").arg(10 + i));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(records[i]) % alignof(uint64_t), 0u);
    }
    EXPECT_EQ(NameOf(heap), QStringLiteral("heap.txt"));
    m_sink.ReleaseFoundEntries();
    EXPECT_TRUE(pApp.m_hashNTDirById.isEmpty());

    // The next list carves new chunks.
    m_sink.CreateRootItemEntry(1, 1);
    tagNTDIR file = Entry(10, 1, false, 1);
    EXPECT_EQ(NameOf(m_sink.AppendFoundEntry(&file, QStringLiteral("again.png").constData(), true)),
              QStringLiteral("again.png"));
}

// Given up, a list's records are freed on the freeing thread: the indexes are
// empty at once, and the next scan's list grows in chunks of its own while the
// old records still wait (the sanitizer build reports any block of the new
// list that the old one's release frees or reads).
TEST_F(FoundEntryList, ANewListGrowsWhileTheOldOneIsFreed)
{
    const auto fill = [this](const QString& pattern) {
        m_sink.CreateRootItemEntry(1, 1);
        std::vector<tagNTDIR*> records;
        for (unsigned long long id = 10; id < 6010; ++id) {
            tagNTDIR file = Entry(id, 1, false, 1);
            const QString name = pattern.arg(id);
            records.push_back(m_sink.AppendFoundEntry(&file, name.constData(), true));
        }
        return records;
    };
    fill(QStringLiteral("old-%1.jpg"));
    auto* heap = static_cast<tagNTDIR*>(std::calloc(1, sizeof(tagNTDIR)));
    heap->qwEntryId = 9000;
    heap->pName = FoundEntryName::NewBlock(QStringLiteral("heap.txt"));
    pApp.m_pNTDirTail->pNext = heap;
    pApp.m_pNTDirTail = heap;

    std::mutex gate;
    gate.lock();
    FreeInBackground([&gate] { std::lock_guard<std::mutex> wait(gate); });
    m_sink.ReleaseFoundEntries();
    EXPECT_EQ(pApp.m_pNTDirHead, nullptr);
    EXPECT_TRUE(pApp.m_hashNTDirById.isEmpty());
    EXPECT_TRUE(pApp.m_hashFoundByExt.isEmpty());
    EXPECT_TRUE(pApp.m_hashFileListByExt.isEmpty());
    EXPECT_TRUE(pApp.m_listFoundExtIds.isEmpty());

    const std::vector<tagNTDIR*> fresh = fill(QStringLiteral("new-%1.png"));
    gate.unlock();
    WaitForBackgroundFrees();
    EXPECT_EQ(MultiValues(pApp.m_hashFoundByExt, 1UL).size(), 6000);
    for (size_t i = 0; i < fresh.size(); i += 599)
        EXPECT_EQ(NameOf(fresh[i]), QStringLiteral("new-%1.png").arg(10 + i));
}

TEST(FoundEntryBlocks, ChunksAndTheHeap)
{
    FoundEntryBlocks blocks;
    auto* name = blocks.TakeName(QStringLiteral("abc"));
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(blocks.Owns(name));
    EXPECT_EQ(std::u16string(name), u"abc");
    // Blocks follow one another at their alignment, zero-filled.
    auto* odd = static_cast<unsigned char*>(blocks.Take(3, 1));
    auto* wide = static_cast<uint64_t*>(blocks.Take(8, 8));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(wide) % 8, 0u);
    EXPECT_EQ(odd[0] | odd[1] | odd[2], 0);
    EXPECT_EQ(*wide, 0u);
    // A request larger than a chunk's share and a block never taken here are heap blocks.
    void* large = blocks.Take(1 << 20, 8);
    EXPECT_FALSE(blocks.Owns(large));
    blocks.Drop(large);
    int onStack = 0;
    EXPECT_FALSE(blocks.Owns(&onStack));
    blocks.Drop(name);   // stays until the release
    EXPECT_EQ(std::u16string(name), u"abc");
    // A hint names the chunk of the last answer; blocks of other chunks, of the
    // heap and just past a chunk's end are still told apart with it.
    std::vector<void*> taken;
    for (int i = 0; i < 2000; ++i)
        taken.push_back(blocks.Take(400, 8));
    void* heap = blocks.Take(1 << 20, 8);
    const char* hint = nullptr;
    for (void* block : taken)
        EXPECT_TRUE(blocks.Owns(block, &hint));
    EXPECT_FALSE(blocks.Owns(heap, &hint));
    EXPECT_FALSE(blocks.Owns(&onStack, &hint));
    EXPECT_TRUE(blocks.Owns(name, &hint));
    for (void* block : {taken.front(), taken.back()}) {
        const char* past = static_cast<const char*>(block) + 256 * 1024;
        EXPECT_EQ(blocks.Owns(past, &hint), blocks.Owns(past));
    }
    blocks.Drop(heap, &hint);
    blocks.Release();
    EXPECT_FALSE(blocks.Owns(name));
}

}  // namespace

namespace {

TEST(OpenFileDesc, OpensReadOnlyWithASharedLock)
{
    TestTree tree;
    const QString path = tree.Write(QStringLiteral("entry.bin"), QByteArray("data"));
    const int fd = OpenFileDesc(path);
    ASSERT_GE(fd, 0);
    char buffer[4];
    EXPECT_EQ(::read(fd, buffer, sizeof buffer), 4);
    EXPECT_LT(::write(fd, "x", 1), 0);
    // The shared lock keeps an exclusive one out.
    const int other = ::open(path.toUtf8().constData(), O_RDONLY);
    EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(::flock(other, LOCK_SH | LOCK_NB), 0);
    ::close(other);
    ::close(fd);
    EXPECT_LT(OpenFileDesc(tree.Path(QStringLiteral("missing"))), 0);
}

}  // namespace
