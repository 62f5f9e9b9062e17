/*
 * Runs a hand-built list of three raw hits through AddRawFilesAndFolders and checks the folders,
 * files and progress figures that reach a recording target. The fixture builds the list before
 * each test and frees it afterwards. The target hands out the ids that link files to folders, and
 * can raise the global stop flag during a run to check that the adder ends early.
 */
#include "CarvingTestSupport.h"

#include "recovery/carving/RawDataListAdder.h"
#include "recovery/carving/tagRawHit.h"
#include "recovery/core/GlobalApp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct Folder
{
    unsigned long long id, parent;
    QString name;
    bool root;
};

class RecordingTarget : public RawListTarget
{
public:
    // Ids start at 100, well clear of the fixed parents 1 and 2 that the tests expect for the root
    // folder.
    unsigned long long NextId() override { return nextId++; }
    void AddRawFolder(unsigned long long id, unsigned long long parent, const QString& name, bool root) override
    {
        folders.push_back({id, parent, name, root});
    }
    // A fixed count shows up in the progress maximum: three hits plus 7 under the default rules,
    // three alone under the HFS rules.
    unsigned long FolderKeyCount() const override { return 7; }
    void AddFilesEntry(tagNTDIR* record, const QString& name) override
    {
        // The copy outlives this call, so its pointer to the extra data is cleared; whether there
        // was one is read from the original record below.
        tagNTDIR copy = *record;
        copy.pCarveExtra = nullptr;
        files.push_back({copy, name});
        hadExtra.push_back(record->bExtraKind == 8 && record->pCarveExtra);
        // Zero means no stop. With 1, the flag goes up while the first file is being added, so a
        // second must not arrive.
        if (stopAfter && files.size() == stopAfter)
            pApp.m_bStopProcess = 1;
    }
    void ProcessInfo(const QString& text) override { infos << text; }
    void SetMaxProgressValue(unsigned long maximum) override { max = maximum; }
    void SetProgressValue(unsigned long) override {}

    unsigned long long nextId = 100;
    std::vector<Folder> folders;
    std::vector<std::pair<tagNTDIR, QString>> files;
    std::vector<bool> hadExtra;
    QStringList infos;
    unsigned long max = 0;
    size_t stopAfter = 0;
};

tagRawHit* Hit(const char16_t* type, unsigned long long cluster, long long size, const char16_t* longName = nullptr)
{
    auto* hit = new tagRawHit;
    // Only the characters are copied, without a terminator, so the rest of szTypeName must already
    // be zero and the type must fit in it.
    std::memcpy(hit->szTypeName, type, sizeof(char16_t) * std::char_traits<char16_t>::length(type));
    hit->qwCluster = cluster;
    hit->llSize = size;
    // The 5 GiB hit does not fit in 32 bits: 5368709120 is cut to 1073741824 here, so only llSize
    // holds the true size.
    hit->dwSize = static_cast<uint32_t>(size);
    hit->wSectorInCluster = 3;
    if (longName) {
        const size_t n = std::char_traits<char16_t>::length(longName);
        hit->pLongName = new char16_t[n + 1];
        std::memcpy(hit->pLongName, longName, sizeof(char16_t) * (n + 1));
    }
    return hit;
}

class ListAdderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pApp.m_bStopProcess = 0;
        // The two JPEG hits have a PNG between them, so the second must find the folder made for
        // the first instead of opening another.
        m_hits.Append(Hit(u"JPEG", 1234, 5368709120LL));
        m_hits.Append(Hit(u"PNG", 1300, 100, u"(2012-01-02 03-04-05)Scanner-40x30-7.PNG"));
        m_hits.Append(Hit(u"JPEG", 1400, 200));
        // The tail is the hit appended last, the JPEG at cluster 1400, so only the third file
        // should arrive with extra data.
        m_hits.m_pRawHitTail->byCarveExtra[4] = 1;
    }
    void TearDown() override
    {
        m_hits.Free();
        pApp.m_bStopProcess = 0;
    }
    RawHitList m_hits;
    RecordingTarget m_target;
};

TEST_F(ListAdderTest, RawDataFolderThenTypeFoldersThenNamedFiles)
{
    AddRawFilesAndFolders(m_hits, m_target, RawListRules{});
    EXPECT_EQ(m_target.infos.value(0), QStringLiteral("Scanning Raw files"));
    EXPECT_EQ(m_target.max, 3u + 7u);
    ASSERT_EQ(m_target.folders.size(), 3u);
    EXPECT_EQ(m_target.folders[0].name, QStringLiteral("Raw Data"));
    EXPECT_TRUE(m_target.folders[0].root);
    EXPECT_EQ(m_target.folders[0].parent, 1u);
    EXPECT_EQ(m_target.folders[1].name, QStringLiteral("JPEG"));
    EXPECT_EQ(m_target.folders[1].parent, m_target.folders[0].id);
    EXPECT_EQ(m_target.folders[2].name, QStringLiteral("PNG"));
    ASSERT_EQ(m_target.files.size(), 3u);
    // Without a long name the file is called after its cluster and type; the PNG keeps its long
    // name unchanged.
    EXPECT_EQ(m_target.files[0].second, QStringLiteral("1234.JPEG"));
    EXPECT_EQ(m_target.files[0].first.llFileSize, 5368709120LL);
    EXPECT_EQ(m_target.files[0].first.wSectorInCluster, 3);
    EXPECT_EQ(m_target.files[0].first.bFileSystem, 1);
    EXPECT_EQ(m_target.files[1].second, QStringLiteral("(2012-01-02 03-04-05)Scanner-40x30-7.PNG"));
    EXPECT_EQ(m_target.files[2].first.qwParentId, m_target.files[0].first.qwParentId);
    EXPECT_EQ(m_target.hadExtra, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(pApp.m_nProgressCount, 3u);
}

TEST_F(ListAdderTest, HfsRulesAndStopRequest)
{
    RawListRules hfs;
    hfs.rawDataParent = 2;
    hfs.fileSystemCode = 5;
    hfs.sectorInCluster = false;
    hfs.hfsPhase = true;
    m_target.stopAfter = 1;
    AddRawFilesAndFolders(m_hits, m_target, hfs);
    EXPECT_EQ(m_target.max, 3u);
    EXPECT_EQ(pApp.m_nPhaseCode, 5u);
    EXPECT_EQ(m_target.folders[0].parent, 2u);
    ASSERT_EQ(m_target.files.size(), 1u);
    EXPECT_EQ(m_target.files[0].first.bFileSystem, 5);
    EXPECT_EQ(m_target.files[0].first.bTreeCheck, 2);
    // Each hit carries sector 3, but these rules turn that field off and it stays zero.
    EXPECT_EQ(m_target.files[0].first.wSectorInCluster, 0);
}

TEST_F(ListAdderTest, EmptyListMakesNoFolder)
{
    RawHitList none;
    AddRawFilesAndFolders(none, m_target, RawListRules{});
    EXPECT_TRUE(m_target.folders.empty());
    // Even an empty list posts its one message, but not even the root folder is made.
    EXPECT_EQ(m_target.infos.size(), 1);
}

} // namespace
