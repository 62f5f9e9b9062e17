// NTFS volumes of every sector size mkntfs makes (256 to 4096 bytes) at a few
// cluster sizes each, filled through ntfs-3g (make_ntfs_sector_sweep.sh),
// served as a disk of 512- and 4096-byte sectors: the drive list shows the
// volume with its label and size, the results window scans it (the quick
// scan, and the deep scan on its own), and
//  - everything marked, Recover saves every file at the path ntfsls lists
//    with the bytes ntfscat reads and the time the mounted volume shows (a
//    file in its record, files in clusters, an empty file), and the end
//    notice names the alternate data streams ntfs-3g lists as not saved;
//  - only the folder of empty files marked, Recover saves those files under
//    their names with their times;
// and a volume of 256-byte clusters is named as one that cannot be read.
#include "platform/disk/DeviceNames.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/UnitText.h"
#include "recovery/filesystems/ntfs/NTFileSys.h"
#include "recovery/results/ResultColumns.h"
#include "recovery/results/ScanResults.h"
#include "tests/recovery/saving/ViewClicks.h"
#include "tests/recovery/scan/ScanWindowSupport.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cstdio>
#include <memory>
#include <string>
#include <tuple>

namespace {

QString SweepPath(const std::string& name)
{
    return QStringLiteral(SUITE_FIXTURE_DIR "/ntfs-sectors/") + QString::fromStdString(name);
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What ntfs-3g read of a volume: every file's bytes and time by path, and
// its alternate data streams as "<path>:<stream>".
struct Theirs
{
    QMap<QString, QByteArray> bytes;
    QMap<QString, qint64> modified;
    QStringList streams;
};

Theirs TheirsOf(const QString& image)
{
    Theirs theirs;
    const QDir root(image + QStringLiteral(".files"));
    QDirIterator walk(root.path(), QDir::Files, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = walk.next();
        theirs.bytes.insert(root.relativeFilePath(path), FileBytes(path));
    }
    for (const QString& line : QString::fromUtf8(FileBytes(image + QStringLiteral(".times"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        theirs.modified.insert(line.section(QLatin1Char('\t'), 0, 0), line.section(QLatin1Char('\t'), 1).toLongLong());
    theirs.streams = QString::fromUtf8(FileBytes(image + QStringLiteral(".streams"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return theirs;
}

// A volume of make_ntfs_sector_sweep.sh (s<sector>-c<cluster>), whether the
// drive page's deep scan reads it rather than the quick scan, and the
// sector of the device it is served as, in 512-byte units.
using Case = std::tuple<std::string, bool, unsigned int>;

class NtfsSectorSweepScanWindow : public ::testing::TestWithParam<Case>
{
protected:
    const std::string& Volume() const { return std::get<0>(GetParam()); }
    bool Deep() const { return std::get<1>(GetParam()); }
    unsigned int Multiplier() const { return std::get<2>(GetParam()); }

    void SetUp() override
    {
        m_image = SweepPath(Volume() + ".img");
        ASSERT_TRUE(QFile::exists(m_image)) << m_image.toStdString();
        m_imageSize = QFileInfo(m_image).size();
        m_imageModified = QFileInfo(m_image).lastModified();
        PrepareDiskScanState();
        if (!pApp.m_pNTFileSys)
            pApp.m_pNTFileSys = new NTFileSys;
        m_theirs = TheirsOf(m_image);
        ASSERT_EQ(m_theirs.bytes.size(), 11);
        ASSERT_EQ(m_theirs.modified.size(), 11);
    }

    void TearDown() override
    {
        CloseScanWindow(m_window);
        DeviceNames::Unregister(QStringLiteral("disk908"));
        EXPECT_EQ(QFileInfo(m_image).size(), m_imageSize) << "the disk was written";
        EXPECT_EQ(QFileInfo(m_image).lastModified(), m_imageModified) << "the disk was written";
    }

    // The drive list shows the one volume under its label; the window's
    // scan of it ends with its completion dialog, closed.
    void ListAndScan()
    {
        ASSERT_NO_FATAL_FAILURE(ListAndScanToTheEnd());
        ASSERT_TRUE(CompletionDialog()) << m_person.outcome.toStdString();
        CloseCompletionDialogs();
    }

    void ListAndScanToTheEnd()
    {
        const QList<tagDriveInfo> volumes = ListImageVolumes(m_image, 908, Multiplier());
        ASSERT_EQ(volumes.size(), 1) << "the drive list shows the one volume";
        m_drive = volumes.first();
        m_drive.pNext = nullptr;
        EXPECT_EQ(m_drive.bFileSystem, 4);
        EXPECT_EQ(static_cast<long long>(m_drive.llSectorCount) * 512 * Multiplier(), m_imageSize) << "listed with its true size";
        EXPECT_EQ(UnitText(m_drive.wszDisplayName, static_cast<int>(m_drive.dwNameLength / 2)).toStdString(), "Sectors");
        ASSERT_TRUE(OpenScanWindow(m_window, &m_drive, Deep()));
        ASSERT_TRUE(WaitFor([this] {
            return !m_window->m_threadNTFS.isRunning() && !pApp.m_bThreadBusy && m_window->m_btnStop->isHidden()
                   && (CompletionDialog() || !m_person.outcome.isEmpty());
        }, 120000));
    }

    // The saved files below "#Root", by path.
    QMap<QString, QString> BelowRoot(const QMap<QString, QString>& saved) const
    {
        QMap<QString, QString> below;
        const QString root = QStringLiteral("#Root/");
        for (auto it = saved.constBegin(); it != saved.constEnd(); ++it)
            if (it.key().contains(root))
                below.insert(it.key().mid(it.key().indexOf(root) + root.size()), it.value());
        return below;
    }

    QString m_image;
    long long m_imageSize = 0;
    QDateTime m_imageModified;
    Theirs m_theirs;
    NoMachineDisks m_noMachineDisks;
    tagDriveInfo m_drive;
    std::unique_ptr<ScanResults> m_window;
    WindowPerson m_person;
};

TEST_P(NtfsSectorSweepScanWindow, EveryFileSavedAsNtfs3gReadsItAndItsStreamsNamed)
{
    ASSERT_NO_FATAL_FAILURE(ListAndScan());
    QTemporaryDir destination;
    int savedCount = -1;
    const QMap<QString, QString> saved = BelowRoot(RecoverEverything(*m_window, m_person, destination.path(), &savedCount));
    const QString notice = m_person.notices.join(QLatin1Char('|'));

    int equal = 0;
    for (auto it = m_theirs.bytes.constBegin(); it != m_theirs.bytes.constEnd(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        const QString ours = saved.value(it.key());
        ASSERT_FALSE(ours.isEmpty()) << "not saved; saved: " << QStringList(saved.keys()).join(QLatin1String(", ")).toStdString();
        EXPECT_TRUE(FileBytes(ours) == it.value()) << "not ntfscat's bytes";
        EXPECT_EQ(QFileInfo(ours).lastModified().toSecsSinceEpoch(), m_theirs.modified.value(it.key()));
        equal += FileBytes(ours) == it.value() ? 1 : 0;
    }
    // The end notice names each file whose streams were left, with their
    // names: "  #Root/<path>: <stream>, <stream>".
    QMap<QString, QStringList> left, named;
    for (const QString& stream : m_theirs.streams)
        left[stream.section(QLatin1Char(':'), 0, 0)] << stream.section(QLatin1Char(':'), 1);
    const QString prefix = QStringLiteral("  #Root/");
    for (const QString& line : notice.split(QLatin1Char('\n'))) {
        const QString file = line.mid(prefix.size()).section(QStringLiteral(": "), 0, 0);
        if (line.startsWith(prefix) && left.contains(file)) {
            QStringList names = line.section(QStringLiteral(": "), 1).split(QStringLiteral(", "));
            names.sort();
            named.insert(file, names);
        }
    }
    for (QStringList& names : left)
        names.sort();
    EXPECT_EQ(named, left) << notice.toStdString();
    EXPECT_TRUE(notice.contains(QStringLiteral("%1 alternate data stream(s) not saved:").arg(m_theirs.streams.size())))
        << notice.toStdString();
    std::printf("[ figure ] %s on %u %s: %d of %d files saved with ntfscat's bytes; streams of %d of %d files named\n",
                Volume().c_str(), Multiplier() * 512, Deep() ? "deep" : "quick", equal, int(m_theirs.bytes.size()), int(named.size()), int(left.size()));
    EXPECT_EQ(m_person.clashes, 0) << "a file was listed twice";
    // The volume's own files ($MFT, ...) are saved beside the user's.
    EXPECT_GE(savedCount, m_theirs.bytes.size()) << notice.toStdString();
}

TEST_P(NtfsSectorSweepScanWindow, OnlyTheEmptyFilesMarkedAreSavedWithTheirNamesAndTimes)
{
    ASSERT_NO_FATAL_FAILURE(ListAndScan());
    // A click on the volume unmarks everything; then the folder of empty
    // files alone is marked.
    ASSERT_TRUE(UnmarkAll(*m_window));
    ASSERT_EQ(pApp.m_nMarkedFiles, 0u);
    QTreeWidgetItem* folder = Row(m_window->m_treeLeft, LeftColumn::Name, QStringLiteral("Leer"));
    ASSERT_TRUE(folder);
    ClickCheckBox(m_window->m_treeLeft, folder);
    ASSERT_EQ(pApp.m_nMarkedFiles, 5u);

    QTemporaryDir destination;
    int savedCount = -1;
    const QMap<QString, QString> saved = BelowRoot(RecoverMarked(*m_window, m_person, destination.path(), &savedCount));
    EXPECT_EQ(savedCount, 5) << m_person.notices.join(QLatin1Char('|')).toStdString();
    int empty = 0;
    for (auto it = m_theirs.bytes.constBegin(); it != m_theirs.bytes.constEnd(); ++it) {
        if (!it.key().startsWith(QLatin1String("Leer/")))
            continue;
        SCOPED_TRACE(it.key().toStdString());
        const QString ours = saved.value(it.key());
        ASSERT_FALSE(ours.isEmpty()) << "not saved; saved: " << QStringList(saved.keys()).join(QLatin1String(", ")).toStdString()
                                     << "; " << m_person.notices.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(QFileInfo(ours).size(), 0);
        EXPECT_EQ(QFileInfo(ours).lastModified().toSecsSinceEpoch(), m_theirs.modified.value(it.key()));
        ++empty;
    }
    EXPECT_EQ(empty, 5);
    EXPECT_EQ(saved.size(), 5) << QStringList(saved.keys()).join(QLatin1String(", ")).toStdString();
}

// Clusters of 256 bytes, smaller than any read of the engine: the scan
// says so and lists nothing, rather than files read from other bytes.
class NtfsSmallClusterScanWindow : public NtfsSectorSweepScanWindow
{
};

TEST_P(NtfsSmallClusterScanWindow, TheScanNamesTheClusterSizeAndListsNothing)
{
    ASSERT_NO_FATAL_FAILURE(ListAndScanToTheEnd());
    EXPECT_EQ(CompletionDialog(), nullptr);
    EXPECT_TRUE(m_person.outcome.contains(QStringLiteral("No Data Found")));
    EXPECT_TRUE(m_person.outcome.contains(QStringLiteral("clusters of 256 bytes"))) << m_person.outcome.toStdString();
    EXPECT_EQ(pApp.m_nFilesFound, 0u);
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info)
{
    std::string name = std::get<0>(info.param) + "_on" + std::to_string(std::get<2>(info.param) * 512)
                       + (std::get<1>(info.param) ? "_deep" : "_quick");
    for (char& c : name)
        c = c == '-' ? '_' : c;
    return name;
}

INSTANTIATE_TEST_SUITE_P(Volumes, NtfsSmallClusterScanWindow,
                         ::testing::Combine(::testing::Values("s256-c256"), ::testing::Bool(), ::testing::Values(1u, 8u)),
                         CaseName);

INSTANTIATE_TEST_SUITE_P(Volumes, NtfsSectorSweepScanWindow,
                         ::testing::Combine(::testing::Values("s256-c512", "s256-c4096", "s256-c65536", "s256-c1048576",
                                                              "s512-c512", "s512-c4096", "s1024-c1024", "s1024-c65536",
                                                              "s2048-c2048", "s2048-c131072", "s4096-c4096",
                                                              "s4096-c2097152"),
                                            ::testing::Bool(), ::testing::Values(1u, 8u)),
                         CaseName);

}  // namespace
