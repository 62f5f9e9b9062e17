// Volumes that hold a disk image of another volume as a file, live or
// deleted since (tests/fixtures/make_image_file_volumes.sh), served as a disk
// without a partition table and scanned through the lost-volume window as a
// person does: the volume's row quick or with Deep Scan switched on, or the
// disk's Search and then every volume it lists, each scanned and recovered
// whole. The end notice counts saved no file it names as not whole.
// Nothing of the image is saved as the outer volume's own with bytes other
// than its own: a saved file named as a file of the image has the bytes the
// image's reader copies out, a saved file named as a file of the outer volume
// the bytes its reader copies out; the volume the search finds in an image
// that lies in fragments saves every file of the image, and the one it finds
// in such an image deleted since names the files whose bytes lay where other
// files' lie now; the outer volume's scan (its deep scan,
// or the scan of the volume the search finds at the disk's start) saves every
// file its reader copies out and, of a live image, nothing but the image file;
// of an image in fragments deleted from NTFS, each of the image's files with
// its bytes (read along the runs the deleted file's record keeps) or named.
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/lostvolume/LostVolumeScanFile.h"
#include "recovery/lostvolume/SearchLostVolume.h"
#include "recovery/lostvolume/SearchLostVolumeRows.h"
#include "recovery/results/ScanResults.h"
#include "recovery/widgets/Switches.h"
#include "tests/recovery/lostvolume/LostVolumeWindow.h"
#include "tests/support/CompletionDialog.h"
#include "tests/support/WaitFor.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QMap>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>

namespace {

using Column = SearchLostVolume::Column;

struct ImageFileCase
{
    const char* kind;   // <kind>-<state>.img: "hfsplus-on-hfsplus", ...
    bool deleted;       // the image deleted since, its bytes in free space
    bool search;        // the disk's Search and its volumes; else the volume's deep scan
    bool quick = false;  // the volume's row scanned without Deep Scan
    bool inPieces = false;   // the image lies in fragments: the search's volume in it saves all its files
    // Deleted in fragments: only the volume the search finds in the image is
    // scanned, and (`overwritten`) it names the files whose bytes lay where
    // others' are now.
    bool imageOnly = false;
    bool overwritten = false;
    // The outer volume's deep scan meets the deleted image's volume: each of
    // the image's files is saved with its bytes or named as not whole.
    bool everyImageFile = false;
};

void PrintTo(const ImageFileCase& c, std::ostream* out)
{
    *out << c.kind << (c.deleted ? ", deleted" : ", live")
         << (c.search ? ", lost-volume search" : c.quick ? ", quick scan" : ", deep scan");
}

QString Fixture(const QString& name)
{
    return QStringLiteral(SUITE_FIXTURE_DIR "/image-files/") + name;
}

// The files a reader copied out, by path below the folder; the volume's own
// metadata files ("$CatalogFile", ...) left out.
QMap<QString, QByteArray> Reference(const QString& folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator walk(folder, QDir::Files, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = walk.next();
        if (!walk.fileName().startsWith(QLatin1Char('$')))
            files.insert(QDir(folder).relativeFilePath(path), Bytes(path));
    }
    return files;
}

// What one scan saved, against the two readers.
struct Tally
{
    int outerSaved = 0;    // files of the outer volume's reader saved at their path with its bytes
    int outerInFolders = 0;   // files of its folders saved with its bytes at any path
    int innerSaved = 0;    // saved files named as a file of the image
    QSet<QString> innerWhole;   // names of the image's files saved with their bytes somewhere
    QSet<QString> notSaved;     // names the end notice gives as not saved
    QSet<QString> unreadFolders;   // folders the scan's end names as not read whole
    int saved = 0;
    int counted = 0;       // what the save's end notice counts saved
    QStringList named;     // saved with other bytes, and named by the end notice as not whole
    QStringList wrong;     // saved with bytes other than their own, unnamed
};

class ImageFileVolume : public LostVolumeWindow, public ::testing::WithParamInterface<ImageFileCase>
{
protected:
    void SetUp() override
    {
        LostVolumeWindow::SetUp();
        MakeEngines();
        const ImageFileCase& c = GetParam();
        const QString kind = QLatin1String(c.kind);
        m_disk = Fixture(kind + (c.deleted ? QStringLiteral("-deleted.img") : QStringLiteral("-live.img")));
        ASSERT_TRUE(QFile::exists(m_disk)) << m_disk.toStdString();
        m_outer = Reference(Fixture(kind + (c.deleted ? QStringLiteral("-deleted.ref") : QStringLiteral("-live.ref"))));
        // The image file itself, where a scan saves it (deleted or not), has
        // the image's bytes.
        m_outerByName = Reference(Fixture(kind + QStringLiteral("-live.ref")));
        for (const QString& path : Reference(Fixture(kind + QStringLiteral(".inner.ref"))).keys()) {
            const QByteArray bytes = Bytes(Fixture(kind + QStringLiteral(".inner.ref/")) + path);
            m_inner.insert(QFileInfo(path).fileName().toLower(), bytes);
            m_innerFolders.insert(QFileInfo(path).fileName().toLower(), QFileInfo(path).path().toLower());
        }
        ASSERT_FALSE(m_outer.isEmpty());
        ASSERT_FALSE(m_inner.isEmpty());
        m_person.declined = QStringLiteral("Save Scan Information?");
    }

    // Scans the chosen row (deep when asked), waits for its end and recovers
    // everything the scan marked; the saved files are tallied.
    Tally ScanAndRecover(QTreeWidgetItem* row, bool deep)
    {
        Tally tally;
        ClickRow(m_window->m_pDriveTree, row);
        EXPECT_TRUE(m_window->m_pScanButton->isEnabled());
        if (deep) {
            EXPECT_NE(m_window->m_pDeepScanSwitch, nullptr);
            if (!m_window->m_pDeepScanSwitch)
                return tally;
            QTest::mouseClick(m_window->m_pDeepScanSwitch, Qt::LeftButton);
            EXPECT_TRUE(WaitFor([this] { return m_window->m_pDeepScanSwitch->value() == 100; }, 3000));
        }
        // A scan that finds nothing ends with a notice instead.
        const int noticed = m_person.notices.size();
        QTest::mouseClick(m_window->m_pScanButton, Qt::LeftButton);
        EXPECT_TRUE(WaitFor([&] { return !pApp.m_bThreadBusy && (CompletionDialog() || m_person.notices.size() > noticed); },
                            180000));
        ScanResults* results = pApp.m_pResultsWindow;
        EXPECT_NE(results, nullptr);
        if (!results)
            return tally;
        if (!CompletionDialog()) {
            GoBack(*results);
            return tally;
        }
        // The folders the scan's end names as not read whole.
        for (const QString& line : CompletionDialog()->DataFoundLabel->text().split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1Char('/')))
                tally.unreadFolders.insert(line.mid(1).toLower());
        }
        CompletionDialog()->close();

        QTemporaryDir destination;
        m_person.destination = destination.path();
        const int before = m_person.notices.size();
        QTest::mouseClick(results->RecoverButton, Qt::LeftButton);
        EXPECT_TRUE(WaitFor([&] { return m_person.notices.size() > before && !results->m_threadSaving.isRunning(); },
                            120000));
        static const QRegularExpression savedLine(QStringLiteral("(\\d+) file\\(s\\) saved\\."));
        const QString notice = m_person.notices.mid(before).join(QLatin1Char('\n'));
        const QRegularExpressionMatch counted = savedLine.match(notice);
        for (const QString& line : notice.split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("  ")))
                tally.notSaved.insert(QFileInfo(line.trimmed().section(QLatin1String(": "), 0, 0)).fileName().toLower());
        }
        tally.counted = counted.hasMatch() ? counted.captured(1).toInt() : 0;
        // A file the notice names below the count is saved as far as its
        // bytes could be placed, and not counted saved.
        const auto wrongOrNamed = [&](const QString& path) {
            const QString relative = QDir(destination.path()).relativeFilePath(path);
            const QStringList lines = notice.split(QLatin1Char('\n'));
            const bool named = std::any_of(lines.begin(), lines.end(), [&](const QString& line) {
                return line.startsWith(QLatin1String("  ")) && relative.endsWith(line.trimmed());
            });
            (named ? tally.named : tally.wrong) << relative;
        };
        QDirIterator walk(destination.path(), QDir::Files, QDirIterator::Subdirectories);
        const QString root = QStringLiteral("/#Root/");
        while (walk.hasNext()) {
            const QString path = walk.next();
            ++tally.saved;
            const QByteArray ours = Bytes(path);
            const QString name = walk.fileName();
            const int at = path.indexOf(root);
            const QString below = at >= 0 ? path.mid(at + root.size()) : QString();
            if (m_inner.contains(name.toLower())) {
                ++tally.innerSaved;
                if (!m_inner.values(name.toLower()).contains(ours))
                    wrongOrNamed(path);
                else
                    tally.innerWhole.insert(name.toLower());
                continue;
            }
            for (auto it = m_outerByName.constBegin(); it != m_outerByName.constEnd(); ++it) {
                if (QFileInfo(it.key()).fileName() == name && it.value() != ours)
                    wrongOrNamed(path);
            }
            if (m_outer.contains(below) && m_outer.value(below) == ours)
                ++tally.outerSaved;
            for (auto it = m_outer.constBegin(); it != m_outer.constEnd(); ++it) {
                if (it.key().contains(QLatin1Char('/')) && QFileInfo(it.key()).fileName() == name && it.value() == ours) {
                    ++tally.outerInFolders;
                    break;
                }
            }
        }
        GoBack(*results);
        return tally;
    }

    // Back to the lost-volume window, the scan left unsaved.
    void GoBack(ScanResults& results)
    {
        if (results.isVisible())
            QTest::mouseClick(results.m_btnBack, Qt::LeftButton);
        EXPECT_TRUE(WaitFor([this] { return m_window->isVisible(); }, 10000));
    }

    // The outer volume's own scan saves all its files, and nothing of a
    // live image, which is saved as the file it is.
    void Expect(const Tally& tally, bool outerVolume)
    {
        EXPECT_TRUE(tally.wrong.isEmpty()) << tally.wrong.size() << " of " << tally.saved
                                           << " saved with bytes other than their own: "
                                           << tally.wrong.join(QLatin1String(", ")).toStdString();
        // Nor is a file the notice names as not whole counted saved.
        EXPECT_LE(tally.counted, tally.saved - tally.named.size())
            << "counted saved: " << tally.named.join(QLatin1String(", ")).toStdString();
        std::printf("[ cell ] %s: %d saved, %d counted, %d named not whole, %d with other bytes; %d of the image's, "
                    "%d of %d of the volume's own\n",
                    GetParam().kind, tally.saved, tally.counted, int(tally.named.size()), int(tally.wrong.size()),
                    tally.innerSaved, tally.outerSaved, int(m_outer.size()));
        if (!outerVolume) {
            if (GetParam().inPieces) {
                EXPECT_EQ(tally.innerSaved, m_inner.size()) << "of the image's files saved with their bytes";
            }
            if (GetParam().overwritten) {
                EXPECT_FALSE(tally.named.isEmpty()) << "of the image's files, none named as not whole";
                // Each of the image's files is saved whole, named by the
                // save, or in a folder the scan names.
                const QSet<QString> accounted = tally.innerWhole + tally.notSaved;
                for (auto it = m_innerFolders.constBegin(); it != m_innerFolders.constEnd(); ++it)
                    EXPECT_TRUE(accounted.contains(it.key()) || tally.unreadFolders.contains(it.value()))
                        << it.key().toStdString() << ": neither saved whole nor named";
            }
            return;
        }
        if (QLatin1String(GetParam().kind).endsWith(QLatin1String("-wiped")) && !GetParam().search) {
            // Without its boot sector the drive list cannot tell the
            // volume's kind: the scan of a volume of no known kind reads its
            // folders as those of a former FAT volume, whose root stays
            // unread without a boot sector.
            const int inFolders = static_cast<int>(std::count_if(m_outer.keyBegin(), m_outer.keyEnd(), [](const QString& path) {
                return path.contains(QLatin1Char('/'));
            }));
            EXPECT_EQ(tally.outerInFolders, inFolders) << "of the outer volume's files in folders saved with their bytes";
            return;
        }
        EXPECT_EQ(tally.outerSaved, m_outer.size()) << "of the outer volume's files saved with their bytes";
        if (GetParam().everyImageFile) {
            const QSet<QString> accounted = tally.innerWhole + tally.notSaved;
            for (const QString& name : m_inner.uniqueKeys())
                EXPECT_TRUE(accounted.contains(name)) << name.toStdString() << ": neither saved whole nor named";
        }
        if (!GetParam().deleted) {
            EXPECT_EQ(tally.innerSaved, 0) << "files of the live image saved as the outer volume's own";
        }
    }

    void ReopenAndScanTheImagesVolume();

    QString m_disk;
    QMap<QString, QByteArray> m_outer;
    QMap<QString, QByteArray> m_outerByName;
    QMultiHash<QString, QByteArray> m_inner;   // by lower-case file name
    QMultiHash<QString, QString> m_innerFolders;   // the folder of each, lower-case
};

TEST_P(ImageFileVolume, NothingOfTheImageIsSavedAsTheVolumesOwnWithOtherBytes)
{
    const ImageFileCase& c = GetParam();
    Open(m_disk, false, !c.search);
    if (!c.search) {
        // The disk's one volume, whose row the drive list shows under it.
        QTreeWidgetItem* volume = nullptr;
        SearchLostVolumeRows::ForEachRow(m_window->m_pDriveTree, [&](QTreeWidgetItem* row) {
            if (!volume && row->text(Column::IdTypeColumn) == QString::number(SearchLostVolume::LogicalVolume))
                volume = row;
        });
        ASSERT_NE(volume, nullptr);
        Expect(ScanAndRecover(volume, !c.quick), true);
        return;
    }
    QStringList ids;
    for (const QTreeWidgetItem* row : Search(m_disk))
        ids << row->text(Column::IdColumn);
    // The outer volume lies at the disk's start, but for an HFS+ one, which
    // the search finds by its headers only away from there: 1 MiB on.
    const unsigned long long outerStart = QLatin1String(c.kind) == QLatin1String("fat16-fragments-on-hfsplus") ? 2048 : 0;
    for (const QString& id : ids) {
        SCOPED_TRACE(id.toStdString());
        QTreeWidgetItem* row = nullptr;
        SearchLostVolumeRows::ForEachRow(m_window->m_pDriveTree, [&](QTreeWidgetItem* r) {
            if (r->text(Column::IdColumn) == id)
                row = r;
        });
        ASSERT_NE(row, nullptr);
        // The outer volume is scanned whole, its files behind the image included.
        const bool outer = RecordOf(row)->llStartSector == outerStart;
        // Of the image in fragments, the volume its boot sector begins.
        if (c.inPieces && !outer && RecordOf(row)->bLostVerified != 0)
            continue;
        if (c.imageOnly && (outer || RecordOf(row)->bLostVerified != 0))
            continue;
        Expect(ScanAndRecover(row, false), outer);
    }
    if (c.inPieces)
        ReopenAndScanTheImagesVolume();
}

// The search saved and reopened, its drive list made anew: the volume in the
// image is placed in its fragments again.
void ImageFileVolume::ReopenAndScanTheImagesVolume()
{
    QTemporaryDir scans;
    const QString file = scans.filePath(QStringLiteral("fragments.lost"));
    ASSERT_TRUE(WriteLostVolumeScanFile(file, pApp.m_pCurrentDrive));
    const auto imagesVolume = [this]() -> QTreeWidgetItem* {
        QTreeWidgetItem* found = nullptr;
        SearchLostVolumeRows::ForEachRow(m_window->m_pDriveTree, [&](QTreeWidgetItem* row) {
            const tagDriveInfo* record = RecordOf(row);
            // The image's volume lies behind the outer one.
            if (record && record->dwVolumeKind == 1 && record->llStartSector != 0 && record->bLostVerified == 0
                && (!found || record->llStartSector > RecordOf(found)->llStartSector))
                found = row;
        });
        return found;
    };
    // A later run has shown no results of this one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete pApp.m_pResultsWindow;
    ASSERT_EQ(m_window->OnOpenScan(file), LostVolumeFileRead::Loaded);
    QTreeWidgetItem* row = imagesVolume();
    ASSERT_NE(row, nullptr);
    {
        SCOPED_TRACE("reopened");
        Expect(ScanAndRecover(row, false), false);
    }
}

std::vector<ImageFileCase> Cases()
{
    std::vector<ImageFileCase> cases;
    for (const char* kind : {"hfsplus-on-hfs", "hfsplus-on-hfsplus", "fat-on-ntfs", "ntfs-on-exfat", "apfs-on-apfs", "iso-on-fat",
                             "fat-on-fat16", "fat-on-fat16-wiped", "fat-on-fat32", "exfat-on-exfat"}) {
        for (const bool deleted : {false, true}) {
            for (const bool search : {false, true})
                cases.push_back({kind, deleted, search});
            // Without its boot sector the volume's row offers only the deep scan.
            if (!QLatin1String(kind).endsWith(QLatin1String("-wiped")))
                cases.push_back({kind, deleted, false, true});
        }
    }
    // Deleted, an image in fragments is read as every deleted file is: in one run.
    for (const bool search : {false, true})
        cases.push_back({"fat16-fragments-on-fat32", false, search, false, true});
    // In a FAT16 volume found by its folders alone: along the chain of the
    // FAT its layout places.
    cases.push_back({"fat16-fragments-on-fat16-wiped", false, true, false, true});
    // In fragments in exFAT (along its FAT chain), in HFS+ (along its
    // catalog record's extents and the extents-overflow tree's) and in NTFS (along its
    // data runs, which the record of a deleted file keeps; sparse runs and
    // what lies behind the bytes written read as zeros); a whole disk's
    // image, its volume 1 MiB into the file, from there on.
    for (const char* kind : {"fat16-fragments-on-exfat", "fat16-fragments-on-ntfs", "fat16-fragments-on-ntfs-sparse",
                             "fat16-fragments-on-hfsplus", "fatdisk-fragments-on-exfat", "fatdisk-fragments-on-ntfs"})
        cases.push_back({kind, false, true, false, true});
    // In fragments in APFS, along the extent records of the volume's
    // file-system tree (sparse ones read as zeros); a whole disk's image
    // from its volume's block on.
    for (const char* kind : {"fat16-fragments-on-apfs", "fat16-fragments-on-apfs-sparse", "fatdisk-fragments-on-apfs"})
        cases.push_back({kind, false, true, false, true});
    // Deleted from APFS, in one run up to the first block its space manager
    // shows in use: untouched since, the whole image; over its last quarter
    // a later file and tree nodes, whose images' files are named.
    cases.push_back({"fat16-on-apfs", true, true, false, true});
    cases.push_back({"fat16-fragments-on-apfs", true, true, false, false, true, true});
    // The same with the volume encrypted since, its tree unread.
    cases.push_back({"fat16-fragments-on-apfs-encrypted", true, true, false, false, true, true});
    // In classic HFS (along its catalog record's three extents, then the
    // extents-overflow tree's) and in HFS+ at the disk's start, which the
    // search lists as no volume, also as the partition of a disk image (along
    // the file from the partition's block on); deleted from either, in one
    // run up to the first block the bitmap shows in use: the files from there
    // on are named.
    for (const char* kind :
         {"fat16-fragments-on-hfs", "fat16-fragments-on-hfsplus-at-start", "fat16-partition-on-hfsplus-at-start"})
        cases.push_back({kind, false, true, false, true});
    for (const char* kind : {"fat16-fragments-on-hfs", "fat16-fragments-on-hfsplus"})
        cases.push_back({kind, true, true, false, false, true, true});
    cases.push_back({"fat16-fragments-on-ntfs", true, true, false, true, true});
    // The NTFS volume's deep scan, which meets the image's FAT volume in the
    // file, live or deleted: its files are read along the file's runs.
    for (const bool deleted : {false, true})
        cases.push_back({"fat16-fragments-on-ntfs", deleted, false, false, false, false, false, deleted});
    // So an exFAT image in fragments in NTFS: its FAT, folders and files
    // are read along the file's runs, and a file they do not hold in one
    // run is named, not saved from the clusters behind the file's first run.
    for (const bool deleted : {false, true})
        cases.push_back({"exfat-fragments-on-ntfs", deleted, false, false, false, false, false, deleted});
    // Deleted from exFAT, along the chain its FAT keeps up to the first
    // cluster a later file holds: the files from there on are named.
    cases.push_back({"fat16-fragments-on-exfat", true, true, false, false, true, true});
    // Deleted, an image in fragments is read in one run from its start, as
    // every deleted file is, but only up to the first cluster another file
    // holds now.
    cases.push_back({"fat16-fragments-on-fat32", true, true, false, false, true, true});
    for (const bool deleted : {false, true})
        cases.push_back({"fat16-fragments-on-fat32", deleted, false, true});
    cases.push_back({"fat16-fragments-on-fat32", true, false});
    return cases;
}

std::string CaseName(const ::testing::TestParamInfo<ImageFileCase>& info)
{
    std::string name = std::string(info.param.kind) + (info.param.deleted ? "_deleted" : "_live")
                       + (info.param.search ? "_search" : info.param.quick ? "_quick" : "_deep");
    for (char& c : name) {
        if (c == '-')
            c = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Kinds, ImageFileVolume, ::testing::ValuesIn(Cases()), CaseName);

}  // namespace
