/*
 * Feeds hand-built directory records into the results tree and checks what comes out in three
 * places: the tree items, the lookup tables and the counters in pApp. Each test adds a root item
 * first and then passes records one at a time to SetDirToTree, which may change a record's parent
 * or create missing folders on the way. The tests of file totals then run a separate pass that
 * writes the counts into the folder labels. The last test drives its own sink instead of the
 * window, to see which files lead to a preview request.
 */
#include "ResultsFixture.h"

#include "recovery/filetypes/MultiHash.h"
#include "recovery/results/ScanResults.h"

#include <QTreeWidget>

namespace {

// Id under which the tree holds the Photos category; the next id, 0x801E7D4A, is Audio.
constexpr unsigned long long kPhotosFolder = 0x801E7D49;

class RawFolders : public ResultsWindowFixture
{
protected:
    // The entry arrives by value, so changes made through its pointer never reach the caller. The
    // name buffer needs spare room because an empty name is replaced in place by the id. data() is
    // taken last, since reserve may move the text.
    void Add(tagNTDIR entry, const QString& name, unsigned code)
    {
        QString buffer = name;
        buffer.append(QChar(0));
        buffer.reserve(32);
        m_window->SetDirToTree(&entry, buffer.data(), code);
    }
};

// Folder 30 names parent 7, which was never added. A folder with id 7 must appear below the root,
// in both the tree and the id table, and take 30 as its child.
TEST_F(RawFolders, FirstFatEntryWithAMissingParentGetsAMadeUpFolder)
{
    m_window->AddDirTreeRootItem(1);
    pApp.m_nEntriesFound = 1;
    Add(Entry(30, 7, true, 1), QStringLiteral("Sub"), 1);
    QTreeWidgetItem* madeUp = Item(7);
    ASSERT_NE(madeUp, nullptr);
    EXPECT_EQ(madeUp->text(0), QStringLiteral("Folder 7"));
    EXPECT_EQ(madeUp->parent(), Item(1));
    EXPECT_EQ(madeUp->text(2), QStringLiteral("1"));
    ASSERT_NE(Item(30), nullptr);
    EXPECT_EQ(Item(30)->parent(), madeUp);
    // value(0) gives a null pointer for an empty list, so a missing record fails the assertion
    // below instead of crashing here.
    const tagNTDIR* record = MultiValues(pApp.m_hashNTDirById, 7UL).value(0);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(+record->qwStartLocation, 1u);
    EXPECT_EQ(NameOf(record), QStringLiteral("Folder 7"));
}

// With root code 5, parent 1 is rewritten to 2, and the tree, the stored record and both lookup
// tables must agree on the new parent.
TEST_F(RawFolders, ParentRepairAndNtfsIdZero)
{
    m_window->AddDirTreeRootItem(5);
    Add(Entry(40, 1, true, 5), QStringLiteral("Users"), 5);
    EXPECT_EQ(+pApp.m_pNTDirTail->qwParentId, 2u);
    EXPECT_EQ(Item(40)->parent(), Item(2));
    EXPECT_EQ(MultiValues(pApp.m_hashFoundByExt, 2UL).first()->qwEntryId, 40u);
    EXPECT_EQ(pApp.m_hashParentById.value(40UL), 2UL);

    m_window->CleanList();
    m_window->OnInit();
    m_window->AddDirTreeRootItem(2);
    pApp.m_nFilesFound = pApp.m_nEntriesFound = 2;
    pApp.m_nFoldersFound = 1;
    pApp.m_nBytesFound = 500;
    // A file with id 0 is still stored, with parent 0 turned into 5, but is taken back out of the
    // totals: files go from 2 to 1 and bytes from 500 to 400.
    tagNTDIR file = Entry(0, 0, false, 2);
    Add(file, QStringLiteral("x.doc"), 2);
    EXPECT_EQ(+pApp.m_pNTDirTail->qwParentId, 5u);
    EXPECT_EQ(pApp.m_nFilesFound, 1u);
    EXPECT_EQ(pApp.m_nBytesFound, 400u);
    const tagNTDIR* tail = pApp.m_pNTDirTail;
    // A folder with id 0 is dropped altogether: the tail stays on the file before it, and the
    // folder count falls from 1 to 0.
    Add(Entry(0, 5, true, 2), QStringLiteral("gone"), 2);
    EXPECT_EQ(pApp.m_pNTDirTail, tail);
    EXPECT_EQ(pApp.m_nFoldersFound, 0u);
    EXPECT_EQ(pApp.m_nEntriesFound, 0u);
}

// Calls SetDirToTree directly because Add keeps its buffer to itself, and here the rewritten
// buffer is part of the result.
TEST_F(RawFolders, EmptyNameBecomesTheIdInTheCallersBuffer)
{
    m_window->AddDirTreeRootItem(1);
    tagNTDIR entry = Entry(12345, 1, false, 1);
    QChar buffer[32] = {};
    m_window->SetDirToTree(&entry, buffer, 1);
    EXPECT_EQ(QString(buffer), QStringLiteral("12345"));
    EXPECT_EQ(NameOf(pApp.m_pNTDirTail), QStringLiteral("12345"));
}

TEST_F(RawFolders, WholeDiskTreeCountsPerFolderAndCategory)
{
    MakeWholeDiskPhotoScan();
    m_window->AddDirTreeRootItem(1);
    struct TypeFolder { unsigned long long id; unsigned long long parent; uint8_t kind; int files; const char* name; };
    const TypeFolder folders[] = {
        {100, kPhotosFolder, 1, 2500, "JPEG"},
        {101, kPhotosFolder, 1, 2500, "JPEG 2"},
        {102, 0x801E7D4A, 2, 17, "MP3"},
        {103, 555, 3, 5, "Lost"},     // not a category: goes under Photos
    };
    for (const TypeFolder& f : folders) {
        tagNTDIR folder = Entry(f.id, f.parent, true, 1);
        folder.bRawFolderKind = f.kind;
        Add(folder, QString::fromLatin1(f.name), 1);
        // Ids are spaced 10000 apart per folder, so even 2500 files cannot run into the next
        // folder's range: folder 100 uses 1001000 to 1003499, folder 101 starts at 1011000.
        for (int i = 0; i < f.files; ++i)
            Add(Entry(1000 + f.id * 10000 + static_cast<unsigned>(i), f.id, false, 1), QStringLiteral("f.jpg"), 1);
    }
    ASSERT_NE(Item(kPhotosFolder), nullptr);
    EXPECT_EQ(Item(kPhotosFolder)->parent(), Item(1));
    EXPECT_EQ(Item(103)->parent(), Item(kPhotosFolder));
    EXPECT_EQ(+pApp.m_pNTDirTail->qwParentId, 103u);
    // The stored parent changes from 555 to Photos too, so the record and the tree agree.
    EXPECT_EQ(MultiValues(pApp.m_hashNTDirById, 103UL).first()->qwParentId, kPhotosFolder);
    EXPECT_EQ(Item(0x801E7D4A)->text(0).startsWith(QStringLiteral("Audio")), true);
    // Category folders appear only once something needs them; no record here asked for this one.
    EXPECT_EQ(Item(0x801E7D4B), nullptr);

    // The count pass works from the label as it stands: an old suffix in brackets is replaced, and
    // an emptied label gets just the count, not its former name. Photos then sums its children,
    // 2500 + 2500 + 5 = 5005.
    Item(100)->setText(0, QStringLiteral("JPEG (old)"));
    Item(101)->setText(0, QString());
    m_window->SetFileFoundForPID();
    EXPECT_EQ(Item(100)->text(0), QStringLiteral("JPEG (2500)"));
    EXPECT_EQ(Item(101)->text(0), QStringLiteral(" (2500)"));
    EXPECT_EQ(Item(103)->text(9), QStringLiteral("5"));
    EXPECT_EQ(Item(kPhotosFolder)->text(0), QStringLiteral("Photos (5005)"));
    EXPECT_EQ(Item(kPhotosFolder)->text(9), QStringLiteral("5005"));
    EXPECT_EQ(Item(0x801E7D4A)->text(0), QStringLiteral("Audio (17)"));
    EXPECT_FALSE(m_window->CheckIfExists(424242, false));
}

// Raises the counters directly, without any file records, so the category sum is shown to depend
// on the counters alone: 2500 + 2500 + 17 = 5017.
TEST_F(RawFolders, CategorySumOfThreeTypeFolders)
{
    MakeWholeDiskPhotoScan();
    m_window->AddDirTreeRootItem(1);
    int id = 200;
    for (int count : {2500, 2500, 17}) {
        tagNTDIR folder = Entry(static_cast<unsigned long long>(id), kPhotosFolder, true, 1);
        folder.bRawFolderKind = 1;
        Add(folder, QStringLiteral("T"), 1);
        for (int i = 0; i < count; ++i)
            m_window->SetCounterOfRawDataFound(id, false);
        ++id;
    }
    m_window->SetFileFoundForPID();
    EXPECT_EQ(Item(kPhotosFolder)->text(9), QStringLiteral("5017"));
    EXPECT_EQ(Item(kPhotosFolder)->text(0), QStringLiteral("Photos (5017)"));
}

// Flag 0x04 marks records from the raw scan. Category folders must hang below the raw folder 60
// rather than the root, and totals must stay inside that branch.
TEST_F(RawFolders, T2M1RawTree)
{
    m_window->AddDirTreeRootItem(7);
    // Two records beneath the root; the one taken from the raw scan is the anchor.
    Add(Entry(50, 2, true, 7), QStringLiteral("Macintosh HD"), 7);
    tagNTDIR raw = Entry(60, 2, true, 7);
    raw.bEntryFlags = 0x04;
    Add(raw, QStringLiteral("Raw Data"), 7);
    // The raw folder comes first although it was added second.
    EXPECT_EQ(m_window->m_treeLeft->topLevelItem(0)->child(0), Item(60));

    tagNTDIR jpeg = Entry(70, kPhotosFolder, true, 7);
    jpeg.bEntryFlags = 0x04;
    jpeg.bRawFolderKind = 1;
    Add(jpeg, QStringLiteral("JPEG"), 7);
    ASSERT_NE(Item(kPhotosFolder), nullptr);
    EXPECT_EQ(Item(kPhotosFolder)->parent(), Item(60));
    EXPECT_EQ(Item(70)->parent(), Item(kPhotosFolder));
    for (int i = 0; i < 3; ++i) {
        tagNTDIR file = Entry(80 + static_cast<unsigned>(i), 70, false, 7);
        file.bEntryFlags = 0x04;
        Add(file, QStringLiteral("a.jpg"), 7);
    }
    // The three files are counted upwards from 70 through Photos to 60, while folder 50, outside
    // that chain, keeps its label without a count.
    m_window->SetT2M1FileFoundForPID();
    EXPECT_EQ(Item(70)->text(0), QStringLiteral("JPEG (3)"));
    EXPECT_EQ(Item(kPhotosFolder)->text(0), QStringLiteral("Photos (3)"));
    EXPECT_EQ(Item(60)->text(0), QStringLiteral("Raw Data (3)"));
    EXPECT_EQ(Item(50)->text(0), QStringLiteral("Macintosh HD"));

    // A category kind without a name gets an empty one.
    m_window->SetDirTreeItem(9, 0x801E7D50, true);
    EXPECT_EQ(Item(0x801E7D50)->text(0), QString());
}

}  // namespace

namespace {

// A sink that records the running previews it is asked for.
class PreviewCounting : public ResultsSink
{
public:
    QList<unsigned int> kinds;

protected:
    // Only notes the kind, so the test can check both how many requests came and in which order.
    void RequestRunningPreview(void*, unsigned int kind, const QString&) override { kinds.append(kind); }
};

class RunningPreview : public ResultsFixture
{
};

TEST_F(RunningPreview, OnePhotoPerSecondOfScanTime)
{
    PreviewCounting sink;
    sink.ResetFoundEntryState();
    sink.AddDirTreeRootItem(1);
    SetPreviewSetting(true);
    // The setting has to be read again after each change, before the next entry is added.
    sink.RefreshScanSettings();
    auto add = [&](unsigned long long id, const char* name, long long size) {
        tagNTDIR file = Entry(id, 1, false, 1);
        file.llFileSize = size;
        QString buffer = QString::fromLatin1(name);
        sink.SetDirToTree(&file, buffer.data(), 1);
    };
    add(10, "first.txt", 10);                       // starts the scan clock
    // Moves the scan start back so that five seconds seem to have passed, without waiting. This
    // must follow the first entry, which would otherwise set the clock again.
    pApp.m_timeScan = QTime::currentTime().addSecs(-5);
    add(11, "a.jpg", 1000);
    add(12, "b.jpg", 1000);                         // same second: no second request
    // One byte over 2 MiB (0x200000).
    add(13, "big.jpg", 0x200001);                   // too big
    add(14, "c.nef", 1000);                         // not a picture the preview shows
    EXPECT_EQ(sink.kinds, (QList<unsigned int>{1}));

    SetPreviewSetting(false);
    sink.RefreshScanSettings();
    // Nine seconds is a different second from the five used above, so the once-per-second limit
    // cannot be what holds this request back; only the disabled setting can.
    pApp.m_timeScan = QTime::currentTime().addSecs(-9);
    add(15, "d.jpg", 1000);
    EXPECT_EQ(sink.kinds.size(), 1);
    sink.ReleaseFoundEntries();
}

}  // namespace
