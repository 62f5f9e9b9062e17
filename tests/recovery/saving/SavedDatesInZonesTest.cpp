// Saved modification times and the dates the window shows, in the zones a
// person may live in: UTC, Berlin (winter, summer, and the two instants of
// the hour repeated in autumn) and St. John's (a half-hour offset). For every
// engine, each saved file carries the instant the outside reader gives the
// file, the window's date column shows that instant in local time as date(1)
// shows it, and the exported file list shows the window's text.
#include "ApfsScanHarness.h"
#include "FatScanHarness.h"
#include "HfsScanHarness.h"
#include "NtfsScanHarness.h"
#include "OpticalHarness.h"
#include "SavingHarness.h"
#include "ViewClicks.h"

#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/results/ScanResults.h"
#include "recovery/results/tagNTDIR.h"
#include "recovery/saving/HtmlFileList.h"
#include "tests/recovery/filesystems/exfat/ExFatScanHarness.h"
#include "tests/support/LocalZone.h"
#include "tests/support/SleuthKit.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>

namespace {

const char* const kZones[] = {"UTC", "Europe/Berlin", "America/St_Johns"};

QString ZoneDated(const QString& name)
{
    return QStringLiteral(SUITE_FIXTURE_DIR "/zone-dated/") + name;
}

// What date(1) prints for each of `dates` (one a line, as its -d takes
// them) in this process's zone and `format`, with the C locale's names.
QStringList Dates(const QStringList& dates, const QString& format)
{
    QProcess date;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    date.setProcessEnvironment(environment);
    date.start(QStringLiteral("date"), {QStringLiteral("-f"), QStringLiteral("-"), format});
    date.write(dates.join(QLatin1Char('\n')).toUtf8() + '\n');
    date.closeWriteChannel();
    date.waitForFinished(10000);
    return QString::fromLatin1(date.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The instants as the window's date column writes them.
QMap<long long, QString> ColumnTexts(const QList<long long>& instants)
{
    QStringList at;
    for (const long long seconds : instants)
        at << QStringLiteral("@%1").arg(seconds);
    const QStringList texts = Dates(at, QStringLiteral("+%b %d, %Y %I:%M %p"));
    QMap<long long, QString> columns;
    for (int i = 0; i < instants.size() && i < texts.size(); ++i)
        columns.insert(instants.at(i), texts.at(i));
    return columns;
}

// The modification dates of the files of the exported file list, by name.
QMap<QString, QString> ListedDates(const QString& page)
{
    QFile file(page);
    QMap<QString, QString> dates;
    if (!file.open(QIODevice::ReadOnly))
        return dates;
    // A file's line: "name*size*kind*created*modified", (the folder's total
    // follows the last one on its line).
    static const QRegularExpression line(QStringLiteral("^\"([^*\"]+)\\*\\d+\\*[^*\"]*File\\*[^*\"]*\\*([^*\"]*)\","),
                                         QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(QString::fromUtf8(file.readAll())); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        dates.insert(m.captured(1), m.captured(2));
    }
    return dates;
}

// A scanned volume: the window the scan filled, and each dated file's
// instant as the outside reader gives it in the current zone, by its path
// below the saved "#Root" (also its path in the window below the volume's
// row).
struct DatedScan
{
    ScanResults* window = nullptr;
    std::function<QMap<QString, long long>()> reference;
    // Set where the engine keeps the local times of the zone it scanned in
    // (optical discs): the scan, run again in each zone.
    std::function<void()> scanInZone = {};
    // False where some files of the volume are not saved (the metadata
    // files of an old NTFS volume met by a deep scan).
    bool everyFileSaves = true;
};

// The files below "Dated" of a reader's listing.
QMap<QString, long long> DatedFiles(const QMap<QString, long long>& listed)
{
    QMap<QString, long long> files;
    for (auto it = listed.cbegin(); it != listed.cend(); ++it)
        if (it.key().startsWith(QLatin1String("Dated/")))
            files.insert(it.key(), it.value());
    return files;
}

// Saves every file of the scanned volume in each zone and compares the
// saved times, the window's date column and the file list with the reader.
void ExpectDatesInEveryZone(const DatedScan& scanned)
{
    ASSERT_NE(scanned.window, nullptr);
    for (const char* tz : kZones) {
        SCOPED_TRACE(tz);
        const LocalZone zone(tz);
        if (scanned.scanInZone)
            scanned.scanInZone();
        const QMap<QString, long long> reference = scanned.reference();
        ASSERT_GE(reference.size(), 6);
        for (tagNTDIR* r = pApp.m_pNTDirHead; r; r = r->pNext)
            r->bTreeCheck = 2;
        QTemporaryDir destination;
        SavingRun run;
        const SavingReport report = run.Run(destination.path(), false);
        if (scanned.everyFileSaves)
            EXPECT_EQ(report.failed, 0u) << report.failedPaths.join(QLatin1String(", ")).toStdString();

        const ShownInWindow shown = WhatTheWindowShows(*scanned.window);
        const QString page = destination.filePath(QStringLiteral("list.html"));
        ASSERT_TRUE(HtmlFileList::Write(page, QString(), QString(), pApp.m_pNTDirHead, QString(), QString()));
        const QMap<QString, QString> listed = ListedDates(page);
        const QMap<long long, QString> columns = ColumnTexts(reference.values());
        QMap<QString, int> names;
        for (const QString& path : reference.keys())
            ++names[path.section(QLatin1Char('/'), -1)];
        for (auto it = reference.cbegin(); it != reference.cend(); ++it) {
            SCOPED_TRACE(it.key().toStdString());
            const QFileInfo saved(destination.path() + QStringLiteral("/#Root/") + it.key());
            ASSERT_TRUE(saved.isFile());
            EXPECT_EQ(saved.lastModified().toSecsSinceEpoch(), it.value());
            ASSERT_TRUE(shown.modified.contains(it.key())) << "not shown";
            EXPECT_EQ(shown.modified.value(it.key()), columns.value(it.value()));
            const QString name = it.key().section(QLatin1Char('/'), -1);
            if (names.value(name) == 1)   // the list names files without their folder
                EXPECT_EQ(listed.value(name), shown.modified.value(it.key()));
        }
    }
    scanned.window->hide();
}

}  // namespace

// FAT keeps wall-clock times: fls reads them in the zone, as the saver does.
TEST(SavedDatesInZones, Fat)
{
    pApp.m_bCDMode = 0;
    FatScanHarness fat;
    pApp.m_pScanResults = fat.Window();
    fat.Scan(ZoneDated(QStringLiteral("fat.img")), false);
    fat.ReadyForSaving();
    ExpectDatesInEveryZone({fat.Window(), [] { return DatedFiles(ModifiedWithFls(ZoneDated(QStringLiteral("fat.img")))); }});
    pApp.m_pDosPartition = nullptr;
}

TEST(SavedDatesInZones, Ntfs)
{
    const QString image = ZoneDated(QStringLiteral("ntfs.img"));
    if (!QFileInfo::exists(image))
        GTEST_SKIP() << "ntfs-3g could not mount the image when it was made";
    pApp.m_bCDMode = 0;
    NtfsScanHarness ntfs;
    pApp.m_pScanResults = ntfs.Window();
    ntfs.Scan(image, false);
    ReadyVolumeSave(ntfs.drive, 4);
    pApp.m_pNTFileSys = &ntfs.engine;
    ExpectDatesInEveryZone({ntfs.Window(), [image] { return DatedFiles(ModifiedWithFls(image)); }});
    pApp.m_pNTFileSys = nullptr;
}

// The FILE records of the NTFS volume that a FAT volume was made over, met by
// the FAT deep scan: their times as fls reads them on the NTFS volume.
TEST(SavedDatesInZones, NtfsRecordsOfTheFatDeepScan)
{
    const QString original = ZoneDated(QStringLiteral("ntfs.img"));
    const QString image = ZoneDated(QStringLiteral("fat-over-ntfs.img"));
    if (!QFileInfo::exists(image))
        GTEST_SKIP() << "ntfs-3g could not mount the image when it was made";
    pApp.m_bCDMode = 0;
    // The application makes its NTFS engine with its windows, before any scan.
    if (!pApp.m_pNTFileSys)
        pApp.m_pNTFileSys = new NTFileSys;
    FatScanHarness fat;
    pApp.m_pScanResults = fat.Window();
    const QList<FoundItem> found = fat.Scan(image, true);
    fat.ReadyForSaving();
    ExpectDatesInEveryZone({fat.Window(), [original, found] {
                                QMap<QString, long long> byName;
                                const QMap<QString, long long> listed = DatedFiles(ModifiedWithFls(original));
                                for (auto it = listed.cbegin(); it != listed.cend(); ++it)
                                    byName.insert(it.key().section(QLatin1Char('/'), -1), it.value());
                                QMap<QString, long long> files;
                                for (const FoundItem& item : found) {
                                    const QString name = item.path.section(QLatin1Char('/'), -1);
                                    if (!item.folder && item.record->qwDataAreaStart == kNtfsRecordFromOtherEngine
                                        && byName.contains(name))
                                        files.insert(item.path, byName.value(name));
                                }
                                return files;
                            },
                            {}, false});
    pApp.m_pDosPartition = nullptr;
}

TEST(SavedDatesInZones, ExFat)
{
    const QString image = ZoneDated(QStringLiteral("exfat.img"));
    if (!QFileInfo::exists(image))
        GTEST_SKIP() << "exfat-fuse could not mount the image when it was made";
    pApp.m_bCDMode = 0;
    ExFatScanHarness exfat;
    pApp.m_pScanResults = exfat.Window();
    exfat.Scan(image, false);
    ReadyVolumeSave(exfat.drive, 3);
    pApp.m_pExFAT = &exfat.engine;
    // fls reads the stamps as local times without their offset: in UTC,
    // where the offset of exfat-fuse's UTC stamps changes nothing.
    ExpectDatesInEveryZone({exfat.Window(), [image] {
                                const LocalZone utc("UTC");
                                return DatedFiles(ModifiedWithFls(image));
                            }});
    pApp.m_pExFAT = nullptr;
}

// HFS+ keeps UTC times (fls reads them); classic HFS the wall clock, as
// hcopy -m copies it out, read by date(1) as a local time.
class SavedDatesInZonesHfs : public ::testing::TestWithParam<bool>
{
};

TEST_P(SavedDatesInZonesHfs, Volume)
{
    const bool classic = GetParam();
    pApp.m_bCDMode = 0;
    long long start = 0, length = 0;
    const QString image = ZoneDated(classic ? QStringLiteral("classic.img") : QStringLiteral("hfsplus.iso"));
    QFile part(ZoneDated(QStringLiteral("hfsplus.part")));
    if (classic) {
        length = QFileInfo(image).size() / 512;
    } else {
        ASSERT_TRUE(part.open(QIODevice::ReadOnly));
        const QList<QByteArray> numbers = part.readAll().simplified().split(' ');
        start = numbers.value(0).toLongLong();
        length = numbers.value(1).toLongLong();
    }
    tagDriveInfo drive{};
    drive.dwSectorMultiplier = 1;
    drive.dwDiskType = 5;
    ReadyVolumeSave(&drive, classic ? 1 : 0);
    pApp.m_pCurrentDrive = &drive;
    HfsScanHarness hfs;
    pApp.m_pScanResults = hfs.Window();
    hfs.Scan(image, start, length, classic);
    pApp.m_pMacFileSys = &hfs.engine;
    std::function<QMap<QString, long long>()> reference = [image, start] {
        return DatedFiles(ModifiedWithFls(image, {QStringLiteral("-o"), QString::number(start)}));
    };
    if (classic)
        reference = [] {
            QStringList names;
            QStringList wallClocks;
            QFile dates(ZoneDated(QStringLiteral("classic.dates")));
            if (dates.open(QIODevice::ReadOnly))
                for (const QByteArray& line : dates.readAll().split('\n')) {
                    const QList<QByteArray> fields = line.split('\t');
                    if (fields.size() != 2)
                        continue;
                    names << QStringLiteral("Dated/") + QString::fromUtf8(fields.at(0));
                    wallClocks << QDateTime::fromSecsSinceEpoch(fields.at(1).toLongLong() - 2082844800LL, Qt::UTC)
                                      .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                }
            const QStringList instants = Dates(wallClocks, QStringLiteral("+%s"));
            QMap<QString, long long> times;
            for (int i = 0; i < names.size() && i < instants.size(); ++i)
                times.insert(names.at(i), instants.at(i).toLongLong());
            return times;
        };
    ExpectDatesInEveryZone({hfs.Window(), reference});
    pApp.m_pMacFileSys = nullptr;
    pApp.m_pCurrentDrive = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Kinds, SavedDatesInZonesHfs, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "ClassicHfs" : "HfsPlus");
                         });

// The APFS fixture writer's files (fls reads their times), empty ones aside:
// the scan lists none.
TEST(SavedDatesInZones, Apfs)
{
    pApp.m_bCDMode = 0;
    const QString image = ApfsImage(QStringLiteral("clean.img"));
    ApfsScanHarness apfs;
    pApp.m_pScanResults = apfs.Window();
    ASSERT_TRUE(apfs.Open(image, 1));
    ReadyVolumeSave(apfs.drive, 6);
    apfs.Scan(false);
    pApp.m_pAPFSEngine = &apfs.engine;
    ExpectDatesInEveryZone({apfs.Window(), [image] {
                                const QJsonObject manifest = ApfsManifest();
                                const QMap<QString, long long> listed =
                                    ApfsTimesWithFls(image, manifest.value(QStringLiteral("volume_block")).toInt());
                                QMap<QString, long long> files;
                                for (const QJsonValue value : manifest.value(QStringLiteral("files")).toArray()) {
                                    const QJsonObject file = value.toObject();
                                    const QString path = file.value(QStringLiteral("path")).toString();
                                    if (file.value(QStringLiteral("size")).toInt() > 0 && listed.contains(path))
                                        files.insert(path, listed.value(path));
                                }
                                return files;
                            }});
    pApp.m_pAPFSEngine = nullptr;
}

namespace {

// The regular files osirrox extracts from a view of a disc: path → time.
QMap<QString, long long> ExtractedTimes(const QString& image, const QStringList& reading)
{
    QTemporaryDir into;
    const QString root = into.path() + QStringLiteral("/view");
    QProcess::execute(QStringLiteral("osirrox"), QStringList{QStringLiteral("-report_about"), QStringLiteral("SORRY")}
                                                     + reading
                                                     + QStringList{QStringLiteral("-indev"), image,
                                                                   QStringLiteral("-extract"), QStringLiteral("/"), root});
    QMap<QString, long long> times;
    for (QDirIterator it(root, QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        times.insert(path.mid(root.size() + 1), QFileInfo(path).lastModified().toSecsSinceEpoch());
    }
    return times;
}

// The regular files 7z lists of a disc's UDF view: path → time; 7z prints
// times in the zone of TZ, read here in UTC.
QMap<QString, long long> UdfTimesWith7z(const QString& image)
{
    const LocalZone utc("UTC");
    QProcess list;
    list.start(QStringLiteral("7z"), {QStringLiteral("l"), QStringLiteral("-slt"), image});
    list.waitForFinished(60000);
    // Each entry's block starts with its path; its kind and time follow.
    QMap<QString, long long> times;
    QString path;
    bool file = false;
    QDateTime modified;
    const auto take = [&] {
        if (file && modified.isValid())
            times.insert(path, QDateTime(modified.date(), modified.time(), Qt::UTC).toSecsSinceEpoch());
    };
    for (const QString& line : QString::fromUtf8(list.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("Path = "))) {
            take();
            path = line.mid(7);
            file = false;
            modified = QDateTime();
        } else if (line.startsWith(QLatin1String("Modified = "))) {
            modified = QDateTime::fromString(line.mid(11, 19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        } else if (line == QLatin1String("Folder = -")) {
            file = true;
        }
    }
    take();
    return times;
}

// Each dated file of each view of the -R -J -udf disc, by its path in the
// window, as osirrox extracts it (7z lists it for UDF).
QMap<QString, long long> DiscViewTimes(const QString& image)
{
    const QString root = QStringLiteral("Session 1/Track 1/HYBRID ");
    const struct
    {
        const char* view;
        QMap<QString, long long> times;
    } views[] = {
        {"(ISO 9660)", ExtractedTimes(image, {QStringLiteral("-read_fs"), QStringLiteral("ecma119")})},
        {"(Joliet)", ExtractedTimes(image, {QStringLiteral("-read_fs"), QStringLiteral("norock")})},
        {"(Rock Ridge)", ExtractedTimes(image, {})},
        {"(UDF)", UdfTimesWith7z(image)},
    };
    // The files the disc's maker dated, not the deep folders it moved nor the links.
    static const QRegularExpression undated(QStringLiteral("^(l1|rr_moved|links)/"),
                                            QRegularExpression::CaseInsensitiveOption);
    QMap<QString, long long> files;
    for (const auto& v : views)
        for (auto it = v.times.cbegin(); it != v.times.cend(); ++it)
            if (!undated.match(it.key()).hasMatch())
                files.insert(root + QLatin1String(v.view) + QLatin1Char('/') + it.key(), it.value());
    return files;
}

}  // namespace

// Every view of genisoimage's ISO 9660, Joliet, Rock Ridge and UDF disc:
// the times osirrox extracts with (7z lists for UDF).
TEST(SavedDatesInZones, OpticalDiscViews)
{
    pApp.m_nEdition = 16;
    pApp.m_nActiveParentHash = 1;
    pApp.m_bFileFilterMode = 0;
    pApp.m_pCurrentDrive = nullptr;
    pApp.m_bCDMode = 1;
    const QString image = OpticalImage(QStringLiteral("hybrid.iso"));
    OpticalHarness harness;
    const auto scan = [&harness, image] {
        ASSERT_NE(harness.Probe(image), nullptr);
        harness.Scan();
        pApp.m_pCDFileSys = harness.reader.get();
    };
    // The instants the readers give do not depend on the zone: read once.
    const QMap<QString, long long> times = DiscViewTimes(image);
    ExpectDatesInEveryZone({harness.Window(), [times] { return times; }, scan});
    pApp.m_pCDFileSys = nullptr;
    pApp.m_bCDMode = 0;
}
