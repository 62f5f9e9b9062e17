// The lost-volume scan file: the volumes a search found are written with
// their disks, read back into the drive list as they were, and a damaged or
// foreign file changes nothing.
#include "recovery/DiskManager/DriveList.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/lostvolume/LostVolumeScanFile.h"
#include "recovery/lostvolume/QSearchVolumeThread.h"
#include "recovery/scaninfo/ScanInfoFormat.h"
#include "tests/recovery/lostvolume/LostVolumeImages.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

// What a record must keep through the file.
struct Kept
{
    QString name, fileSystem;
    unsigned long long start = 0;
    long long sectors = 0;
    uint32_t id = 0, parent = 0, kind = 0;
    QByteArray attached;
    // The attached bytes are compared by content, so a reloaded record is equal although its
    // pointers differ.
    bool operator==(const Kept& o) const
    {
        return name == o.name && fileSystem == o.fileSystem && start == o.start && sectors == o.sectors && id == o.id
               && parent == o.parent && kind == o.kind && attached == o.attached;
    }
};

// Snapshot of the global list in list order. The values are copied out of the records, so a
// snapshot taken before a load can still be compared once the load has released the old records.
QList<Kept> DriveList()
{
    QList<Kept> out;
    for (const tagDriveInfo* r = pDriveListStart; r; r = r->pNext) {
        Kept k;
        k.name = NameOf(r);
        k.fileSystem = FileSystemOf(r);
        k.start = r->llStartSector;
        k.sectors = r->llSectorCount;
        k.id = r->dwId;
        k.parent = r->dwParentId;
        k.kind = r->dwVolumeKind;
        // A record without attached data keeps an empty array, which the tests read as "nothing
        // attached".
        if (r->pAttachedData)
            k.attached = QByteArray(reinterpret_cast<const char*>(r->pAttachedData), static_cast<int>(r->llAttachedSize));
        out << k;
    }
    return out;
}

// Path of a work file in a folder made on demand. The files are not removed afterwards, and the
// same name gives the same file in each test.
QString Scratch(const QString& name)
{
    const QString dir = QStringLiteral(SUITE_FIXTURE_DIR "/lost-volume-files");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name;
}

// Reads the file with a separate Python decoder, so that a mistake shared by the writer and the
// reader would still show. If the script fails or prints no JSON, the object is empty and the
// check for kind 12 fails.
QJsonObject Decode(const QString& file)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(SUITE_SOURCE_DIR "/tests/recovery/scaninfo/decode_scan_info.py"), file});
    // -1 waits without a time limit; the output is complete only after the process has ended.
    python.waitForFinished(-1);
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// Each test starts from a freshly searched drive list and a scan file just written from it. The
// list, the id counter, the edition and the current drive are globals, so SetUp resets them before
// the first disk is added.
class LostVolumeScanFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pApp.m_nEdition = 16;
        FreeDriveList();
        dwGlobalId = 1;
        pApp.m_bStopProcess = 0;
        // Two searched disks, a third one without lost volumes.
        for (const char* image : {"wiped.img", "fatgone.img"}) {
            tagDriveInfo* disk = MakeDiskRecord(LostVolumeImage(QString::fromLatin1(image)), dwGlobalId++);
            AppendToDriveList(disk);
            // The thread object is handed no disk, so the current drive has to name the one to
            // search before PrepareSearch. SearchVolume is called directly here, so the next disk
            // is added only after it returns.
            pApp.m_pCurrentDrive = disk;
            QSearchVolumeThread thread;
            thread.PrepareSearch();
            thread.SearchVolume(thread.DiskSectorCount());
        }
        // (Another disk: a twin of a searched one would leave the reopened
        // file unable to tell which of the two it searched.)
        AppendToDriveList(MakeDiskRecord(LostVolumeImage(QStringLiteral("ntfslast.img")), dwGlobalId++));
        m_file = Scratch(QStringLiteral("two-disks.lost"));
        // The current drive is still the second searched disk here, yet the file is expected to
        // hold both.
        ASSERT_TRUE(WriteLostVolumeScanFile(m_file, pApp.m_pCurrentDrive));
    }
    void TearDown() override
    {
        // Cleared first, so that the global does not point at a freed record.
        pApp.m_pCurrentDrive = nullptr;
        FreeDriveList();
    }
    QString m_file;
};

// Reopened, the drive list holds the two searched disks and every lost
// volume as before, attached data included; the decoder reads the same.
TEST_F(LostVolumeScanFile, ReopensTheSearchedDisksAndTheirVolumes)
{
    // The order expected in the file: first the parent disks, in the order their first lost volume
    // appears in the list, then the lost volumes in list order. The third disk is no volume's
    // parent and so drops out.
    QList<Kept> expected;
    QList<uint32_t> parents;
    for (const Kept& k : DriveList())
        if (k.parent != 0 && k.kind == 1 && !parents.contains(k.parent))
            parents << k.parent;
    ASSERT_EQ(parents.size(), 2) << "the third disk was not searched";
    for (uint32_t id : parents)
        for (const Kept& k : DriveList())
            if (k.parent == 0 && k.id == id)
                expected << k;
    int attached = 0;
    for (const Kept& k : DriveList())
        if (k.parent != 0 && k.kind == 1) {
            expected << k;
            attached += k.attached.isEmpty() ? 0 : 1;
        }
    // More than 6 records means the two disks and at least five volumes.
    ASSERT_GT(expected.size(), 6);
    EXPECT_GE(attached, 1) << "the rebuilt FAT volume carries its directory clusters";

    const QJsonObject decoded = Decode(m_file);
    EXPECT_EQ(decoded.value("kind").toInt(), 12);
    EXPECT_EQ(decoded.value("identity").toString(), QString::fromLatin1(ScanInfoFormat::kDataIdentity));
    EXPECT_EQ(decoded.value("company").toString(), QString::fromLatin1(ScanInfoFormat::kCompanyLine));
    EXPECT_EQ(decoded.value("trailing").toInt(), 0);
    const QJsonArray records = decoded.value("records").toArray();
    ASSERT_EQ(records.size(), expected.size());
    for (int i = 0; i < records.size(); ++i) {
        const QJsonObject r = records.at(i).toObject();
        // JSON numbers are doubles, which hold whole sector numbers exactly up to 2^53.
        EXPECT_EQ(r.value("start").toDouble(), static_cast<double>(expected.at(i).start));
        EXPECT_EQ(r.value("parent").toInt(), static_cast<int>(expected.at(i).parent));
        EXPECT_EQ(r.value("attached").toInt(), expected.at(i).attached.size());
        EXPECT_EQ(r.value("key_bytes").toInt(), 0);
    }

    // Set to a record the load will release, so that the null check below proves the load cleared
    // it.
    pApp.m_pCurrentDrive = pDriveListStart;
    ASSERT_EQ(ReadLostVolumeScanFile(m_file), LostVolumeFileRead::Loaded);
    EXPECT_EQ(pApp.m_pCurrentDrive, nullptr) << "no pointer into the released list is kept";
    EXPECT_TRUE(DriveList() == expected);
    for (const tagDriveInfo* r = pDriveListStart; r; r = r->pNext) {
        // Packed fields are copied before the checks take them by reference.
        const unsigned long long count = r->llAttachedCount;
        const unsigned long long bytes = r->llAttachedSize;
        // The count is in entries of 4 bytes: 3 entries need 12 bytes. Without attached data the
        // count must be 0.
        EXPECT_EQ(count * 4, r->pAttachedData ? bytes : 0u);
    }
}

// Every damaged or foreign file is refused as a whole: the drive list keeps
// its records, nothing is allocated from the file's counts.
TEST_F(LostVolumeScanFile, RefusesDamagedAndForeignFilesWithoutChangingTheList)
{
    QFile source(m_file);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray good = source.readAll();
    const QList<Kept> before = DriveList();
    // The address is kept as well as the contents: a list released and rebuilt with equal values
    // would pass the comparison of snapshots, but is still a change.
    const tagDriveInfo* head = pDriveListStart;
    // Records begin at byte 3584 and take 2531 bytes each before any attached data. The first lost
    // volume, behind two disks, is therefore at 3584 + 5062 = 8646.
    constexpr int kFirstRecord = 2560 + 1024;

    struct Damage
    {
        const char* what;
        std::function<void(QByteArray&)> apply;
    };
    // memcpy is used because the offsets need not be aligned for the integer written.
    auto put64 = [](QByteArray& d, int at, quint64 v) { std::memcpy(d.data() + at, &v, 8); };
    auto put16 = [](QByteArray& d, int at, quint16 v) { std::memcpy(d.data() + at, &v, 2); };
    // Each entry spoils one thing in an otherwise good file, so a failure names its cause. The
    // cuts end the file at byte 1000, at byte 11277 (3584 + 3 * 2531 + 100) and one byte short.
    // The huge attached length is the largest signed 64-bit value, so adding any offset to it
    // would overflow.
    const QList<Damage> damages = {
        {"other edition", [](QByteArray& d) { std::memcpy(d.data() + 305 + 23, "Phto", 4); }},
        {"no company line", [](QByteArray& d) { d[433] = 0; }},
        {"scan-information kind", [put16](QByteArray& d) { put16(d, 2560 + 584, 11); }},
        {"cut in the header", [](QByteArray& d) { d.truncate(1000); }},
        {"cut in a record", [](QByteArray& d) { d.truncate(kFirstRecord + 2531 * 3 + 100); }},
        {"cut at the last byte", [](QByteArray& d) { d.chop(1); }},
        {"count huge", [put16](QByteArray& d) { put16(d, 207, 0xFFFF); }},
        {"attached length huge",
         [put64](QByteArray& d) {
             // The first lost volume follows the two disk records.
             put64(d, kFirstRecord + 2 * 2531 + 1904, 0x7FFFFFFFFFFFFFFFull);
         }},
        {"name longer than its field",
         [](QByteArray& d) {
             // 65536 characters, against the 128 that NameOf allows for the field.
             const quint32 huge = 0x10000;
             std::memcpy(d.data() + kFirstRecord + 1948, &huge, 4);
         }},
    };
    for (const Damage& damage : damages) {
        // The copy shares its data with good until data() or a resize detaches it, so damage does
        // not carry over to the next case.
        QByteArray bytes = good;
        damage.apply(bytes);
        const QString path = Scratch(QStringLiteral("damaged.lost"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        // Closing flushes the bytes; the reader opens the file again by its path.
        file.close();
        EXPECT_EQ(ReadLostVolumeScanFile(path), LostVolumeFileRead::NotValid) << damage.what;
        EXPECT_EQ(pDriveListStart, head) << damage.what;
        EXPECT_TRUE(DriveList() == before) << damage.what;
    }
    // A file that is not there has a result of its own, apart from one that opens but is refused.
    EXPECT_EQ(ReadLostVolumeScanFile(Scratch(QStringLiteral("missing.lost"))), LostVolumeFileRead::NotOpened);
}

// A file saved while the company line was still misspelt loads as before.
TEST_F(LostVolumeScanFile, AFileWithTheOldCompanyLineLoads)
{
    QFile source(m_file);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QByteArray bytes = source.readAll();
    // Confirms that the line sits at offset 433 before it is overwritten: 35 characters and the
    // terminating zero.
    ASSERT_EQ(bytes.mid(433, 36), QByteArray("(C) Zuderaz Information Systems Ltd\0", 36));
    // 37 bytes replace 37, so the file keeps its length and the later fields stay at their
    // offsets.
    bytes.replace(433, 37, QByteArray(ScanInfoFormat::kCompanyLineMisspelt, 37));
    const QString old = Scratch(QStringLiteral("old.lost"));
    QFile file(old);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    EXPECT_EQ(ReadLostVolumeScanFile(old), LostVolumeFileRead::Loaded);
}

// A file of the photo edition is not opened by the data edition.
TEST_F(LostVolumeScanFile, AFileOfTheOtherEditionIsRefused)
{
    // The edition is switched before writing, because the writer marks the file with the current
    // one.
    pApp.m_nEdition = 32;
    const QString photo = Scratch(QStringLiteral("photo.lost"));
    ASSERT_TRUE(WriteLostVolumeScanFile(photo, pApp.m_pCurrentDrive));
    pApp.m_nEdition = 16;
    EXPECT_EQ(ReadLostVolumeScanFile(photo), LostVolumeFileRead::NotValid);
    pApp.m_nEdition = 32;
    // The same file loads once the edition matches, which shows that the edition alone caused the
    // refusal above.
    EXPECT_EQ(ReadLostVolumeScanFile(photo), LostVolumeFileRead::Loaded);
    pApp.m_nEdition = 16;
}

}  // namespace
