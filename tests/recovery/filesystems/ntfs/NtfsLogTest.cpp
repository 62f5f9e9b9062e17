#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/ntfs/NTFSLog.h"
#include "recovery/filesystems/ntfs/NTFileSys.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<uint8_t>;

void Put16(uint8_t* b, uint32_t v)
{
    b[0] = static_cast<uint8_t>(v);
    b[1] = static_cast<uint8_t>(v >> 8);
}

void Put32(uint8_t* b, uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b + 2, v >> 16);
}

void Put64(uint8_t* b, uint64_t v)
{
    Put32(b, static_cast<uint32_t>(v));
    Put32(b + 4, static_cast<uint32_t>(v >> 32));
}

// Where a log record points: the file record it changed.
struct Target
{
    uint16_t recordOffset = 0x400;
    uint16_t attrOffset = 0x98;
    uint16_t clusterIndex = 3;
    uint64_t vcn = 2;
    uint64_t lcn = 0x1234;
};

// A log record of 48 + `client` bytes with its redo and undo data.
Bytes LogRecord(uint64_t lsn, uint32_t client, uint16_t operation, const Target& t, const Bytes& redo,
                const Bytes& undo, uint32_t undoAt = 0)
{
    Bytes r(48 + client, 0);
    Put64(r.data(), lsn);
    Put32(r.data() + 24, client);
    Put16(r.data() + 48, operation);
    Put16(r.data() + 50, operation);
    const uint32_t redoAt = 40;
    undoAt = undoAt ? undoAt : redoAt + static_cast<uint32_t>(redo.size());
    Put16(r.data() + 52, redoAt);
    Put16(r.data() + 54, static_cast<uint32_t>(redo.size()));
    Put16(r.data() + 56, undoAt);
    Put16(r.data() + 58, static_cast<uint32_t>(undo.size()));
    Put16(r.data() + 64, t.recordOffset);
    Put16(r.data() + 66, t.attrOffset);
    Put16(r.data() + 68, t.clusterIndex);
    Put64(r.data() + 72, t.vcn);
    Put64(r.data() + 80, t.lcn);
    std::copy(redo.begin(), redo.end(), r.begin() + 48 + redoAt);
    std::copy(undo.begin(), undo.end(), r.begin() + 48 + undoAt);
    return r;
}

// Log pages as a disk holds them: records laid one after the other in the
// pages' data areas, the stride ends protected by the update sequence.
class LogPages
{
public:
    explicit LogPages(size_t count) : m_pages(count, Bytes(4096, 0))
    {
        for (Bytes& p : m_pages)
            std::memcpy(p.data(), "RCRD", 4);
    }
    // Lays `record` from `offset` of page `page`, going on in the data areas of the following pages.
    void Place(size_t page, uint32_t offset, const Bytes& record)
    {
        size_t done = 0;
        while (done < record.size()) {
            const size_t take = std::min<size_t>(4096 - offset, record.size() - done);
            std::memcpy(m_pages[page].data() + offset, record.data() + done, take);
            done += take;
            ++page;
            offset = 64;
        }
    }
    void Header(size_t page, uint64_t lastLsn, uint16_t lastRecord)
    {
        Put64(m_pages[page].data() + 8, lastLsn);
        Put16(m_pages[page].data() + 28, lastRecord);
    }
    Bytes Image(size_t leadingSectors, size_t trailingFF)
    {
        Bytes image(leadingSectors * 512, 0);
        for (Bytes p : m_pages) {
            Put16(p.data() + 40, 0x0042);
            for (int k = 0; k < 8; ++k) {
                std::memcpy(p.data() + 42 + 2 * k, p.data() + 512 * k + 510, 2);
                Put16(p.data() + 512 * k + 510, 0x0042);
            }
            image.insert(image.end(), p.begin(), p.end());
        }
        image.insert(image.end(), trailingFF * 4096, 0xFF);
        return image;
    }

private:
    std::vector<Bytes> m_pages;
};

// The engine object the reader reads through, over an image file.
struct LogFixture : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        pApp.m_pNTFileSys = &engine;
    }
    void TearDown() override
    {
        pApp.m_pNTFileSys = nullptr;
        engine.CleanHandle();
    }
    void Open(const Bytes& image)
    {
        const QString path = dir.filePath(QStringLiteral("log.img"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(image.data()), static_cast<qint64>(image.size()));
        file.close();
        pApp.m_pCurrentDrive = nullptr;
        engine.SetParameters(0, static_cast<long long>(image.size() / 512), path, 1);
        engine.m_nVolumeSectors = 1 << 20;
    }
    QTemporaryDir dir;
    NTFileSys engine;
};

std::vector<uint64_t> Lsns(const _MAIN_TRANSACTION* list)
{
    std::vector<uint64_t> lsns;
    for (; list; list = list->pNext)
        lsns.push_back(list->qwLsn);
    return lsns;
}

using NtfsLogWalk = LogFixture;

// One walk over two record pages: run-list changes of the file at its data
// attribute or one byte after it are kept (old list when there is one, else
// the new one), others are not; size changes count only at attribute offset
// 0; a record running into the next page is gathered and the walk goes on
// behind it; an impossible client length ends the page.
TEST_F(NtfsLogWalk, KeepsTheTransactionsOfTheDeletedFiles)
{
    Target at, plusOne, plusTwo, sizes8, sizes0;
    plusOne.attrOffset = at.attrOffset + 1;
    plusTwo.attrOffset = at.attrOffset + 2;
    sizes8.attrOffset = 8;
    sizes0.attrOffset = 0;
    Bytes sizeData(24, 0);
    Put64(sizeData.data(), 98304);
    Put64(sizeData.data() + 8, 90000);
    Put64(sizeData.data() + 16, 90000);
    const Bytes oldRuns{0x21, 0x18, 0x34, 0x56, 0x00};

    LogPages pages(2);
    // Page 1: three records of 312 bytes from 64, then one of 48 + 4000 at 1000.
    pages.Place(0, 64, LogRecord(110, 264, 9, plusOne, {0x11, 0x05, 0x10, 0x00}, {0x00}));
    pages.Place(0, 376, LogRecord(120, 264, 9, plusTwo, {0x11, 0x06, 0x10, 0x00}, {0x11}));
    pages.Place(0, 688, LogRecord(130, 264, 11, sizes8, {}, sizeData));
    // Its sizes lie in the part held by the second page.
    pages.Place(0, 1000, LogRecord(140, 4000, 11, sizes0, {}, sizeData, 3500));
    pages.Header(0, 140, 64);
    // Page 2: the gathered record's last 952 bytes, then a record, then a hostile length.
    pages.Place(1, 64 + 952, LogRecord(150, 264, 9, at, {0x11, 0x01, 0x01, 0x00}, oldRuns));
    Bytes hostile = LogRecord(160, 264, 9, at, {}, oldRuns);
    Put32(hostile.data() + 24, 409553);
    pages.Place(1, 64 + 952 + 312, hostile);
    pages.Header(1, 160, 64 + 952);
    Open(pages.Image(32, 1));

    tagDelFile file{};
    file.qwKey = 7;
    file.qwLcn = at.lcn;
    file.qwVcn = at.vcn;
    file.wClusterIndex = at.clusterIndex;
    file.wRecordOffset = at.recordOffset;
    file.wDataAttrOffset = at.attrOffset;
    NTFSLog log;
    log.m_pDelFiles = &file;
    log.m_nDelFileCount = 1;
    log.m_nSectorsPerCluster = 8;
    ASSERT_TRUE(log.InitRCRD(0, 32 + 24));
    EXPECT_EQ(log.m_nCurPage, 32);
    EXPECT_EQ(log.ProcessLogFileContents(), 1);

    EXPECT_EQ(Lsns(log.m_pRedoRunHead), std::vector<uint64_t>{110});
    EXPECT_EQ(Lsns(log.m_pUndoRunHead), std::vector<uint64_t>{150});
    ASSERT_EQ(Lsns(log.m_pSizeHead), std::vector<uint64_t>{140});
    EXPECT_EQ(log.m_pSizeHead->wDataLength, 24);
    EXPECT_EQ(std::memcmp(log.m_pSizeHead->pData, sizeData.data(), 24), 0);
    EXPECT_EQ(log.m_pUndoRunHead->qwKey, 7u);

    // The old run list of 24 clusters of 4 KiB matches the old allocated size of 98,304 bytes.
    log.ProcessTransactions();
    ASSERT_NE(log.m_pDelDataHead, nullptr);
    EXPECT_EQ(log.m_pDelDataHead->qwKey, 7u);
    EXPECT_EQ(log.m_pDelDataHead->qwSize, 90000u);
    EXPECT_EQ(log.m_pDelDataHead->qwTotal, 24u);
    ASSERT_NE(log.m_pDelDataHead->pChain, nullptr);
    EXPECT_EQ(log.m_pDelDataHead->pChain->dwFirst, 0x5634u);
    EXPECT_NE(log.m_pDelDataHead->pRunBuffer, nullptr);
    EXPECT_EQ(log.m_nFirstFileSize, 90000);
    log.CleanAll();
}

// Without an engine object nothing is read and the walk ends at once.
TEST(NtfsLogReader, ReadsNothingWithoutAnEngine)
{
    pApp.m_pNTFileSys = nullptr;
    NTFSLog log;
    unsigned char sector[512];
    std::memset(sector, 0x5A, sizeof sector);
    EXPECT_EQ(log.ReadCurrentSector(0, sector, sizeof sector), 0);
    EXPECT_EQ(sector[100], 0);
    ASSERT_TRUE(log.InitRCRD(0, 64));
    EXPECT_EQ(log.ProcessLogFileContents(), 1);
    EXPECT_EQ(log.m_pUndoRunHead, nullptr);
}

TEST(NtfsLogReader, ExpectedNextLsnCountsTheRestOfThePage)
{
    EXPECT_EQ(NTFSLog::FindNextTranLSN(1000, 96, 4060), 1024);   // 36 bytes left: skipped
    EXPECT_EQ(NTFSLog::FindNextTranLSN(1000, 96, 2000), 1012);
    EXPECT_EQ(NTFSLog::FindNextTranLSN(1000, 96, 5000), 1020);
}

TEST(NtfsLogTransactions, MappingPairsBecomeClusterChains)
{
    struct Case
    {
        Bytes runs;
        std::vector<std::pair<uint32_t, uint32_t>> chain;
    };
    const Case cases[] = {
        {{0x21, 0x18, 0x34, 0x56, 0x00}, {{0x5634, 24}}},
        {{0x11, 0x04, 0x40, 0x11, 0x02, 0xF0, 0x00}, {{0x40, 4}, {0x30, 2}}},      // 16 back
        {{0x11, 0x04, 0x40, 0x41, 0x02, 0xF0, 0xFF, 0xFF, 0xFF}, {{0x40, 4}, {0x30, 2}}},
        {{0x01, 0x08, 0x11, 0x02, 0x40}, {{0, 8}, {0x40, 2}}},                    // no offset: same LCN
        {{0x21, 0x18, 0x34}, {}},                                                 // offset past the list
        {{0xFF, 0x11, 0x01, 0x01}, {}},
    };
    for (const Case& c : cases) {
        tagDelFile file{};
        NTFSLog log;
        log.m_pDelFiles = &file;
        Bytes runs = c.runs;
        log.GetCluster(runs.data(), static_cast<int>(runs.size()));
        std::vector<std::pair<uint32_t, uint32_t>> got;
        for (const Clist* n = file.pChain; n; n = n->pNext)
            got.emplace_back(n->dwFirst, n->dwCount);
        EXPECT_EQ(got, c.chain);
        log.CleanAll();
    }
}

TEST(NtfsLogTransactions, DuplicatesAreErasedAndSortingKeepsEqualOffsetsInOrder)
{
    auto make = [](uint64_t lsn, uint16_t attr, uint8_t byte) {
        auto* t = static_cast<_MAIN_TRANSACTION*>(std::calloc(1, sizeof(_MAIN_TRANSACTION)));
        t->qwLsn = lsn;
        t->qwKey = 1;
        t->wAttrOffset = attr;
        t->wDataLength = 2;
        t->pData = static_cast<uint8_t*>(std::calloc(1, 2));
        t->pData[0] = byte;
        return t;
    };
    _MAIN_TRANSACTION* list = make(1, 0x50, 7);
    list->pNext = make(2, 0x50, 7);
    list->pNext->pNext = make(3, 0x50, 7);
    list->pNext->pNext->pNext = make(4, 0x48, 9);
    list->pNext->pNext->pNext->pNext = make(5, 0x50, 8);
    NTFSLog log;
    log.EraseDuplicate(list);
    EXPECT_EQ(Lsns(list), (std::vector<uint64_t>{1, 4, 5}));
    list = log.SortList(list);
    EXPECT_EQ(Lsns(list), (std::vector<uint64_t>{4, 1, 5}));
    EXPECT_EQ(NTFSLog::GetTranscationCount(list), 3u);
    NTFSLog::DeleteMainTransList(list);

    char hex[2];
    NTFSLog::ToHex(0x3C, hex);
    EXPECT_EQ(hex[0], 'C');
    EXPECT_EQ(hex[1], 3);
}

}  // namespace
