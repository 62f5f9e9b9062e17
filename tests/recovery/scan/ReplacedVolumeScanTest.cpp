// A disk whose volume is replaced between the quick scan and the deep scan
// (another volume's image written onto it, through the same device path):
// Deep Scan from the results window lists and recovers the volume the disk
// holds now, never the records the quick scan read of the former one.

#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/ntfs/NTFileSys.h"
#include "recovery/results/ScanResults.h"
#include "tests/recovery/scan/ScanWindowSupport.h"
#include "tests/support/RunTool.h"
#include "tests/support/FoundItems.h"
#include "tests/support/SleuthKit.h"
#include "tests/support/TestLoopDisks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include <unistd.h>

namespace {

class ReplacedVolume : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "loop devices and mounts need root";
        if (!QFileInfo::exists(QStringLiteral("/dev/fuse")))
            GTEST_SKIP() << "no FUSE here (/dev/fuse is missing)";
        ASSERT_TRUE(m_work.isValid());
        PrepareDiskScanState();
        if (!pApp.m_pNTFileSys)
            pApp.m_pNTFileSys = new NTFileSys;
    }

    void TearDown() override
    {
        CloseScanWindow(m_window);
        if (m_mounted)
            RunTool(QStringLiteral("umount"), {m_mount});
    }

    // A fresh NTFS volume of one size, with files of `prefix` written
    // through ntfs-3g: resident and non-resident, at the root and in a folder.
    void MakeVolume(const QString& image, const QString& prefix, bool* made)
    {
        *made = false;
        ASSERT_TRUE(RunTool(QStringLiteral("truncate"), {QStringLiteral("-s"), QStringLiteral("12M"), image}));
        QString output;
        ASSERT_TRUE(RunTool(QStringLiteral("mkntfs"), {QStringLiteral("-F"), QStringLiteral("-q"), QStringLiteral("-Q"),
                                                       QStringLiteral("-L"), prefix.toUpper(), image},
                            &output))
            << output.toStdString();
        ASSERT_TRUE(QDir().mkpath(m_mount));
        if (!RunTool(QStringLiteral("ntfs-3g"), {QStringLiteral("-o"), QStringLiteral("noatime"), image, m_mount},
                     &output)) {
            m_skipReason = QStringLiteral("ntfs-3g cannot mount here: ") + output;
            return;
        }
        m_mounted = true;
        ASSERT_TRUE(QDir(m_mount).mkpath(QStringLiteral("Documents")));
        for (int i = 0; i < 6; ++i) {
            QFile file(m_mount + (i % 2 ? QStringLiteral("/Documents/") : QStringLiteral("/"))
                       + QStringLiteral("%1-%2.txt").arg(prefix).arg(i));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            const QByteArray line = QStringLiteral("%1 volume, file %2\n").arg(prefix).arg(i).toLatin1();
            file.write(line.repeated(i < 2 ? 4 : 900 * i));
        }
        ASSERT_TRUE(RunTool(QStringLiteral("umount"), {m_mount}));
        m_mounted = false;
        *made = true;
    }

    // The one volume the drive page lists for the loop device.
    void ListDevice(const QString& device)
    {
        const QList<tagDriveInfo> volumes = LoopDeviceVolumes(device);
        ASSERT_EQ(volumes.size(), 1) << "the disks list " << device.toStdString() << " with one volume";
        m_drive = volumes.first();
        m_drive.pNext = nullptr;
    }

    bool WaitForEnd()
    {
        return WaitFor([this] {
            return !m_window->m_threadNTFS.isRunning() && !pApp.m_bThreadBusy && m_window->m_btnStop->isHidden()
                   && (CompletionDialog() || !m_person.outcome.isEmpty());
        }, 120000);
    }

    // The names of the files the window's tree holds.
    static QStringList FoundNames()
    {
        QStringList names;
        for (const FoundItem& item : FoundItems(Ntfs::kRootId))
            if (!item.folder)
                names << item.path.section(QLatin1Char('/'), -1);
        return names;
    }

    QTemporaryDir m_work{QDir::currentPath() + QStringLiteral("/replaced-volume-XXXXXX")};
    QString m_mount = m_work.path() + QStringLiteral("/mount");
    bool m_mounted = false;
    QString m_skipReason;
    NoMachineDisks m_noMachineDisks;
    TestLoopDisks m_loops;
    tagDriveInfo m_drive;
    std::unique_ptr<ScanResults> m_window;
    WindowPerson m_person;
};

// Quick scan of the first volume through the loop device, the second
// volume's image written onto the device, Deep Scan in the results window,
// Recover: the second volume's files with the bytes icat reads of them, none
// of the first's.
TEST_F(ReplacedVolume, DeepScanRecoversTheVolumeTheDiskHoldsNow)
{
    const QString disk = m_work.path() + QStringLiteral("/disk.img");
    const QString second = m_work.path() + QStringLiteral("/second.img");
    bool made = false;
    ASSERT_NO_FATAL_FAILURE(MakeVolume(disk, QStringLiteral("first"), &made));
    if (!made)
        GTEST_SKIP() << m_skipReason.toStdString();
    ASSERT_NO_FATAL_FAILURE(MakeVolume(second, QStringLiteral("second"), &made));
    ASSERT_TRUE(made);

    const QString device = m_loops.Attach(disk, 0, true);
    if (device.isEmpty())
        GTEST_SKIP() << "this machine lets no loop device be made";
    ASSERT_NO_FATAL_FAILURE(ListDevice(device));
    ASSERT_TRUE(OpenScanWindow(m_window, &m_drive));
    ASSERT_TRUE(WaitForEnd());
    ASSERT_TRUE(m_person.outcome.isEmpty()) << m_person.outcome.toStdString();
    EXPECT_EQ(pApp.m_bQuickScan, 1) << "the quick scan stayed a quick scan";
    EXPECT_EQ(FoundNames().filter(QStringLiteral("first-")).size(), 6);
    // Unchanged, the volume is the one the quick scan read: a deep scan now
    // would take its records over.
    EXPECT_TRUE(pApp.m_pNTFileSys->PoolIsOfThisVolume());
    CloseCompletionDialogs();

    QString output;
    ASSERT_TRUE(RunTool(QStringLiteral("dd"), {QStringLiteral("if=") + second, QStringLiteral("of=") + device,
                                               QStringLiteral("bs=1M"), QStringLiteral("conv=fsync")},
                        &output))
        << output.toStdString();
    m_window->DeepScanButton->click();
    EXPECT_EQ(pApp.m_bDeepScan, 1);
    ASSERT_TRUE(WaitForEnd());
    ASSERT_TRUE(m_person.outcome.isEmpty()) << m_person.outcome.toStdString();
    const QStringList found = FoundNames();
    std::printf("[ figure ] files of the former volume listed after Deep Scan: %d of %d\n",
                static_cast<int>(found.filter(QStringLiteral("first-")).size()), static_cast<int>(found.size()));
    EXPECT_TRUE(found.filter(QStringLiteral("first-")).isEmpty()) << found.join(QLatin1Char(' ')).toStdString();
    CloseCompletionDialogs();

    QTemporaryDir destination(m_work.path() + QStringLiteral("/saved-XXXXXX"));
    int savedCount = 0;
    const QMap<QString, QString> saved = RecoverEverything(*m_window, m_person, destination.path(), &savedCount);
    QMap<QString, QString> byName;
    for (auto it = saved.constBegin(); it != saved.constEnd(); ++it)
        byName.insert(QFileInfo(it.key()).fileName(), it.value());
    int compared = 0;
    for (const ListedItem& item : ListWithFls(second)) {
        if (item.folder || item.deleted)
            continue;
        const QString name = item.path.section(QLatin1Char('/'), -1);
        ++compared;
        ASSERT_TRUE(byName.contains(name)) << name.toStdString();
        QFile file(byName.value(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), ReadWithIcat(second, item.inode)) << name.toStdString();
    }
    EXPECT_EQ(compared, 6);
    EXPECT_EQ(savedCount, compared) << m_person.notices.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(byName.size(), compared) << QStringList(byName.keys()).join(QLatin1Char(' ')).toStdString();
}

}  // namespace
