/*
 * Checks how a file preview is requested: which found entry is picked, and which sizes and names
 * reach the extractor. SelectPreviewEntry runs on small hand-made lists while the current drive in
 * pApp is swapped block by block. RequestFilePreview gets a lambda in the extractor's place, which
 * records what it is handed. The edition and disc mode in pApp and the stored answer to the size
 * question are shared state, so tests set them before asking. Dialogs open while the request runs,
 * so their answers have to be arranged beforehand.
 */
#include "recovery/preview/PreviewRequest.h"

#include "PreviewTestSupport.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/SettingsStores.h"
#include "recovery/widgets/SmallDialogs.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"

#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QSettings>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The current drive of a test, put back afterwards.
class DriveOfTest
{
public:
    // The drive starts zeroed by calloc, and the constructor sets the few fields the tests use.
    // The old pointer is saved in the initializer list, before the body replaces it.
    explicit DriveOfTest(uint8_t fileSystem)
        : m_drive(static_cast<tagDriveInfo*>(std::calloc(1, sizeof(tagDriveInfo))))
        , m_saved(pApp.m_pCurrentDrive)
    {
        m_drive->bFileSystem = fileSystem;
        m_drive->dwParentId = 3;
        pApp.m_pCurrentDrive = m_drive;
    }
    ~DriveOfTest()
    {
        // The old drive is put back before the memory is freed, so that pApp is not left pointing
        // at a freed drive.
        pApp.m_pCurrentDrive = m_saved;
        std::free(m_drive);
    }

private:
    tagDriveInfo* m_drive;
    tagDriveInfo* m_saved;
};

TEST(PreviewRequest, EntryMustFitTheCurrentDrive)
{
    pApp.m_bCDMode = 0;
    pApp.m_nEdition = 16;
    MadeEntry inRoot(QStringLiteral("a.jpg"), 1, 40, 2, 6);
    MadeEntry inRootNewer(QStringLiteral("b.jpg"), 1, 40, 2, 1);
    MadeEntry deeper(QStringLiteral("c.jpg"), 1, 41, 7, 1);
    MadeEntry deeperOwn(QStringLiteral("d.jpg"), 1, 41, 7, 5);
    MadeEntry ntfsRoot(QStringLiteral("e.jpg"), 1, 42, 5, 1);
    // The lists run from the newest entry to the oldest: the one added last stands in front.
    const QList<tagNTDIR*> root = {&inRootNewer.entry, &inRoot.entry};
    const QList<tagNTDIR*> folder = {&deeper.entry, &deeperOwn.entry};
    {
        DriveOfTest hfs(0);
        // Both fit in the root of an HFS+ drive; the last added is used.
        EXPECT_EQ(SelectPreviewEntry(root, 40, 0x20, 5), &inRootNewer.entry);
        // Below the root the entry's own file system has to match the last argument. With 5,
        // deeper (1) is passed over and deeperOwn (5) is taken; with 2, neither fits. In the root,
        // the call above took an entry of file system 1 although 5 was asked for.
        EXPECT_EQ(SelectPreviewEntry(folder, 41, 0x20, 5), &deeperOwn.entry);
        EXPECT_EQ(SelectPreviewEntry(folder, 41, 0x20, 2), nullptr);
        // MadeEntry gives its entries the attributes 0x20, so asking for 0x10 finds nothing
        // although the id matches.
        EXPECT_EQ(SelectPreviewEntry(root, 40, 0x10, 5), nullptr);
    }
    {
        DriveOfTest ntfs(4);
        // On this drive the root is parent 5, so ntfsRoot fits although its file system is 1 and 7
        // is asked for. Entries under parent 2 do not count as root entries here, and neither of
        // them has file system 7.
        EXPECT_EQ(SelectPreviewEntry({&ntfsRoot.entry}, 42, 0x20, 7), &ntfsRoot.entry);
        EXPECT_EQ(SelectPreviewEntry(root, 40, 0x20, 7), nullptr);
    }
}

TEST(PreviewRequest, SizeRulesDecideWhatIsExtracted)
{
    WidgetTestState state;
    pApp.m_nEdition = 32;
    // With this answer stored, sizes above the first limit pass without a question, so the loop
    // arranges an answer for the refusal alone.
    OpenOptionsStore()->setValue(QStringLiteral("FullDonotAskAgain"), true);
    struct Case
    {
        long long size;
        bool extracted;
    };
    // Both limits are tried from both sides: 26214400 is 25 MiB, 104857600 is 100 MiB and the
    // first size refused. An empty file is not extracted either, but no refusal is shown for it.
    const Case cases[] = {{0, false},         {1, true},         {26214400, true},
                          {26214401, true},   {104857599, true}, {104857600, false},
                          {110000000, false}};
    for (const Case& c : cases) {
        MadeEntry entry(QStringLiteral("ABC.TXT"), c.size);
        int extracted = 0;
        bool refused = false;
        if (c.size >= kPreviewRefusedFrom) {
            AnswerNextModal([&refused](QDialog* shown) {
                refused = true;
                shown->findChild<QPushButton*>(QStringLiteral("OkButton"))->click();
            });
        }
        const QString path = RequestFilePreview(&entry.entry, QString(), [&](const PreviewEntry& e, long long size,
                                                                              const QString& name) {
            ++extracted;
            EXPECT_EQ(size, c.size);
            EXPECT_EQ(e.fileSize, c.size);
            EXPECT_EQ(name, QStringLiteral("ABC.TXT"));
            return QStringLiteral("/extracted");
        });
        EXPECT_EQ(extracted, c.extracted ? 1 : 0) << c.size;
        EXPECT_EQ(path.isEmpty(), !c.extracted) << c.size;
        EXPECT_EQ(refused, c.size >= kPreviewRefusedFrom) << c.size;
    }

    // Asked and cancelled: nothing is extracted and nothing stored.
    OpenOptionsStore()->remove(QStringLiteral("FullDonotAskAgain"));
    AnswerNextModal([](QDialog* shown) {
        auto* dialog = qobject_cast<FullVersionDlg*>(shown);
        ASSERT_NE(dialog, nullptr);
        // The box is ticked before cancelling, to show that the tick alone does not store the
        // answer.
        dialog->MessageCheck->setChecked(true);
        dialog->CancelButton->click();
    });
    // 30 MiB is 31457280 bytes, between the two limits, so the question comes up once no answer is
    // stored.
    MadeEntry large(QStringLiteral("large.jpg"), 30 * 1048576LL);
    bool called = false;
    EXPECT_TRUE(RequestFilePreview(&large.entry, QString(), [&](const PreviewEntry&, long long, const QString&) {
                    called = true;
                    return QStringLiteral("/x");
                }).isEmpty());
    EXPECT_FALSE(called);
    EXPECT_FALSE(OpenOptionsStore()->contains(QStringLiteral("FullDonotAskAgain")));
}

TEST(PreviewRequest, LongNamesAreCutAtTheLimit)
{
    WidgetTestState state;
    // The name has 604 units with its extension, well over the limit of 512.
    MadeEntry entry(QString(600, QLatin1Char('n')) + QStringLiteral(".jpg"), 10);
    QString seen;
    RequestFilePreview(&entry.entry, QString(), [&](const PreviewEntry&, long long, const QString& name) {
        seen = name;
        return QString();
    });
    EXPECT_EQ(seen.size(), 512);
}

// A disc entry's data begins inside its first sector: the limits count the
// bytes read from that sector on, the extractor still gets the file's own
// size, and a disc name is cut at 255 units.
TEST(PreviewRequest, DiscEntriesCountTheirFirstSectorsOffset)
{
    WidgetTestState state;
    pApp.m_nEdition = 16;
    pApp.m_bCDMode = 1;
    OpenOptionsStore()->remove(QStringLiteral("FullDonotAskAgain"));
    struct Case
    {
        long long size;
        uint32_t offset;
        bool asked;
        bool refused;
    };
    // Size plus offset decides: 26214000 + 400 is exactly 26214400 and passes unasked, while +
    // 1000 is over it. 104857000 + 600 reaches 104857600 and is refused, while + 599 stays one
    // byte below and is only asked about.
    const Case cases[] = {{26214000, 400, false, false},
                          {26214000, 1000, true, false},
                          {104857000, 600, false, true},
                          {104857000, 599, true, false}};
    for (const Case& c : cases) {
        MadeEntry entry(QString(300, QLatin1Char('n')) + QStringLiteral(".jpg"), c.size);
        entry.entry.dwReserved60 = c.offset;
        bool asked = false;
        bool refused = false;
        if (c.asked || c.refused) {
            AnswerNextModal([&](QDialog* shown) {
                if (auto* question = qobject_cast<FullVersionDlg*>(shown)) {
                    asked = true;
                    question->ProceedButton->click();
                } else {
                    refused = true;
                    shown->findChild<QPushButton*>(QStringLiteral("OkButton"))->click();
                }
            });
        }
        // No case has the size -1, so this value survives only when the extractor was not called.
        long long given = -1;
        QString name;
        RequestFilePreview(&entry.entry, QString(), [&](const PreviewEntry&, long long size, const QString& n) {
            given = size;
            name = n;
            return QString();
        });
        EXPECT_EQ(asked, c.asked) << c.size << " " << c.offset;
        EXPECT_EQ(refused, c.refused) << c.size << " " << c.offset;
        EXPECT_EQ(given, c.refused ? -1 : c.size) << c.size << " " << c.offset;
        if (!c.refused)
            EXPECT_EQ(name.size(), 255);
        // Each case starts without a stored answer, which would keep the question from opening.
        OpenOptionsStore()->remove(QStringLiteral("FullDonotAskAgain"));
    }
    // pApp outlives the test, so disc mode is switched off for whatever runs next.
    pApp.m_bCDMode = 0;
}

} // namespace
