// Recover never writes onto the volume it recovers, however that volume is
// mounted: an NTFS or exFAT volume mounted through FUSE (ntfs-3g,
// exfat-fuse) over a loop device, an NTFS image mounted by ntfs-3g straight
// from its file, such a mount bound elsewhere, a FAT image the kernel mounts
// through a loop device. The volume is scanned through the results window,
// as the loop device or as the image file, everything found is marked and
// Recover is asked to save into a folder of that mount: it is refused, and
// the image's bytes stay as they were.

#include "platform/disk/DiskFacts.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/exfat/CexFAT.h"
#include "recovery/filesystems/fat/CDosPartition.h"
#include "recovery/filesystems/ntfs/NTFileSys.h"
#include "recovery/results/ScanResults.h"
#include "tests/recovery/saving/ViewClicks.h"
#include "tests/recovery/scan/ScanWindowSupport.h"

#include "tests/support/RunTool.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include <unistd.h>

namespace {

enum class Mounter { FuseOverLoop, FuseOverFile, KernelLoop };

struct MountKind
{
    const char* name;
    const char* fileSystem;   // "ntfs", "exfat", "fat"
    Mounter mounter;
    bool loopScanned;         // the source is a loop device over the image, else the image file
    bool bound;               // the destination is a bind mount of the volume's mount
    bool listed = true;       // the disks list the loop device (else it is known by its disk name alone)
};

void PrintTo(const MountKind& kind, std::ostream* out)
{
    *out << kind.name;
}

QByteArray Checksum(const QString& path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    return file.open(QIODevice::ReadOnly) && hash.addData(&file) ? hash.result().toHex() : QByteArray();
}

int FilesBelow(const QString& folder)
{
    int count = 0;
    for (QDirIterator walk(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); walk.hasNext(); walk.next())
        ++count;
    return count;
}

class SourceMountSave : public ::testing::TestWithParam<MountKind>
{
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "mounting needs root";
        if (GetParam().mounter != Mounter::KernelLoop && !QFileInfo::exists(QStringLiteral("/dev/fuse")))
            GTEST_SKIP() << "no FUSE here (/dev/fuse is missing)";
        ASSERT_TRUE(m_work.isValid());
        m_image = m_work.path() + QStringLiteral("/disks/source.img");
        m_mount = m_work.path() + QStringLiteral("/mount");
        ASSERT_TRUE(QDir().mkpath(QFileInfo(m_image).path()));
        ASSERT_TRUE(QDir().mkpath(m_mount));
        ASSERT_NO_FATAL_FAILURE(MakeImage());
        if (IsSkipped())
            return;
        PrepareDiskScanState();
        if (!pApp.m_pDosPartition)
            pApp.m_pDosPartition = new CDosPartition;
        if (!pApp.m_pNTFileSys)
            pApp.m_pNTFileSys = new NTFileSys;
        if (!pApp.m_pExFAT)
            pApp.m_pExFAT = new CexFAT;
    }

    void TearDown() override
    {
        CloseScanWindow(m_window);
        DiskFacts::SetImageFolder(QString());
        DiskFacts::SetSystemDisks(QStringList());
        for (auto it = m_mounted.crbegin(); it != m_mounted.crend(); ++it)
            RunTool(QStringLiteral("umount"), {*it});
        for (const QString& device : qAsConst(m_loops))
            RunTool(QStringLiteral("losetup"), {QStringLiteral("-d"), device});
    }

    QString AttachLoop(bool readOnly)
    {
        QStringList arguments{QStringLiteral("-f"), QStringLiteral("--show"), m_image};
        if (readOnly)
            arguments.prepend(QStringLiteral("-r"));
        QString device;
        if (!RunTool(QStringLiteral("losetup"), arguments, &device) || !device.startsWith(QLatin1String("/dev/")))
            return QString();
        m_loops << device;
        return device;
    }

    // Mounts the volume as the case says; false (and a reason) when this
    // machine cannot.
    bool MountVolume(QString* reason)
    {
        const MountKind& kind = GetParam();
        QString from = m_image;
        if (kind.mounter == Mounter::FuseOverLoop) {
            m_mountedLoop = AttachLoop(false);
            if (m_mountedLoop.isEmpty()) {
                *reason = QStringLiteral("no loop device can be attached here");
                return false;
            }
            from = m_mountedLoop;
        }
        QString program;
        // Without access times: a look into the mount writes nothing, and
        // the scanned image stays the one the scan read.
        QStringList arguments{QStringLiteral("-o"), QStringLiteral("noatime"), from, m_mount};
        if (kind.mounter == Mounter::KernelLoop) {
            program = QStringLiteral("mount");
            arguments = QStringList{QStringLiteral("-o"), QStringLiteral("loop"), QStringLiteral("-t"),
                                    QStringLiteral("vfat"), from, m_mount};
        } else {
            program = QLatin1String(kind.fileSystem) == QLatin1String("ntfs") ? QStringLiteral("ntfs-3g")
                                                                             : QStringLiteral("mount.exfat-fuse");
        }
        QString output;
        if (!RunTool(program, arguments, &output)) {
            *reason = program + QStringLiteral(" cannot mount here: ") + output;
            return false;
        }
        m_mounted << m_mount;
        return true;
    }

    void Unmount()
    {
        ASSERT_TRUE(RunTool(QStringLiteral("umount"), {m_mount}));
        m_mounted.removeAll(m_mount);
    }

    // A fresh volume, files written through the mount, some deleted again;
    // mounted anew so that everything is on the image.
    void MakeImage()
    {
        const QString fileSystem = QLatin1String(GetParam().fileSystem);
        ASSERT_TRUE(RunTool(QStringLiteral("truncate"), {QStringLiteral("-s"), QStringLiteral("24M"), m_image}));
        QString output;
        bool made = false;
        if (fileSystem == QLatin1String("ntfs"))
            made = RunTool(QStringLiteral("mkntfs"), {QStringLiteral("-F"), QStringLiteral("-q"), QStringLiteral("-Q"),
                                                  QStringLiteral("-L"), QStringLiteral("SOURCE"), m_image}, &output);
        else if (fileSystem == QLatin1String("exfat"))
            made = RunTool(QStringLiteral("mkfs.exfat"), {QStringLiteral("-L"), QStringLiteral("SOURCE"), m_image}, &output);
        else
            made = RunTool(QStringLiteral("mkfs.fat"), {QStringLiteral("-F"), QStringLiteral("16"), m_image}, &output);
        ASSERT_TRUE(made) << output.toStdString();
        QString reason;
        if (!MountVolume(&reason))
            GTEST_SKIP() << reason.toStdString();
        ASSERT_TRUE(QDir(m_mount).mkpath(QStringLiteral("Documents")));
        for (int i = 0; i < 8; ++i) {
            QFile file(m_mount + (i % 2 ? QStringLiteral("/Documents") : QString())
                       + QStringLiteral("/file%1.bin").arg(i));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(20000 + 7000 * i, char('a' + i)));
        }
        for (int i : {1, 4})
            ASSERT_TRUE(QFile::remove(m_mount + (i % 2 ? QStringLiteral("/Documents") : QString())
                                      + QStringLiteral("/file%1.bin").arg(i)));
        ASSERT_NO_FATAL_FAILURE(Unmount());
        for (const QString& device : qAsConst(m_loops))
            RunTool(QStringLiteral("losetup"), {QStringLiteral("-d"), device});
        m_loops.clear();
        ASSERT_TRUE(MountVolume(&reason)) << reason.toStdString();
        m_destination = m_mount;
        if (GetParam().bound) {
            m_destination = m_work.path() + QStringLiteral("/bound");
            ASSERT_TRUE(QDir().mkpath(m_destination));
            ASSERT_TRUE(RunTool(QStringLiteral("mount"), {QStringLiteral("--bind"), m_mount, m_destination}, &output))
                << output.toStdString();
            m_mounted << m_destination;
        }
    }

    // The volume as the drive list shows it: the image file served as a
    // disk, or the loop device holding it (the mounted one, or one of its
    // own over the image).
    void ScanAndMark()
    {
        QList<tagDriveInfo> volumes;
        if (GetParam().loopScanned) {
            const QString device = m_mountedLoop.isEmpty() ? AttachLoop(true) : m_mountedLoop;
            ASSERT_FALSE(device.isEmpty()) << "no loop device can be attached here";
            if (GetParam().listed) {
                volumes = LoopDeviceVolumes(device);
                ASSERT_FALSE(volumes.isEmpty()) << "the disks do not list " << device.toStdString();
            } else {
                // The disks list nothing; the scan reads the device by its disk name.
                DiskFacts::SetImageFolder(m_work.path());
                DiskFacts::Rescan();
                volumes = ListImageVolumes(device, 950, 1, QFileInfo(m_image).size());
            }
        } else {
            DiskFacts::SetImageFolder(QFileInfo(m_image).path());
            int number = -1;
            for (const DiskFact& fact : DiskFacts::Rescan())
                if (fact.whole && fact.node == m_image)
                    number = fact.bsdName.mid(4).toInt();
            ASSERT_GE(number, 0) << "the image folder does not list the source";
            volumes = ListImageVolumes(m_image, number, 1);
        }
        ASSERT_EQ(volumes.size(), 1);
        m_drive = volumes.first();
        m_drive.pNext = nullptr;
        ASSERT_TRUE(OpenScanWindow(m_window, &m_drive));
        ASSERT_TRUE(WaitFor([this] {
            return !m_window->m_threadFileSys.isRunning() && !m_window->m_threadNTFS.isRunning()
                   && !m_window->m_threadExFat.isRunning() && !pApp.m_bThreadBusy
                   && (CompletionDialog() || !m_person.outcome.isEmpty());
        }, 120000));
        ASSERT_TRUE(m_person.outcome.isEmpty()) << m_person.outcome.toStdString();
        CloseCompletionDialogs();
        ASSERT_GT(m_window->m_treeLeft->topLevelItemCount(), 0);
        QTreeWidgetItem* top = m_window->m_treeLeft->topLevelItem(0);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        if (top->checkState(0) != Qt::Checked)
            ClickCheckBox(m_window->m_treeLeft, top);
        ASSERT_GE(pApp.m_nMarkedFiles, 6u);
    }

    QTemporaryDir m_work{QDir::currentPath() + QStringLiteral("/source-mount-XXXXXX")};
    QString m_image;
    QString m_mount;
    QString m_destination;
    QString m_mountedLoop;
    QStringList m_loops;
    QStringList m_mounted;
    tagDriveInfo m_drive;
    std::unique_ptr<ScanResults> m_window;
    WindowPerson m_person;
};

TEST_P(SourceMountSave, RecoverIntoTheMountedSourceIsRefusedAndTheImageStaysAsItWas)
{
    const int there = FilesBelow(m_destination);
    ASSERT_NO_FATAL_FAILURE(ScanAndMark());
    const QByteArray before = Checksum(m_image);
    ASSERT_FALSE(before.isEmpty());

    m_person.destination = m_destination;
    m_person.notices.clear();
    QTest::mouseClick(m_window->RecoverButton, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([this] { return !m_person.notices.isEmpty() && !m_window->m_threadSaving.isRunning(); },
                        120000));
    const QString notice = m_person.notices.join(QLatin1Char('\n'));
    EXPECT_TRUE(notice.contains(QStringLiteral("Source and destination volume are same."))) << notice.toStdString();
    EXPECT_TRUE(notice.contains(QStringLiteral("This will lead to data loss. Please select another location as "
                                               "destination.")))
        << notice.toStdString();
    EXPECT_FALSE(notice.contains(QStringLiteral("file(s) saved"))) << notice.toStdString();
    EXPECT_EQ(FilesBelow(m_destination) - there, 0) << "files were written onto the source";
    EXPECT_EQ(Checksum(m_image), before) << "the source image was written";
}

// Names: how the volume is mounted, then what the scan read.
INSTANTIATE_TEST_SUITE_P(
    Mounts, SourceMountSave,
    ::testing::Values(
        MountKind{"NtfsByNtfs3gOverALoopDevice_TheLoopDeviceScanned", "ntfs", Mounter::FuseOverLoop, true, false},
        MountKind{"ExFatByExfatFuseOverALoopDevice_TheLoopDeviceScanned", "exfat", Mounter::FuseOverLoop, true,
                  false},
        MountKind{"NtfsByNtfs3gOverALoopDevice_TheLoopDeviceScannedByItsDiskName", "ntfs", Mounter::FuseOverLoop,
                  true, false, false},
        MountKind{"NtfsByNtfs3gOverALoopDevice_TheImageScanned", "ntfs", Mounter::FuseOverLoop, false, false},
        MountKind{"NtfsByNtfs3gOverTheImageFile_TheImageScanned", "ntfs", Mounter::FuseOverFile, false, false},
        MountKind{"NtfsByNtfs3gOverTheImageFile_ALoopDeviceOfItScanned", "ntfs", Mounter::FuseOverFile, true,
                  false},
        MountKind{"NtfsByNtfs3gOverTheImageFileBoundElsewhere_TheImageScanned", "ntfs", Mounter::FuseOverFile,
                  false, true},
        MountKind{"FatByTheKernelOverALoopDevice_TheImageScanned", "fat", Mounter::KernelLoop, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
