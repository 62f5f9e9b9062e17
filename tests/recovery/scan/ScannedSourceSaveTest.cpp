// A save reads the disk its scan read, or nothing: a FAT volume served from
// an image folder is scanned through the results window, the disks change,
// and Recover either saves the scanned volume's own bytes or refuses.

#include "platform/disk/DiskFacts.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/fat/CDosPartition.h"
#include "recovery/results/ScanResults.h"
#include "tests/recovery/saving/ViewClicks.h"
#include "tests/recovery/scan/ScanWindowSupport.h"
#include "tests/support/TestTree.h"

#include <QDirIterator>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

QString SweepPath(const QString& name)
{
    return QStringLiteral(SUITE_FIXTURE_DIR "/fat-sweep/") + name;
}

struct Change
{
    const char* name;
    bool anotherComes;   // another disk is attached; the scanned one stays
    bool replaced;       // another file takes the scanned image's place
    bool removed;        // the scanned image goes
    bool rescan;         // the disks are listed again before the save
    bool saves;          // the save goes on (else it is refused)
};

void PrintTo(const Change& c, std::ostream* out)
{
    *out << c.name;
}

class ScannedSourceSave : public ::testing::TestWithParam<Change>
{
protected:
    void SetUp() override
    {
        m_source = m_disks.path() + QStringLiteral("/m-source.img");
        ASSERT_TRUE(QFile::copy(SweepPath(QStringLiteral("fat16-s512-c1.img")), m_source));
        DiskFacts::SetImageFolder(m_disks.path());
        for (const DiskFact& fact : DiskFacts::Rescan()) {
            if (fact.whole && fact.node == m_source)
                m_number = fact.bsdName.mid(4).toInt();
        }
        ASSERT_GE(m_number, 0) << "the image folder does not list the source";
        PrepareDiskScanState();
        if (!pApp.m_pDosPartition)
            pApp.m_pDosPartition = new CDosPartition;
    }

    void TearDown() override
    {
        CloseScanWindow(m_window);
        DiskFacts::SetImageFolder(QString());
    }

    // Scans the volume of the source and marks everything found.
    void ScanAndMark()
    {
        const QList<tagDriveInfo> volumes = ListImageVolumes(m_source, m_number, 1);
        ASSERT_EQ(volumes.size(), 1);
        m_drive = volumes.first();
        m_drive.pNext = nullptr;
        ASSERT_TRUE(OpenScanWindow(m_window, &m_drive));
        ASSERT_TRUE(WaitFor([this] {
            return !m_window->m_threadFileSys.isRunning() && !pApp.m_bThreadBusy && CompletionDialog();
        }, 120000));
        CloseCompletionDialogs();
        ASSERT_GT(m_window->m_treeLeft->topLevelItemCount(), 0);
        QTreeWidgetItem* top = m_window->m_treeLeft->topLevelItem(0);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        ClickCheckBox(m_window->m_treeLeft, top);
        ClickCheckBox(m_window->m_treeLeft, top);
        ASSERT_GT(pApp.m_nMarkedFiles, 0u);
    }

    QTemporaryDir m_disks;
    QString m_source;
    int m_number = -1;
    tagDriveInfo m_drive;
    std::unique_ptr<ScanResults> m_window;
    WindowPerson m_person;
};

TEST_P(ScannedSourceSave, ReadsTheScannedDiskOrRefuses)
{
    const Change& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(ScanAndMark());
    const unsigned long long marked = pApp.m_nMarkedFiles;

    // The other disk is a FAT16 volume of the same files in larger clusters:
    // read in the scanned volume's place it gives other bytes.
    const QString other = SweepPath(QStringLiteral("fat16-s512-c4.img"));
    if (c.anotherComes)
        ASSERT_TRUE(QFile::copy(other, m_disks.path() + QStringLiteral("/a-other.img")));
    if (c.replaced || c.removed)
        ASSERT_TRUE(QFile::remove(m_source));
    if (c.replaced)
        ASSERT_TRUE(QFile::copy(other, m_source));
    if (c.rescan)
        DiskFacts::Rescan();

    QTemporaryDir destination;
    m_person.destination = destination.path();
    m_person.notices.clear();
    QTest::mouseClick(m_window->RecoverButton, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([this] { return !m_person.notices.isEmpty() && !m_window->m_threadSaving.isRunning(); },
                        120000));
    const QString notice = m_person.notices.join(QLatin1Char('\n'));
    QStringList saved;
    for (QDirIterator walk(destination.path(), QDir::Files, QDirIterator::Subdirectories); walk.hasNext();)
        saved << walk.next();
    if (c.saves) {
        EXPECT_TRUE(notice.contains(QStringLiteral("%1 file(s) saved.").arg(marked))) << notice.toStdString();
        const QStringList readmes = saved.filter(QStringLiteral("/#Root/README.TXT"));
        ASSERT_EQ(readmes.size(), 1) << saved.join(QLatin1String(", ")).toStdString();
        const QString readme = readmes.first();
        EXPECT_EQ(ReadFile(readme), ReadFile(SweepPath(QStringLiteral("fat16-s512-c1.ref/README.TXT"))))
            << "bytes of another disk were saved";
    } else {
        EXPECT_TRUE(notice.contains(QStringLiteral("The scanned disk has changed."))) << notice.toStdString();
        EXPECT_FALSE(notice.contains(QStringLiteral("file(s) saved"))) << notice.toStdString();
        EXPECT_TRUE(saved.isEmpty()) << saved.join(QLatin1String(", ")).toStdString();
    }
}

// Names: whether the disks were listed again between the scan and the save.
INSTANTIATE_TEST_SUITE_P(
    Changes, ScannedSourceSave,
    ::testing::Values(Change{"AnotherDiskCameAndTheDisksWereListedAgain", true, false, false, true, true},
                      Change{"TheScannedImageWasReplaced", false, true, false, false, false},
                      Change{"TheScannedImageWasReplacedAndTheDisksWereListedAgain", false, true, false, true, false},
                      Change{"TheScannedImageWentAndTheDisksWereListedAgain", false, false, true, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
