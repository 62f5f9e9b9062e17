// Mac volumes served as a disk, as a person meets them: the drive list finds
// the volume on the disk (the whole device or a partition of its map), the
// results window scans it, the volume is marked with a click, Recover saves
// it, and every file an outside reader copies out of it is saved with the
// same bytes. The sweep covers APFS containers (a Mac's and mkapfs's), HFS+
// volumes and classic HFS at the block sizes hformat gives, on the whole
// device and in a partition map, on 512- and 4096-byte-sector disks.
#include "platform/disk/DeviceNames.h"
#include "recovery/DiskManager/GetVol.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/apfs/QAPFS.h"
#include "recovery/filesystems/hfs/MacFileSys.h"
#include "recovery/results/ResultColumns.h"
#include "recovery/results/ScanResults.h"
#include "recovery/widgets/MsgInfoDlg.h"
#include "tests/recovery/saving/SavingHarness.h"
#include "tests/recovery/saving/ViewClicks.h"
#include "tests/recovery/scan/ScanWindowSupport.h"
#include "tests/support/AppleDouble.h"
#include "tests/support/FoundItems.h"
#include "tests/support/SleuthKit.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMap>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <cstdlib>
#include <sys/xattr.h>
#include <unistd.h>
#include <memory>
#include <ostream>
#include <vector>

namespace {

struct MacVolume
{
    const char* label;        // the case's name
    const char* image;        // the disk, under the fixture folder
    unsigned int multiplier;  // the disk's sector size in 512-byte units
    const char* fileSystem;   // as the drive list names it
    const char* reference;    // what the outside reader copied out, under the fixture folder
    const char* name;         // the volume's name on the drive list (null: the map's)
    const char* listing = nullptr;   // hls -laR of the volume, under the fixture folder
};

void PrintTo(const MacVolume& volume, std::ostream* out)
{
    *out << volume.label;
}

QString Fixture(const char* name)
{
    return QStringLiteral(SUITE_FIXTURE_DIR "/") + QString::fromUtf8(name);
}

QByteArray LinkTarget(const QString& path)
{
    QByteArray target(4096, '\0');
    const ssize_t length = ::readlink(QFile::encodeName(path).constData(), target.data(), static_cast<size_t>(target.size()));
    return length < 0 ? QByteArray() : target.left(static_cast<int>(length));
}

// An extended attribute of a saved file, as the destination keeps it (a
// "user." attribute of the Linux file).
QByteArray SavedAttribute(const QString& path, const char* name)
{
    const QByteArray key = QByteArray("user.") + name;
    QByteArray value(65536, '\0');
    const ssize_t length = ::getxattr(QFile::encodeName(path).constData(), key.constData(), value.data(),
                                      static_cast<size_t>(value.size()));
    return length < 0 ? QByteArray() : value.left(static_cast<int>(length));
}

// The file of the Mac volumes whose content is its resource fork: saved as
// an empty data fork, with the fork icat reads from `image` (inode
// `inode`) in the AppleDouble file beside it.
void ExpectResourceForkSaved(const QMap<QString, QString>& saved, const QString& image, const QString& inode)
{
    const QString forked = QStringLiteral("a_directory/a_resourcefork");
    ASSERT_TRUE(saved.contains(forked));
    EXPECT_EQ(QFileInfo(saved.value(forked)).size(), 0);
    const QString sidecar = QStringLiteral("a_directory/._a_resourcefork");
    ASSERT_TRUE(saved.contains(sidecar));
    QFile file(saved.value(sidecar));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray finderInfo;
    QByteArray resource;
    ASSERT_TRUE(ReadAppleDouble(file.readAll(), &finderInfo, &resource));
    const QByteArray theirs = ReadWithIcat(image, inode + QStringLiteral("-4353-1"));
    ASSERT_FALSE(theirs.isEmpty());
    EXPECT_TRUE(resource == theirs);
    // Dated as the file it goes with, which keeps the volume's date.
    const QDateTime dated = QFileInfo(saved.value(forked)).lastModified();
    EXPECT_LT(dated, QDateTime::currentDateTime().addDays(-1));
    EXPECT_EQ(QFileInfo(saved.value(sidecar)).lastModified(), dated)
        << QFileInfo(saved.value(sidecar)).lastModified().toString(Qt::ISODate).toStdString() << " beside "
        << dated.toString(Qt::ISODate).toStdString();
}

// The files the outside reader copied out, by path below the volume root:
// regular files with their bytes, links with their target. Empty files and
// the volume's own metadata files ("$CatalogFile", ...) are left out.
struct ReferenceFile
{
    QByteArray bytes;
    bool link = false;
};

QMap<QString, ReferenceFile> ReferenceFiles(const QString& folder)
{
    QMap<QString, ReferenceFile> files;
    QDirIterator walk(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = walk.next();
        const QString relative = path.mid(folder.size() + 1);
        const QFileInfo info(path);
        if (relative.startsWith(QLatin1Char('$')))
            continue;
        if (info.isSymLink()) {
            files.insert(relative, {LinkTarget(path), true});
            continue;
        }
        // An empty file too: it is saved as an empty file.
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            files.insert(relative, {file.readAll(), false});
    }
    return files;
}

// The files of an hls -laR listing, by path below the volume root, with
// their data fork sizes.
QMap<QString, long long> HlsFiles(const QString& listing)
{
    // "f  ????/UNIX         0      5000 Dec 15 15:47 Letter"
    static const QRegularExpression file(
        QStringLiteral("^f\\s+\\S+\\s+(\\d+)\\s+(\\d+)\\s+\\w+\\s+\\d+\\s+\\S+\\s(.*)$"));
    QMap<QString, long long> files;
    QFile text(listing);
    if (!text.open(QIODevice::ReadOnly))
        return files;
    QString folder;
    for (const QString& line : QString::fromLatin1(text.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char(':'))) {
            // ":Folder:Inner:" heads the listing of that folder.
            folder = line.mid(1);
            folder.replace(QLatin1Char(':'), QLatin1Char('/'));
            continue;
        }
        const QRegularExpressionMatch match = file.match(line);
        if (match.hasMatch())
            files.insert(folder + match.captured(3), match.captured(2).toLongLong());
    }
    return files;
}

class MacVolumeScanWindow : public ::testing::TestWithParam<MacVolume>
{
protected:
    void SetUp() override
    {
        const MacVolume& v = GetParam();
        m_image = Fixture(v.image);
        ASSERT_TRUE(QFile::exists(m_image)) << m_image.toStdString();
        m_imageSize = QFileInfo(m_image).size();
        m_imageModified = QFileInfo(m_image).lastModified();
        PrepareDiskScanState();
        if (!pApp.m_pAPFSEngine)
            pApp.m_pAPFSEngine = new QAPFS;
        if (!pApp.m_pMacFileSys)
            pApp.m_pMacFileSys = new MacFileSys;
    }

    void TearDown() override
    {
        CloseScanWindow(m_window);
        DeviceNames::Unregister(QStringLiteral("disk905"));
        const QFileInfo after(m_image);
        EXPECT_EQ(after.size(), m_imageSize) << "the disk was written";
        EXPECT_EQ(after.lastModified(), m_imageModified) << "the disk was written";
    }

    // The drive list's volumes of the image served as disk "disk905".
    QList<tagDriveInfo> ListVolumes() { return ListImageVolumes(m_image, 905, GetParam().multiplier); }

    bool WaitForEnd()
    {
        return WaitFor([this] {
            return !m_window->m_threadAPFS.isRunning() && !m_window->m_threadMacFileSys.isRunning()
                   && !pApp.m_bThreadBusy && m_window->m_btnStop->isHidden()
                   && (CompletionDialog() || !m_person.outcome.isEmpty());
        }, 180000);
    }

    // Lists, scans (the quick or the deep scan), marks the volume with clicks
    // and recovers it into m_destination; the saved files by path below "#Root".
    void ScanAndRecoverAll(bool deep = false)
    {
        const MacVolume& v = GetParam();
        const QList<tagDriveInfo> volumes = ListVolumes();
        ASSERT_EQ(volumes.size(), 1) << "the drive list shows the one volume";
        m_drive = volumes.first();
        m_drive.pNext = nullptr;
        EXPECT_STREQ(m_drive.szFileSystemName, v.fileSystem);
        m_listedName = QString::fromUtf16(m_drive.wszVolumeName, static_cast<int>(m_drive.dwNameLength / 2));
        if (v.name) {
            EXPECT_EQ(m_listedName, QString::fromUtf8(v.name));
        }

        ASSERT_TRUE(OpenScanWindow(m_window, &m_drive, deep));
        ASSERT_TRUE(WaitForEnd());
        ASSERT_TRUE(CompletionDialog()) << m_person.outcome.toStdString();
        EXPECT_TRUE(CompletionDialog()->DataFoundLabel->text().contains(QStringLiteral(" files found in ")))
            << CompletionDialog()->DataFoundLabel->text().toStdString();
        // Nothing of these whole volumes is named as unreadable.
        EXPECT_FALSE(CompletionDialog()->DataFoundLabel->text().contains(QStringLiteral("could not be read")))
            << CompletionDialog()->DataFoundLabel->text().toStdString();
        Shoot(QStringLiteral("%1-scanned").arg(QLatin1String(v.label)));
        CloseCompletionDialogs();

        // Everything starts marked: a click on the volume unmarks it, a
        // second marks it all again.
        ASSERT_GT(m_window->m_treeLeft->topLevelItemCount(), 0);
        QTreeWidgetItem* volume = m_window->m_treeLeft->topLevelItem(0);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        ClickCheckBox(m_window->m_treeLeft, volume);
        ASSERT_EQ(pApp.m_nMarkedFiles, 0u);
        ClickCheckBox(m_window->m_treeLeft, volume);
        m_marked = pApp.m_nMarkedFiles;
        ASSERT_GT(m_marked, 0u);

        m_person.destination = m_destination.path();
        m_person.notices.clear();
        QTest::mouseClick(m_window->RecoverButton, Qt::LeftButton);
        ASSERT_TRUE(WaitFor([this] { return !m_person.notices.isEmpty() && !m_window->m_threadSaving.isRunning(); },
                            120000))
            << "the save did not end";
        m_saveNotice = m_person.notices.last();

        QDirIterator walk(m_destination.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        const QString root = QStringLiteral("/#Root/");
        while (walk.hasNext()) {
            const QString path = walk.next();
            const int at = path.indexOf(root);
            if (at >= 0)
                m_saved.insert(path.mid(at + root.size()), path);
        }
    }

    QString m_image;
    long long m_imageSize = 0;
    QDateTime m_imageModified;
    NoMachineDisks m_noMachineDisks;
    tagDriveInfo m_drive;
    QString m_listedName;
    std::unique_ptr<ScanResults> m_window;
    WindowPerson m_person;
    QTemporaryDir m_destination;
    unsigned long long m_marked = 0;
    QString m_saveNotice;
    QMap<QString, QString> m_saved;   // path below "#Root" -> where it was saved
};

// Every file the outside reader copies out is saved with its bytes; links
// the reader keeps as links are saved as links to the same path.
void ExpectSavedAsTheReference(const MacVolume& v, const QMap<QString, QString>& savedFiles)
{
    const QMap<QString, ReferenceFile> reference = ReferenceFiles(Fixture(v.reference));
    ASSERT_FALSE(reference.isEmpty());
    for (auto it = reference.constBegin(); it != reference.constEnd(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        ASSERT_TRUE(savedFiles.contains(it.key())) << "not saved";
        const QString saved = savedFiles.value(it.key());
        // A link is saved as a link; tsk_recover copies one out as a file
        // holding the path it leads to.
        if (QFileInfo(saved).isSymLink() || it->link) {
            EXPECT_TRUE(QFileInfo(saved).isSymLink());
            EXPECT_EQ(LinkTarget(saved), it->bytes);
            continue;
        }
        QFile file(saved);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll() == it->bytes) << "bytes differ";
    }
    // Classic HFS: every file hls lists is saved with its data fork's size.
    if (v.listing) {
        const QMap<QString, long long> listed = HlsFiles(Fixture(v.listing));
        ASSERT_FALSE(listed.isEmpty());
        for (auto it = listed.constBegin(); it != listed.constEnd(); ++it) {
            ASSERT_TRUE(savedFiles.contains(it.key())) << it.key().toStdString();
            EXPECT_EQ(QFileInfo(savedFiles.value(it.key())).size(), it.value()) << it.key().toStdString();
        }
    }
}

TEST_P(MacVolumeScanWindow, DriveListShowsTheVolumeAndRecoverSavesWhatTheOutsideReaderReads)
{
    ASSERT_NO_FATAL_FAILURE(ScanAndRecoverAll());
    EXPECT_TRUE(m_saveNotice.contains(QStringLiteral("%1 file(s) saved.").arg(m_marked))) << m_saveNotice.toStdString();
    ExpectSavedAsTheReference(GetParam(), m_saved);
}

// Containers of 8 to 64 KiB blocks, which neither mkapfs nor macOS writes:
// the test writer's tree, which apfsck finds clean (fsapfsinfo and the sleuth
// kit open only 4 KiB blocks), is saved with the bytes written.
using ApfsBlockSizeScanWindow = MacVolumeScanWindow;

TEST_P(ApfsBlockSizeScanWindow, ApfsckFindsTheContainerCleanAndRecoverSavesEveryFile)
{
    QProcess apfsck;
    apfsck.start(QStringLiteral("apfsck"), {m_image});
    ASSERT_TRUE(apfsck.waitForFinished(120000));
    ASSERT_EQ(apfsck.exitCode(), 0) << apfsck.readAllStandardOutput().constData()
                                    << apfsck.readAllStandardError().constData();
    ASSERT_NO_FATAL_FAILURE(ScanAndRecoverAll());
    EXPECT_TRUE(m_saveNotice.contains(QStringLiteral("%1 file(s) saved.").arg(m_marked))) << m_saveNotice.toStdString();
    ExpectSavedAsTheReference(GetParam(), m_saved);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ApfsBlockSizeScanWindow,
    ::testing::Values(MacVolume{"Apfs8K", "apfs-sizes/bs8192.img", 1, "APFS", "apfs-sizes/bs8192.ref", "Sizes"},
                      MacVolume{"Apfs8K4K", "apfs-sizes/bs8192.img", 8, "APFS", "apfs-sizes/bs8192.ref", "Sizes"},
                      MacVolume{"Apfs16K", "apfs-sizes/bs16384.img", 1, "APFS", "apfs-sizes/bs16384.ref", "Sizes"},
                      MacVolume{"Apfs16K4K", "apfs-sizes/bs16384.img", 8, "APFS", "apfs-sizes/bs16384.ref", "Sizes"},
                      MacVolume{"Apfs32K", "apfs-sizes/bs32768.img", 1, "APFS", "apfs-sizes/bs32768.ref", "Sizes"},
                      MacVolume{"Apfs32K4K", "apfs-sizes/bs32768.img", 8, "APFS", "apfs-sizes/bs32768.ref", "Sizes"},
                      MacVolume{"Apfs64K", "apfs-sizes/bs65536.img", 1, "APFS", "apfs-sizes/bs65536.ref", "Sizes"},
                      MacVolume{"Apfs64K4K", "apfs-sizes/bs65536.img", 8, "APFS", "apfs-sizes/bs65536.ref", "Sizes"}),
    [](const auto& info) { return std::string(info.param.label); });

// The HFS+ volume a Mac made shows what the Mac shows: its own name, the
// private folders as fls names them, the file whose content is its resource
// fork (saved as an empty data fork and the AppleDouble file beside it), and
// the symbolic link saved as a link.
using MacHfsPlusDetails = MacVolumeScanWindow;

TEST_P(MacHfsPlusDetails, NamesFoldersResourceForkAndLinkAsTheMacShowsThem)
{
    const MacVolume& v = GetParam();
    ASSERT_NO_FATAL_FAILURE(ScanAndRecoverAll());
    const QList<ListedItem> listed = ListWithFls(m_image, 0);
    QStringList privateFolders;
    QString resourceInode;
    QString linkInode;
    for (const ListedItem& item : listed) {
        if (item.folder && item.path.contains(QLatin1String("HFS+ Private")))
            privateFolders << item.path;
        if (item.path == QLatin1String("a_directory/a_resourcefork"))
            resourceInode = item.inode;
        if (item.path == QLatin1String("a_link"))
            linkInode = item.inode;
    }
    ASSERT_EQ(privateFolders.size(), 2);
    ASSERT_FALSE(resourceInode.isEmpty());
    ASSERT_FALSE(linkInode.isEmpty());

    QStringList folders;
    QStringList files;
    for (const FoundItem& item : FoundItems(2))
        (item.folder ? folders : files) << item.path;
    EXPECT_TRUE(files.contains(QStringLiteral("a_directory/a_resourcefork"))) << files.join(QLatin1String(", ")).toStdString();
    for (const QString& folder : privateFolders)
        EXPECT_TRUE(folders.contains(folder)) << folder.toStdString() << " among " << folders.join(QLatin1String(", ")).toStdString();
    if (v.name) {
        ASSERT_GT(m_window->m_treeLeft->topLevelItemCount(), 0);
        EXPECT_EQ(m_window->m_treeLeft->topLevelItem(0)->text(LeftColumn::Name), QString::fromUtf8(v.name));
    }

    // The resource fork: an empty data fork and the fork icat reads.
    ASSERT_NO_FATAL_FAILURE(ExpectResourceForkSaved(m_saved, m_image, resourceInode));

    // The link: a link to the path its data fork holds.
    ASSERT_TRUE(m_saved.contains(QStringLiteral("a_link")));
    EXPECT_TRUE(QFileInfo(m_saved.value(QStringLiteral("a_link"))).isSymLink());
    EXPECT_EQ(LinkTarget(m_saved.value(QStringLiteral("a_link"))), ReadWithIcat(m_image, linkInode));

    // The extended attribute of a_file, as the sleuth kit reads it.
    QString attributeInode;
    for (const ListedItem& item : listed)
        if (item.path == QLatin1String("a_directory/a_file"))
            attributeInode = item.inode;
    ASSERT_FALSE(attributeInode.isEmpty());
    ASSERT_TRUE(m_saved.contains(QStringLiteral("a_directory/a_file")));
    const QByteArray attribute = ReadWithIcat(m_image, attributeInode + QStringLiteral("-4354-2"));
    ASSERT_EQ(attribute.size(), 21);
    EXPECT_EQ(SavedAttribute(m_saved.value(QStringLiteral("a_directory/a_file")), "myxattr"), attribute);

    // Leaving the results gives back what the engine kept of the scan.
    ASSERT_GT(pApp.m_pMacFileSys->m_catalogFile.Count(), 0u);
    m_window->CleanList();
    EXPECT_EQ(pApp.m_pMacFileSys->m_catalogFile.Count(), 0u);
}

// The Mac's APFS container holds the same files as its HFS+ volume: the
// file whose content is its resource fork is listed and saved as an empty
// data fork with the AppleDouble file beside it, and the extended attribute
// of a_file is kept as the HFS+ volume keeps it.
using MacApfsDetails = MacVolumeScanWindow;

TEST_P(MacApfsDetails, ResourceForkAndAttributesSavedAsTheHfsPlusTwinHoldsThem)
{
    ASSERT_NO_FATAL_FAILURE(ScanAndRecoverAll());
    QStringList files;
    for (const FoundItem& item : FoundItems(2))
        if (!item.folder)
            files << item.path;
    EXPECT_TRUE(files.contains(QStringLiteral("a_directory/a_resourcefork"))) << files.join(QLatin1String(", ")).toStdString();

    const QString twin = Fixture("macvol/hfsplus-mac.img");
    QString resourceInode;
    QString attributeInode;
    for (const ListedItem& item : ListWithFls(twin, 0)) {
        if (item.path == QLatin1String("a_directory/a_resourcefork"))
            resourceInode = item.inode;
        if (item.path == QLatin1String("a_directory/a_file"))
            attributeInode = item.inode;
    }
    ASSERT_FALSE(resourceInode.isEmpty());
    ASSERT_FALSE(attributeInode.isEmpty());

    ASSERT_NO_FATAL_FAILURE(ExpectResourceForkSaved(m_saved, twin, resourceInode));

    const QString attributed = QStringLiteral("a_directory/a_file");
    ASSERT_TRUE(m_saved.contains(attributed));
    EXPECT_EQ(SavedAttribute(m_saved.value(attributed), "myxattr"),
              ReadWithIcat(twin, attributeInode + QStringLiteral("-4354-2")));
}

// The deep scan of the container a Mac made, started from the window,
// finds its files in the leaves it reads: every file the outside reader
// copies out is saved with its bytes.
using MacApfsDeepScan = MacVolumeScanWindow;

TEST_P(MacApfsDeepScan, RecoverSavesWhatTheOutsideReaderReads)
{
    ASSERT_NO_FATAL_FAILURE(ScanAndRecoverAll(true));
    EXPECT_EQ(pApp.m_bDeepScan, 1);
    ExpectSavedAsTheReference(GetParam(), m_saved);
}

// The quick and the deep scan of an APFS container and an HFS+ volume show
// the headings of their phases as the other scans do: "searching critical
// information" while the volume's structures are read, then "looking for
// your recoverable files". The APFS tree is shown once its folders are in,
// and a reset of the preview brings the no-preview picture back.
using MacScanHeadings = MacVolumeScanWindow;

TEST_P(MacScanHeadings, PhasesShowTheirHeadingsThroughTheWindow)
{
    const QList<tagDriveInfo> volumes = ListVolumes();
    ASSERT_EQ(volumes.size(), 1);
    const bool apfs = QLatin1String(GetParam().fileSystem) == QLatin1String("APFS");
    for (const bool deep : {false, true}) {
        SCOPED_TRACE(deep ? "deep scan" : "quick scan");
        m_drive = volumes.first();
        m_drive.pNext = nullptr;
        QStringList headings;
        int treesShown = 0;
        const auto seen = [&headings](ScanResults& window, const char* when) {
            const QString text = window.m_lblHeading->text();
            headings << QLatin1String(when)
                            + (text.contains(QLatin1String("Software is searching critical information.")) ? " critical"
                               : text.contains(QLatin1String("Software is looking for your recoverable files."))
                                   ? " recoverable"
                                   : " other");
        };
        // Connected after the window's own connections: these run once the
        // window has taken each signal.
        ASSERT_TRUE(OpenScanWindow(m_window, &m_drive, deep, [&](ScanResults& window) {
            QObject::connect(&window.m_threadAPFS, &APFSThread::PhaseMsgStart, &window,
                             [&window, seen](unsigned int) { seen(window, "start"); });
            QObject::connect(&window.m_threadAPFS, &APFSThread::PhaseMsgEnd, &window,
                             [&window, seen] { seen(window, "end"); });
            QObject::connect(&window.m_threadMacFileSys, &ThreadMacFileSys::PhaseMsgStart, &window,
                             [&window, seen](unsigned int) { seen(window, "start"); });
            QObject::connect(&window.m_threadMacFileSys, &ThreadMacFileSys::PhaseMsgEnd, &window,
                             [&window, seen] { seen(window, "end"); });
            QObject::connect(&window.m_threadAPFS, &APFSThread::APFSExpandedTree, &window,
                             [&treesShown] { ++treesShown; });
        }));
        ASSERT_TRUE(WaitForEnd());
        ASSERT_TRUE(CompletionDialog()) << m_person.outcome.toStdString();
        EXPECT_EQ(headings.join(QStringLiteral(", ")).toStdString(), "start critical, end recoverable");
        EXPECT_EQ(treesShown > 0, apfs);

        const QImage stale(32, 32, QImage::Format_RGB32);
        m_window->m_lblPreview->setPixmap(QPixmap::fromImage(stale));
        if (apfs)
            emit m_window->m_threadAPFS.ResetPixmap();
        else
            emit m_window->m_threadMacFileSys.ResetPixmap();
        EXPECT_TRUE(m_window->m_lblPreview->pixmap(Qt::ReturnByValue).toImage()
                    == QPixmap(QStringLiteral(":/images/WithText/img_NoPreview_EN.png")).toImage());
        CloseScanWindow(m_window);
    }
}

INSTANTIATE_TEST_SUITE_P(Volumes, MacScanHeadings,
                         ::testing::Values(MacVolume{"ApfsMac", "macvol/apfs-mac.img", 1, "APFS",
                                                     "macvol/apfs-mac.ref", "apfs_test"},
                                           MacVolume{"HfsPlusMac", "macvol/hfsplus-mac.img", 1, "HFS+",
                                                     "macvol/hfsplus-mac.ref", "hfsplus_test"}),
                         [](const auto& info) { return std::string(info.param.label); });

INSTANTIATE_TEST_SUITE_P(Volumes, MacApfsDeepScan,
                         ::testing::Values(MacVolume{"ApfsMacWhole", "macvol/apfs-mac.img", 1, "APFS",
                                                     "macvol/apfs-mac.ref", "apfs_test"},
                                           MacVolume{"ApfsMacWhole4K", "macvol/apfs-mac.img", 8, "APFS",
                                                     "macvol/apfs-mac.ref", "apfs_test"},
                                           MacVolume{"ApfsMacGpt", "macvol/apfs-mac-gpt.img", 1, "APFS",
                                                     "macvol/apfs-mac.ref", "apfs_test"}),
                         [](const auto& info) { return std::string(info.param.label); });

INSTANTIATE_TEST_SUITE_P(Volumes, MacApfsDetails,
                         ::testing::Values(MacVolume{"ApfsMac", "macvol/apfs-mac.img", 1, "APFS",
                                                     "macvol/apfs-mac.ref", "apfs_test"},
                                           MacVolume{"ApfsMacGpt", "macvol/apfs-mac-gpt.img", 1, "APFS",
                                                     "macvol/apfs-mac.ref", "apfs_test"}),
                         [](const auto& info) { return std::string(info.param.label); });

INSTANTIATE_TEST_SUITE_P(Volumes, MacHfsPlusDetails,
                         ::testing::Values(MacVolume{"HfsPlusMac", "macvol/hfsplus-mac.img", 1, "HFS+",
                                                     "macvol/hfsplus-mac.ref", "hfsplus_test"}),
                         [](const auto& info) { return std::string(info.param.label); });

INSTANTIATE_TEST_SUITE_P(
    Sweep, MacVolumeScanWindow,
    ::testing::Values(
        // The container a Mac made: as the image of its partition, and in a
        // GPT partition of the APFS type.
        MacVolume{"ApfsMacWhole", "macvol/apfs-mac.img", 1, "APFS", "macvol/apfs-mac.ref", "apfs_test"},
        MacVolume{"ApfsMacWhole4K", "macvol/apfs-mac.img", 8, "APFS", "macvol/apfs-mac.ref", "apfs_test"},
        MacVolume{"ApfsMacGpt", "macvol/apfs-mac-gpt.img", 1, "APFS", "macvol/apfs-mac.ref", "apfs_test"},
        // mkapfs's container filled by the test writer, at sector 0 and in GPT.
        MacVolume{"ApfsMkapfsWhole", "apfs/clean.img", 1, "APFS", "macvol/apfs-writer.ref", "Writer"},
        MacVolume{"ApfsMkapfsWhole4K", "apfs/clean.img", 8, "APFS", "macvol/apfs-writer.ref", "Writer"},
        MacVolume{"ApfsMkapfsGpt", "macvol/apfs-writer-gpt.img", 1, "APFS", "macvol/apfs-writer.ref", "Writer"},
        // The HFS+ volume a Mac made (4 KiB blocks).
        MacVolume{"HfsPlusMacWhole", "macvol/hfsplus-mac.img", 1, "HFS+", "macvol/hfsplus-mac.ref", "hfsplus_test"},
        MacVolume{"HfsPlusMacWhole4K", "macvol/hfsplus-mac.img", 8, "HFS+", "macvol/hfsplus-mac.ref", "hfsplus_test"},
        MacVolume{"HfsPlusMacGpt", "macvol/hfsplus-mac-gpt.img", 1, "HFS+", "macvol/hfsplus-mac.ref", nullptr},
        // Classic HFS at 512-, 2048- and 5120-byte allocation blocks.
        MacVolume{"Hfs1MWhole", "macvol/hfs-1.img", 1, "HFS", "macvol/hfs-1.ref", "Classic 1", "macvol/hfs-1.hls"},
        MacVolume{"Hfs1MApm", "macvol/hfs-1-apm.img", 1, "HFS", "macvol/hfs-1.ref", "Classic1", "macvol/hfs-1.hls"},
        MacVolume{"Hfs100MWhole", "macvol/hfs-100.img", 1, "HFS", "macvol/hfs-100.ref", "Classic 100", "macvol/hfs-100.hls"},
        MacVolume{"Hfs100MApm", "macvol/hfs-100-apm.img", 1, "HFS", "macvol/hfs-100.ref", "Classic100", "macvol/hfs-100.hls"},
        MacVolume{"Hfs300MWhole", "macvol/hfs-300.img", 1, "HFS", "macvol/hfs-300.ref", "Classic 300", "macvol/hfs-300.hls"},
        MacVolume{"Hfs300MApm", "macvol/hfs-300-apm.img", 1, "HFS", "macvol/hfs-300.ref", "Classic300", "macvol/hfs-300.hls"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
