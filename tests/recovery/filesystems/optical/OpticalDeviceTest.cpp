/*
 * Checks how optical drives are recognised and how disc images stand in for them. The probing
 * tests put a device with canned command replies under a made-up path, let CCDInfo::TestDevice
 * question it and inspect the drive record that results; what a test does not can is answered from
 * jr.iso, so only the canned reply sets the drive apart from an ordinary disc. The other tests
 * enumerate a folder of images as drives, parse cue sheets into track tables, and compare sector
 * reads with the image's own bytes. Device overrides and the disk list outlive a single object, so
 * the tests take their entries out again.
 */
#include "OpticalHarness.h"

#include "platform/disk/DiskFacts.h"
#include "platform/optical/OpticalImageDevice.h"
#include "tests/support/TestDiskNames.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A drive that answers chosen MMC commands with canned replies (status and
// bytes, the reply's own length field as it stands) and everything else
// from a disc image.
class CannedDevice : public OpticalDevice
{
public:
    // A reply shorter than the caller's buffer is followed by zeros and a longer one is cut, so a
    // test gives just the bytes that matter to it.
    struct Answer
    {
        int status = Good;
        QByteArray bytes;
    };

    explicit CannedDevice(const QString& image) : m_media(OpticalImageDevice::Open(image)) {}

    int Command(const uint8_t* cdb, int cdbLength, uint8_t* data, uint32_t length, uint8_t* sense) override
    {
        ++commands;
        // The operation code goes in the high byte; for 0x43 the low byte holds the format from
        // the command's third byte, so each kind of table can be answered apart. Format 0 of 0x43
        // gives 0x4300, while 0x46 gives 0x4600 whatever its other bytes are.
        const int key = cdb[0] << 8 | (cdb[0] == 0x43 ? (cdb[2] & 0x0F) : 0);
        if (answers.contains(key)) {
            const Answer& a = answers[key];
            std::memset(data, 0, length);
            std::memcpy(data, a.bytes.constData(), std::min<size_t>(length, size_t(a.bytes.size())));
            // A refusal carries all-zero sense data, so the caller can't learn a reason from it
            // and never sees stale bytes.
            if (a.status == CheckCondition && sense)
                std::memset(sense, 0, 18);
            return a.status;
        }
        // Without an image a command that has no canned reply fails as an interface error, while
        // the canned ones still work.
        return m_media ? m_media->Command(cdb, cdbLength, data, length, sense) : InterfaceError;
    }
    uint32_t BlockSize() const override { return m_media ? m_media->BlockSize() : 2048; }
    bool ReadBlocks(uint64_t lba, uint32_t count, uint8_t* out) override
    {
        return m_media && m_media->ReadBlocks(lba, count, out);
    }

    QHash<int, Answer> answers;
    int commands = 0;

private:
    std::unique_ptr<OpticalDevice> m_media;
};

// Builds the bare 8-byte header of a configuration reply. The first four bytes are a big-endian
// length that counts what follows them, hence 4, and the last two are the current profile: 0x2B is
// stored as 00 2B.
QByteArray Configuration(int profile)
{
    QByteArray r(8, '\0');
    r[3] = 4;
    r[6] = char(profile >> 8);
    r[7] = char(profile);
    return r;
}

// Probes the -J -R image through a canned device made by `prepare`.
struct CannedProbe
{
    // The whole probe happens in the constructor. The factory copies `prepare` and the image path,
    // but what a test's lambda captured by reference must still live when the device is made.
    explicit CannedProbe(const std::function<void(CannedDevice&)>& prepare)
    {
        const QString path = QStringLiteral("/canned/drive");
        const QString image = OpticalImage(QStringLiteral("jr.iso"));
        OpticalDevices::Override(path, [=] {
            auto device = std::make_unique<CannedDevice>(image);
            prepare(*device);
            return std::unique_ptr<OpticalDevice>(std::move(device));
        });
        // The name differs from the one OpticalHarness::Probe registers for images, so the two
        // ways of probing don't meet.
        harness.info->TestDevice(QStringLiteral("disk71"), path);
        harness.info->m_pSelectedDrive = harness.info->m_pDriveHead;
        // The factory is withdrawn as soon as the record exists, so the path stops making devices
        // from this test's replies.
        OpticalDevices::Override(path, nullptr);
    }
    // Null when the probe added no drive. The record is reached through the harness's CCDInfo, so
    // use it only while this object lives.
    _CD_DRIVE_RECORD* drive() const { return harness.info->m_pDriveHead; }
    OpticalHarness harness;
};

} // namespace

TEST(OpticalDrive, ProfilesNameTheMediaAndItsClass)
{
    struct Case
    {
        int profile;
        const char* media;
        // 1 for the CD profiles, 3 for the BD ones, and 2 for the DVD ones as well as for a
        // profile that has no name.
        int mediaClass;
    };
    const Case cases[] = {
        {0x08, "CD-ROM", 1},   {0x0A, "CD-RW", 1},     {0x10, "DVD-ROM", 2},  {0x1B, "DVD+R", 2},
        {0x2B, "DVD+R/DL", 2}, {0x40, "BD-ROM", 3},    {0x41, "BD-R SRM", 3}, {0x42, "BD-R RRM", 3},
        {0x43, "BD-RE", 3},    {0x51, "InValid", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile);
        // Only the profile is canned. The table of contents and the sectors still come from
        // jr.iso, which is why every case expects the same file systems.
        CannedProbe probe([&](CannedDevice& d) { d.answers[0x4600] = {OpticalDevice::Good, Configuration(c.profile)}; });
        ASSERT_NE(probe.drive(), nullptr);
        EXPECT_STREQ(probe.drive()->szMediaType, c.media);
        EXPECT_EQ(probe.drive()->bMediaClass, c.mediaClass);
        // Any readable medium is read: a DVD or unknown profile as 2048-byte sectors.
        ASSERT_NE(probe.drive()->pSessions, nullptr);
        EXPECT_STREQ(probe.drive()->pSessions->szFileSystemName, "ISO 9660+Joliet");
        // The mode text follows the class, not the name: 0x51 is "InValid" but has class 2, so
        // "DVD Mode" is expected.
        EXPECT_STREQ(probe.drive()->szModeText,
                     c.mediaClass == 1 ? "Mode 1" : c.mediaClass == 3 ? "BD Mode" : "DVD Mode");
    }
}

TEST(OpticalDrive, EmptyDiscsAndRefusedTablesAreBlank)
{
    QByteArray empty(34, '\0');
    // The length field leaves out its own two bytes: 34 - 2 = 32.
    empty[1] = 32;   // disc status 0: empty
    CannedProbe blank([&](CannedDevice& d) { d.answers[0x5100] = {OpticalDevice::Good, empty}; });
    ASSERT_NE(blank.drive(), nullptr);
    EXPECT_EQ(blank.drive()->dwBlankMedia, 1);
    EXPECT_EQ(blank.drive()->nHasData, 0);
    EXPECT_EQ(blank.drive()->pSessions, nullptr);

    // Refusing only format 0 of the table still leaves a drive record, marked blank.
    CannedProbe refused([&](CannedDevice& d) { d.answers[0x4300] = {OpticalDevice::CheckCondition, QByteArray()}; });
    ASSERT_NE(refused.drive(), nullptr);
    EXPECT_EQ(refused.drive()->dwBlankMedia, 1);

    // When the disc information itself is refused, no drive is added at all, unlike the blank disc
    // above.
    CannedProbe noMedium([&](CannedDevice& d) { d.answers[0x5100] = {OpticalDevice::CheckCondition, QByteArray()}; });
    EXPECT_EQ(noMedium.drive(), nullptr);
}

// Reported lengths far beyond the replies' buffers are cut to the buffers.
TEST(OpticalDrive, OverLongReportedLengthsStayInTheirBuffers)
{
    CannedProbe probe([&](CannedDevice& d) {
        QByteArray info(34, '\0');
        // A length of 0xFFFF plus the two bytes of the field itself claims 65537 bytes, though the
        // reply holds 34.
        info[0] = char(0xFF);
        info[1] = char(0xFF);
        // 0x0E is binary 1110: the low two bits, 2, are the disc status and the next two, 3, the
        // state of the last session.
        info[2] = 0x0E;   // finalised, last session complete
        info[3] = 1;
        info[4] = 1;
        info[5] = 1;
        info[6] = 1;
        d.answers[0x5100] = {OpticalDevice::Good, info};
        QByteArray track(48, '\0');
        track[0] = char(0xFF);
        track[1] = char(0xFF);
        track[2] = 1;
        track[3] = 1;
        track[6] = 1;
        // The track size is big-endian in bytes 24 to 27: 3 * 256 + 0xF5 = 1013, or 0x3F5. Finding
        // it in the record shows that the real fields survive the cut.
        track[27] = char(0xF5);   // 1013 sectors... of a reply claiming 65537 bytes
        track[26] = 3;
        d.answers[0x5200] = {OpticalDevice::Good, track};
    });
    ASSERT_NE(probe.drive(), nullptr);
    ASSERT_NE(probe.drive()->pTocTracks, nullptr);
    EXPECT_EQ(probe.drive()->pTocTracks->dwSize, 0x3F5u);
}

TEST(OpticalDrive, MixedAudioAndDataTableOfContents)
{
    CannedProbe probe([&](CannedDevice& d) {
        // Track 1 audio (control 0), track 2 data (control 4).
        QByteArray toc(4 + 3 * 8, '\0');
        // The table is a 4-byte header and three 8-byte entries, 28 bytes, and its length leaves
        // out its own two: 26.
        toc[1] = char(toc.size() - 2);
        toc[2] = 1;
        toc[3] = 2;
        const int controls[3] = {0x10, 0x14, 0x14};
        // The third entry, 0xAA, is the lead-out that closes the table and not a track. All start
        // addresses stay zero, as only the control bits matter here.
        const int numbers[3] = {1, 2, 0xAA};
        for (int i = 0; i < 3; ++i) {
            toc[4 + 8 * i + 1] = char(controls[i]);
            toc[4 + 8 * i + 2] = char(numbers[i]);
        }
        d.answers[0x4300] = {OpticalDevice::Good, toc};
    });
    ASSERT_NE(probe.drive(), nullptr);
    // 3 stands for a disc with both audio and data tracks.
    EXPECT_EQ(probe.drive()->bVolumeKind, 3);
}

// The test backend's image folder: its .iso and .bin files are the optical
// drives, each under the BSD name the registry gives it.
TEST(OpticalDrive, ImageFolderShowsDiscImagesAsDrives)
{
    const QTemporaryDir folder;
    ASSERT_TRUE(QFile::copy(OpticalImage(QStringLiteral("jr.iso")), folder.path() + QStringLiteral("/disc.iso")));
    // A decoy: a file of 1 MiB whose ending is neither .iso nor .bin must not turn up as an
    // optical drive.
    QFile other(folder.path() + QStringLiteral("/disk.img"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write(QByteArray(1 << 20, '\0'));
    other.close();
    DiskFacts::SetImageFolder(folder.path());
    DiskFacts::Rescan();
    CCDInfo info;
    info.EnumCDDrivesandLetters();
    {
        // Forget the folder's disks without listing the machine's.
        const NoMachineDisks none;
        // The rescan has to run while `none` is alive. The checks below use what `info` gathered
        // before it.
        DiskFacts::Rescan();
    }

    ASSERT_NE(info.m_pDriveHead, nullptr);
    // No second drive, so disk.img was left out.
    EXPECT_EQ(info.m_pDriveHead->pNext, nullptr);
    EXPECT_EQ(info.m_bDataDriveCount, 1);
    const QString bsd = QString::fromUtf8(info.m_pDriveHead->szDriveName);
    EXPECT_TRUE(bsd.startsWith(QLatin1String("disk")));
    EXPECT_EQ(QString::fromUtf8(info.m_pDriveHead->szDevicePath), QStringLiteral("/dev/r") + bsd);
    EXPECT_STREQ(info.m_pDriveHead->szVolumeName, "TESTDISC");
    EXPECT_STREQ(info.m_pDriveHead->pSessions->szFileSystemName, "ISO 9660+Joliet");
}

// Cue sheets of a raw image of 1000 frames: the tracks they give (session,
// start, size, mode; 0 audio) or their refusal.
TEST(OpticalDrive, CueSheetsGiveTheTracksOfTheirImage)
{
    struct Case
    {
        const char* sheet;
        const char* tracks;   // "session:start:size:mode" each, or "refused"
    };
    // Times are minutes:seconds:frames with 75 frames a second. In the second sheet INDEX 01 of
    // track 2 is 4 * 75 = 300 and that of track 3 is 750, giving sizes 300, 450 and 250; the INDEX
    // 00 at 225 does not end track 1, so a pregap counts with the track before it. The refusal at
    // 00:14:00 is frame 1050 of an image of 1000, and frame 75 is out of range because frames run
    // from 0 to 74.
    const Case cases[] = {
        {"FILE \"disc.bin\" BINARY\n TRACK 01 MODE1/2352\n  INDEX 01 00:00:00\n", "1:0:1000:1"},
        {"REM COMMENT x\r\nFILE \"DISC.BIN\" BINARY\r\n TRACK 01 AUDIO\r\n  INDEX 01 00:00:00\r\n"
         " TRACK 02 AUDIO\r\n  INDEX 00 00:03:00\r\n  INDEX 01 00:04:00\r\n TRACK 03 MODE2/2352\r\n  INDEX 01 00:10:00\r\n",
         "1:0:300:0 1:300:450:0 1:750:250:2"},
        {"FILE disc.bin BINARY\nREM SESSION 01\nTRACK 1 AUDIO\nINDEX 01 00:00:00\nREM SESSION 02\nTRACK 2 MODE1/2352\n"
         "INDEX 01 00:02:00\n",
         "1:0:150:0 2:150:850:1"},
        {"FILE \"other.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n", "refused"},
        {"FILE \"disc.bin\" BINARY\nTRACK 01 MODE1/2048\nINDEX 01 00:00:00\n", "refused"},
        {"FILE \"disc.bin\" BINARY\nTRACK 01 AUDIO\nPREGAP 00:02:00\nINDEX 01 00:00:00\n", "refused"},
        {"FILE \"disc.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 01 00:00:00\n", "refused"},
        {"FILE \"disc.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:14:00\n", "refused"},   // past the image
        {"FILE \"disc.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:75\n", "refused"},
        {"FILE \"disc.bin\" BINARY\nTRACK 02 AUDIO\nINDEX 01 00:00:00\n", "refused"},
        {"FILE \"disc.bin\" BINARY\nTRACK 01 AUDIO\nTRACK 02 AUDIO\nINDEX 01 00:00:00\n", "refused"},
        {"FILE \"disc.bin\" BINARY\nFILE \"disc.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n", "refused"},
        {"", "refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sheet);
        // A fresh table for each sheet, so no track of an earlier case can be counted.
        OpticalImageTable table;
        QStringList tracks;
        if (OpticalImageTable::ReadCueSheet(c.sheet, QStringLiteral("disc.bin"), 1000, &table)) {
            for (const OpticalImageTrack& t : table.tracks)
                tracks << QStringLiteral("%1:%2:%3:%4").arg(t.session).arg(t.start).arg(t.size).arg(t.mode);
        } else {
            tracks << QStringLiteral("refused");
        }
        EXPECT_EQ(tracks.join(QLatin1Char(' ')), QString::fromLatin1(c.tracks));
    }
}

// Sectors read in one go are those read one at a time: the frames wrapped
// around a cooked image's sectors (into a buffer that held other bytes), the
// frames of a raw image, and the user data alone; a read that runs past the
// end gives nothing.
TEST(OpticalDrive, ImageSectorsReadInOneGoAreThoseReadOneByOne)
{
    for (const int mode : {1, 2}) {
        // The two buffers start with different bytes. They can only end equal if the wrapping
        // writes all 2352 bytes, which WrapImage relies on when it reuses one frame.
        QByteArray clean(2352, '\0'), used(2352, '\x5A');
        const QByteArray user(2048, '\x11');
        WrapRawFrame(1234, mode, reinterpret_cast<const uint8_t*>(user.constData()),
                     reinterpret_cast<uint8_t*>(clean.data()));
        WrapRawFrame(1234, mode, reinterpret_cast<const uint8_t*>(user.constData()),
                     reinterpret_cast<uint8_t*>(used.data()));
        EXPECT_EQ(used, clean) << "mode " << mode;
    }

    const QTemporaryDir folder;
    const QString cooked = OpticalImage(QStringLiteral("jr.iso"));
    const QString raw = WrapImage(cooked, 2, folder.path());
    QFile file(cooked);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const uint32_t sectors = uint32_t(bytes.size() / 2048);
    constexpr uint32_t first = 16, count = 40;
    // Keeps the 40 sectors from 16 on inside the image, so that a failed read below can't be
    // blamed on its end.
    ASSERT_GT(sectors, first + count);
    for (const QString& image : {cooked, raw}) {
        SCOPED_TRACE(image.toStdString());
        const std::unique_ptr<OpticalDevice> device = OpticalImageDevice::Open(image);
        ASSERT_TRUE(device);
        ASSERT_EQ(device->BlockSize(), 2352u);
        // Different fill letters, so bytes that neither read touches show up as a difference.
        QByteArray together(int(count * 2352), 'x'), alone(int(count * 2352), 'y');
        ASSERT_TRUE(device->ReadBlocks(first, count, reinterpret_cast<uint8_t*>(together.data())));
        for (uint32_t i = 0; i < count; ++i)
            ASSERT_TRUE(device->ReadBlocks(first + i, 1, reinterpret_cast<uint8_t*>(alone.data()) + i * 2352));
        EXPECT_EQ(together, alone);
        // User data follows 12 sync and 4 header bytes in mode 1, which the cooked image is given,
        // and 8 more subheader bytes in the mode 2 frames of the raw one.
        const int userAt = image == raw ? 24 : 16;
        for (uint32_t i = 0; i < count; ++i)
            ASSERT_EQ(together.mid(int(i * 2352) + userAt, 2048), bytes.mid(int((first + i) * 2048), 2048)) << i;

        QByteArray data(int(count * 2048), 'z');
        const bool direct = device->ReadUserData(first, count, reinterpret_cast<uint8_t*>(data.data()));
        // Only the cooked image offers user data directly; for the raw one the call returns false
        // and the caller has to take whole frames.
        EXPECT_EQ(direct, image == cooked);
        if (direct)
            EXPECT_EQ(data, bytes.mid(int(first * 2048), int(count * 2048)));

        // The last two sectors can be read. One sector more, or a start just past the end, must
        // fail as a whole.
        EXPECT_TRUE(device->ReadBlocks(sectors - 2, 2, reinterpret_cast<uint8_t*>(together.data())));
        EXPECT_FALSE(device->ReadBlocks(sectors - 2, 3, reinterpret_cast<uint8_t*>(together.data())));
        EXPECT_FALSE(device->ReadBlocks(sectors, 1, reinterpret_cast<uint8_t*>(together.data())));
        // This tells something for the cooked image only, as the raw one refuses user data at any
        // place.
        EXPECT_FALSE(device->ReadUserData(sectors - 2, 3, reinterpret_cast<uint8_t*>(data.data())));
    }
}
