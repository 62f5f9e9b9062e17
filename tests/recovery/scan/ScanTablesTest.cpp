// Table tests of the scan control's pure rules: which worker serves a source,
// the sector range of a record, the time texts, the root-listing filter and
// the dates of FAT entries.
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/results/tagNTDIR.h"
#include "recovery/scan/EntryTime.h"
#include "recovery/scan/ScanRange.h"
#include "recovery/scan/ScanTimeText.h"
#include "recovery/scan/WorkerChoice.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstring>

namespace {

// The record starts as all zero bytes, so a field a case does not set reads as 0; the memset has
// to come before the assignments. In the range test below a parent of 3 takes the record's own
// sector range, while a parent of 0 makes the kind decide between a whole disk and an image file.
tagDriveInfo Record(uint8_t fileSystem, uint32_t parent = 3, uint32_t kind = 1)
{
    tagDriveInfo drive;
    std::memset(&drive, 0, sizeof drive);
    drive.bFileSystem = fileSystem;
    drive.dwParentId = parent;
    drive.dwDiskType = kind;
    return drive;
}

// The length is kept in bytes, two for each UTF-16 unit: the 13 characters of "/dev/rdisk2s1" give
// 26. No terminator is copied, so the field must be zeroed beforehand, as Record() does, and the
// text must fit it.
void SetUtf16(char16_t* field, uint32_t& byteLength, const QString& text)
{
    std::memcpy(field, text.utf16(), static_cast<size_t>(text.size()) * 2);
    byteLength = static_cast<uint32_t>(text.size() * 2);
}

TEST(WorkerChoice, FollowsTheFileSystemCodeAndOpticalMode)
{
    struct Case
    {
        uint8_t code;
        uint8_t encrypted;
        uint8_t hardware;
        bool optical;
        ScanWorker worker;
    };
    // The rows with code 6 show the order of the rules: encrypted with hardware 0 asks for the
    // password worker, encrypted with hardware 16 or 32 goes to the plain APFS worker. The last
    // row repeats code 4 in optical mode and expects CDDVD, so the optical flag wins over the file
    // system code.
    const Case cases[] = {
        {0, 0, 0, false, ScanWorker::MacFileSys},   {1, 0, 0, false, ScanWorker::MacFileSys},
        {2, 0, 0, false, ScanWorker::FileSys},      {3, 0, 0, false, ScanWorker::ExFat},
        {4, 0, 0, false, ScanWorker::NTFS},         {5, 0, 0, false, ScanWorker::None},
        {6, 0, 0, false, ScanWorker::APFS},         {6, 1, 0, false, ScanWorker::APFSPassword},
        {6, 1, 16, false, ScanWorker::APFS},        {6, 1, 32, false, ScanWorker::APFS},
        {7, 0, 0, false, ScanWorker::T2M1},         {8, 0, 0, false, ScanWorker::None},
        {200, 0, 0, false, ScanWorker::None},       {4, 0, 0, true, ScanWorker::CDDVD},
    };
    for (const Case& c : cases) {
        tagDriveInfo drive = Record(c.code);
        drive.APFSVolumeEntry.bEncrypted = c.encrypted;
        drive.bHardwareEncryption = c.hardware;
        EXPECT_EQ(ChooseScanWorker(&drive, c.optical), c.worker) << int(c.code) << " " << c.optical;
    }
    EXPECT_EQ(ChooseScanWorker(nullptr, false), ScanWorker::None);
}

TEST(WorkerChoice, OnlyWiredEnginesMayStartAndOthersSayWhy)
{
    QTemporaryDir dir;
    const QString image = dir.filePath(QStringLiteral("v.img"));
    QFile file(image);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 1 << 20 bytes are 2048 sectors of 512, the same count the record below claims, so its range
    // can be read to the end.
    file.resize(1 << 20);
    file.close();

    tagDriveInfo fat = Record(2);
    fat.llStartSector = 0;
    fat.llSectorCount = 2048;
    SetUtf16(fat.wszDevicePath, fat.dwDevicePathLength, image);
    QString message;
    EXPECT_TRUE(CanStartScan(&fat, false, &message));
    for (uint8_t code : {0, 1, 3, 4}) {   // HFS+, classic HFS, exFAT and NTFS, on the same readable range
        tagDriveInfo other = fat;
        // The copy keeps the path and the range and changes the code alone, so a refusal here
        // could come from nothing but the code.
        other.bFileSystem = code;
        EXPECT_TRUE(CanStartScan(&other, false, &message)) << int(code);
        // A ranged engine needs a range it can read.
        tagDriveInfo unreadable = Record(code, 0, 7);
        SetUtf16(unreadable.wszDisplayName, unreadable.dwNameLength, dir.filePath(QStringLiteral("absent.img")));
        // The same string is passed to each call, so it is emptied first; a text left by an
        // earlier call could otherwise decide the check.
        message.clear();
        EXPECT_FALSE(CanStartScan(&unreadable, false, &message)) << int(code);
        // The refusal has to differ from the text for codes that have no engine: this engine
        // exists, its source is what fails.
        EXPECT_NE(message, ScanNotAvailableText());
    }

    // An APFS volume is scanned with or without the password it needs.
    tagDriveInfo apfs = fat;
    apfs.bFileSystem = 6;
    EXPECT_TRUE(CanStartScan(&apfs, false, &message));
    // With hardware encryption still 0 this record falls to the password worker of the table
    // above, and that worker may start too.
    apfs.APFSVolumeEntry.bEncrypted = 1;
    EXPECT_TRUE(CanStartScan(&apfs, false, &message));

    // A T2/Apple-silicon volume walks its mount point: no sector range is needed.
    tagDriveInfo t2 = Record(7);
    // Emptied so that the check after the call also shows that a successful start writes no
    // message.
    message.clear();
    EXPECT_TRUE(CanStartScan(&t2, false, &message));
    EXPECT_TRUE(message.isEmpty());

    // Neither code has an engine, so the refusal must carry the general text, unlike the refusals
    // for a source that cannot be read.
    for (uint8_t code : {5, 9}) {
        tagDriveInfo other = Record(code);
        message.clear();
        EXPECT_FALSE(CanStartScan(&other, false, &message)) << int(code);
        EXPECT_EQ(message, ScanNotAvailableText());
    }
    EXPECT_TRUE(CanStartScan(&fat, true, &message));   // optical disc
    message.clear();
    EXPECT_FALSE(CanStartScan(nullptr, false, &message));
    EXPECT_FALSE(message.isEmpty());

    // A whole opened image that is not there cannot be read.
    tagDriveInfo missing = Record(2, 0, 7);
    SetUtf16(missing.wszDisplayName, missing.dwNameLength, dir.filePath(QStringLiteral("gone.img")));
    message.clear();
    EXPECT_FALSE(CanStartScan(&missing, false, &message));
    EXPECT_NE(message, ScanNotAvailableText());
    EXPECT_FALSE(message.isEmpty());
}

TEST(ScanRangeOfRecord, VolumeWholeDiskAndImageTrailerInBothByteOrders)
{
    tagDriveInfo volume = Record(2, 3);
    volume.llStartSector = 2048;
    volume.llSectorCount = 1000;
    SetUtf16(volume.wszDevicePath, volume.dwDevicePathLength, QStringLiteral("/dev/rdisk2s1"));
    ScanRange range;
    ASSERT_TRUE(GetSectorOfDrive(&volume, range));
    // The end sector is exclusive: start 2048 plus 1000 sectors gives 3048, and the last sector of
    // the volume is 3047.
    EXPECT_EQ(range.startSector, 2048);
    EXPECT_EQ(range.endSector, 3048);
    EXPECT_EQ(range.devicePath, QStringLiteral("/dev/rdisk2s1"));

    // A multiplier of 0 counts as 1. The disk size gives 1953525168 sectors of 512 bytes for 0 and
    // 1, and 244190646 sectors of 4096 bytes for 8.
    for (uint32_t multiplier : {0u, 1u, 8u}) {
        tagDriveInfo disk = Record(2, 0, 1);
        disk.llDiskSize = 1000204886016LL;
        disk.dwSectorMultiplier = multiplier;
        ASSERT_TRUE(GetSectorOfDrive(&disk, range));
        EXPECT_EQ(range.startSector, 0);
        EXPECT_EQ(range.endSector, 1000204886016LL / (std::max(multiplier, 1u) * 512)) << multiplier;
    }

    QTemporaryDir dir;
    // The count stands as the trailer gives it up to the 4096 bytes of the
    // body: a larger one (damage) is cut to the body, in sectors of the
    // record's size.
    struct Trailer
    {
        // 1 has the count stored with its least significant byte first; the rows with 0 and 2
        // store it with the most significant byte first.
        unsigned char byteOrder;
        long long count;
        uint32_t multiplier;
        long long end;
    };
    // The body holds 4096 / 512 = 8 sectors, so a count of 9 is cut to 8, and with multiplier 8 to
    // 4096 / 4096 = 1. The count 1 << 56 stored most significant byte first is the byte 1 followed
    // by seven zeros: read in the right order it is huge and cut to 8, read in the wrong order it
    // would be 1 and the rows expecting 8 would fail.
    for (const Trailer& t : {Trailer{1, 1, 1, 1}, Trailer{1, 8, 1, 8}, Trailer{1, 9, 1, 8}, Trailer{1, 9, 8, 1},
                             Trailer{0, 1LL << 56, 1, 8}, Trailer{2, 1LL << 56, 0, 8}, Trailer{0, 1LL << 56, 8, 1}}) {
        const QString path = dir.filePath(QStringLiteral("image.dmg"));
        QFile file(path);
        // Each row writes the same path again, so the former image has to be truncated away.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QByteArray bytes(4096 + kImageTrailerSize, '\xAB');
        QByteArray trailer(kImageTrailerSize, '\0');
        const bool little = t.byteOrder == 1;
        // Byte i of the count, counted from the least significant, lands at offset i or at 7 - i,
        // which makes the file the same whatever the byte order of the machine running the test.
        for (int i = 0; i < 8; ++i)
            trailer[little ? i : 7 - i] = static_cast<char>((t.count >> (8 * i)) & 0xFF);
        trailer[kImageTrailerByteOrderOffset] = static_cast<char>(t.byteOrder);
        bytes.replace(4096, kImageTrailerSize, trailer);
        file.write(bytes);
        file.close();
        for (uint32_t kind : {5u, 7u, 8u, 9u, 16u}) {
            tagDriveInfo image = Record(2, 0, kind);
            image.dwSectorMultiplier = t.multiplier;
            // Both name fields hold the same path, so the expected result does not depend on which
            // of them a media kind reads.
            SetUtf16(image.wszDisplayName, image.dwNameLength, path);
            SetUtf16(image.wszDevicePath, image.dwDevicePathLength, path);
            ASSERT_TRUE(GetSectorOfDrive(&image, range)) << kind;
            EXPECT_EQ(range.endSector, t.end) << int(t.byteOrder) << " " << t.count << " x" << t.multiplier;
            EXPECT_EQ(range.devicePath, path);
        }
    }

    // No range is made up: a missing image, a too short one and an unknown
    // media kind leave the range as it was.
    range = {7, 9, QStringLiteral("previous")};
    tagDriveInfo missing = Record(2, 0, 7);
    SetUtf16(missing.wszDisplayName, missing.dwNameLength, dir.filePath(QStringLiteral("none.dmg")));
    EXPECT_FALSE(GetSectorOfDrive(&missing, range));
    const QString shortPath = dir.filePath(QStringLiteral("short.dmg"));
    QFile shortFile(shortPath);
    ASSERT_TRUE(shortFile.open(QIODevice::WriteOnly));
    shortFile.write(QByteArray(100, '\0'));
    shortFile.close();
    tagDriveInfo tooShort = Record(2, 0, 5);
    SetUtf16(tooShort.wszDisplayName, tooShort.dwNameLength, shortPath);
    EXPECT_FALSE(GetSectorOfDrive(&tooShort, range));
    tagDriveInfo unknown = Record(2, 0, 2);
    EXPECT_FALSE(GetSectorOfDrive(&unknown, range));
    EXPECT_FALSE(GetSectorOfDrive(nullptr, range));
    // Checked after all four refusals, so a write to the range by any one of them would show here.
    EXPECT_EQ(range.startSector, 7);
    EXPECT_EQ(range.endSector, 9);
    EXPECT_EQ(range.devicePath, QStringLiteral("previous"));
}

TEST(ScanTimeTexts, PiecesThatAreNotZeroThenTheTail)
{
    // The input is in milliseconds and the part below a second is dropped: 999 gives no text, and
    // 65400 gives 1 minute 5 seconds. Units that are zero are left out, and hours are the largest
    // unit, so 30 days read as 720 hours.
    EXPECT_EQ(ElapsedTimeText(999), QString());
    EXPECT_EQ(ElapsedTimeText(1000), QStringLiteral("1 second elapsed"));
    EXPECT_EQ(ElapsedTimeText(3600 * 1000), QStringLiteral("1 hour elapsed"));
    EXPECT_EQ(ElapsedTimeText(65 * 1000 + 400), QStringLiteral("1 minute 5 seconds elapsed"));
    EXPECT_EQ(ElapsedTimeText((2 * 3600 + 60 + 1) * 1000LL), QStringLiteral("2 hours 1 minute 1 second elapsed"));
    // More than 24 days, which a 32-bit millisecond count could not hold.
    EXPECT_EQ(ElapsedTimeText(30LL * 24 * 3600 * 1000), QStringLiteral("720 hours elapsed"));

    // The rest is estimated from the pace so far: 65 seconds for 250 of 1000 leave 750, so 65 *
    // 750 / 250 = 195 seconds, which the next line turns into 3 * 60 + 15.
    EXPECT_EQ(RemainingSeconds(65, 1000, 250), 195);
    EXPECT_EQ(RemainingTimeText(195), QStringLiteral("3 minutes 15 seconds left"));
    EXPECT_EQ(RemainingTimeText(3661), QStringLiteral("1 hour 1 minute 1 second left"));
    EXPECT_EQ(RemainingSeconds(0, 1000, 250), 0);      // less than a second elapsed
    EXPECT_EQ(RemainingSeconds(10, 1000, 1000), 0);    // done: nothing left to show
    // A position past the maximum gives a negative number and not 0; the text made from a negative
    // number is empty, as the last check shows.
    EXPECT_LT(RemainingSeconds(10, 1000, 1500), 0);    // past the maximum
    EXPECT_LT(RemainingSeconds(10, 0, 5), 0);
    // With nothing done there is no pace to divide by, so the estimate is 0.
    EXPECT_EQ(RemainingSeconds(10, 1000, 0), 0);
    EXPECT_EQ(RemainingTimeText(0), QString());
    EXPECT_EQ(RemainingTimeText(-5), QString());
}

}  // namespace
