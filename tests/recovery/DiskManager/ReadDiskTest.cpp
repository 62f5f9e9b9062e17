/*
 * Checks the functions that read sectors from a disk or an image against a file whose words hold
 * their own offsets, so the data read shows where it came from. The ReadFamily fixture writes that
 * file, makes it the current source and clears shared state afterwards. Sector addresses count
 * units of multiplier * 512 bytes on every route tested: a path, an open descriptor, the current
 * source, or a reader library for a device that cannot be opened. A current drive in fragments
 * redirects reads inside it, and decryption works on bytes already read.
 */
#include "platform/disk/DeviceNames.h"
#include "platform/disk/DiskReaderLibrary.h"
#include "recovery/DiskManager/ApfsSectorDecryptor.h"
#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/DiskManager/RecordFields.h"
#include "recovery/DiskManager/SourceReaders.h"
#include "recovery/DiskManager/VolumeFragments.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/apfs/QAPFS.h"
#include "tests/recovery/DiskManager/DiskImages.h"
#include "tests/support/OpenWatch.h"
#include "tests/support/TestTree.h"

#include <QProcess>
#include <QVector>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <thread>

namespace {

// A file whose every 4-byte word holds its own byte offset.
QByteArray CountingBytes(int size)
{
    QByteArray bytes(size, '\0');
    // A size that is no multiple of 4 leaves its last bytes zero. The word at byte 1536 holds
    // 1536, so a single value tells which offset was read.
    for (int i = 0; i + 4 <= size; i += 4)
        memcpy(bytes.data() + i, &i, 4);
    return bytes;
}

// Reads the expected bytes with the dd tool, so that the reference does not depend on the code
// under test. skip counts blocks of blockSize, just as a sector counts units: block size 4096 and
// skip 3 start at byte 12288. At the end of the file the result is shorter than asked.
QByteArray Dd(const QString& file, int blockSize, long long skip, int count)
{
    QProcess dd;
    dd.start(QStringLiteral("dd"), {QStringLiteral("if=") + file, QStringLiteral("bs=") + QString::number(blockSize),
                                    QStringLiteral("skip=") + QString::number(skip),
                                    QStringLiteral("count=") + QString::number(count), QStringLiteral("status=none")});
    dd.waitForFinished();
    return dd.readAllStandardOutput();
}

class ReadFamily : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_file = m_tree.Write(QStringLiteral("source.img"), CountingBytes(256 * 1024));
        pApp.m_strSourcePath = m_file;
    }
    // Runs after a failed assertion too, so one test's state does not reach the next. Tests point
    // the current drive at their own locals and install a reader that refers to one, so both must
    // be cleared once the test body has ended.
    void TearDown() override
    {
        pApp.m_bSIPEnabled = 0;
        pApp.m_bKextAllowed = 0;
        pApp.m_strSourcePath.clear();
        pApp.m_pCurrentDrive = nullptr;
        vezizuv::SetReader({});
        DeviceNames::Unregister(QStringLiteral("disk907"));
        DeviceNames::Unregister(QStringLiteral("disk907s2"));
    }

    TestTree m_tree;
    QString m_file;
};

// Each member must return the byte count and the same bytes as dd. The buffer is zeroed between
// calls; otherwise a call that placed nothing would still match what the previous one left.
TEST_F(ReadFamily, EveryMemberReadsTheOffsetDdReadsForMultipliersOneAndEight)
{
    for (unsigned int multiplier : {1u, 8u}) {
        const unsigned int unit = multiplier * 512;
        for (long long sector : {0LL, 3LL, 17LL}) {
            const QByteArray expected = Dd(m_file, static_cast<int>(unit), sector, 1);
            // Guards the memcmp below, which reads unit bytes from expected.
            ASSERT_EQ(expected.size(), static_cast<int>(unit));
            QVector<unsigned char> buffer(static_cast<int>(unit), 0);
            auto same = [&] { return memcmp(buffer.constData(), expected.constData(), unit) == 0; };

            QString path = m_file;
            EXPECT_EQ(_ReadDisk(multiplier, path.data(), sector, buffer.data(), unit), static_cast<int>(unit));
            EXPECT_TRUE(same()) << multiplier << " " << sector;
            buffer.fill(0);
            EXPECT_EQ(_ReadDisk(multiplier, m_file, sector, buffer.data(), unit, 0), static_cast<int>(unit));
            EXPECT_TRUE(same());
            buffer.fill(0);
            EXPECT_EQ(_ReadDisk(multiplier, false, m_file, sector, buffer.data(), unit, 0), static_cast<int>(unit));
            EXPECT_TRUE(same());
            buffer.fill(0);
            const int fd = OpenDisk(m_file);
            // A descriptor of 0 would not do here, because the path members take 0 as none given.
            ASSERT_GT(fd, 0);
            EXPECT_EQ(_ReadDisk(multiplier, fd, sector, buffer.data(), unit), unit);
            EXPECT_TRUE(same());
            CloseDisk(fd);
            buffer.fill(0);
            EXPECT_EQ(ReadFromFile(multiplier, sector, buffer.data(), 1), static_cast<int>(unit));
            EXPECT_TRUE(same());
        }
    }
    // Sector 3 sits at 1,536 bytes with multiplier 1 and at 12,288 with 8.
    unsigned char word[4];
    _ReadDisk(1, m_file, 3, word, 4, 0);
    EXPECT_EQ(*reinterpret_cast<uint32_t*>(word), 1536u);
    _ReadDisk(8, m_file, 3, word, 4, 0);
    EXPECT_EQ(*reinterpret_cast<uint32_t*>(word), 12288u);
}

// A volume found inside a file in fragments: while its record (or a copy of it)
// is the current drive, its sectors are read where the fragments lie, what lies
// outside it where it is; a volume marked as in fragments whose fragments are not
// known reads nothing.
TEST_F(ReadFamily, AVolumeInFragmentsIsReadThroughThem)
{
    const QByteArray source = CountingBytes(256 * 1024);
    tagDriveInfo volume{};
    volume.dwVolumeKind = 1;
    volume.dwDevicePathLength = PutUtf16(volume.wszDevicePath, 64, m_file);
    volume.llStartSector = 64;   // bytes 32 KiB to 64 KiB, its second half at 128 KiB
    volume.llSectorCount = 64;
    // Each fragment is its offset in the volume, its offset in the source and its length, in
    // bytes. The volume's second 16 KiB thus lie at 128 KiB in the file instead of at 48 KiB.
    SetVolumeFragments(&volume, {{0, 32 * 1024, 16 * 1024}, {16 * 1024, 128 * 1024, 16 * 1024}});
    const auto read = [](long long sector, unsigned long count) {
        QByteArray bytes(static_cast<int>(count * 512), '\0');
        if (!ReadSourceSectors(1, true, sector, count, reinterpret_cast<unsigned char*>(bytes.data()), 0))
            return QByteArray();
        return bytes;
    };
    pApp.m_pCurrentDrive = &volume;
    EXPECT_EQ(read(64, 8), source.mid(32 * 1024, 4096));
    // Sector 88 is 12 KiB into the volume, so 4 KiB come from the rest of the first fragment and 4
    // KiB from the start of the second.
    EXPECT_EQ(read(88, 16), source.mid(44 * 1024, 4096) + source.mid(128 * 1024, 4096));
    // Sector 120 is 28 KiB into the volume and is read at 140 KiB. From sector 128 on the read has
    // left the volume and goes on in place, at 64 KiB.
    EXPECT_EQ(read(120, 16), source.mid(140 * 1024, 4096) + source.mid(64 * 1024, 4096));
    EXPECT_EQ(read(0, 8), source.mid(0, 4096));
    tagDriveInfo copy = volume;
    // Fragments are kept per record, so the copy, which has its own address, needs this call
    // before it can be read through them.
    TakeVolumeFragmentsFor(&copy);
    pApp.m_pCurrentDrive = &copy;
    EXPECT_EQ(read(96, 8), source.mid(128 * 1024, 4096));
    pApp.m_pCurrentDrive = nullptr;
    EXPECT_EQ(read(96, 8), source.mid(48 * 1024, 4096));

    tagDriveInfo unknown = volume;
    // No fragments were set for a volume starting here, so the flag below must make its sectors,
    // 256 to 319, fail. Sector 200 lies outside and is still read in place.
    unknown.llStartSector = 256;
    unknown.bInFragmentedFile = 1;
    TakeVolumeFragmentsFor(&unknown);
    pApp.m_pCurrentDrive = &unknown;
    EXPECT_TRUE(read(256, 8).isEmpty());
    unsigned char sector[512];
    EXPECT_EQ(_ReadDisk(1, m_file, 300, sector, 512, 0), -1);
    EXPECT_EQ(read(200, 8), source.mid(200 * 512, 4096));
    pApp.m_pCurrentDrive = nullptr;
    // The records are locals, so what is kept for their addresses has to go before they do. After
    // that the first volume reads sector 96 in place, at 48 KiB.
    for (const tagDriveInfo* record : {&volume, &copy, &unknown})
        ForgetVolumeRecord(record);
    pApp.m_pCurrentDrive = &volume;
    EXPECT_EQ(read(96, 8), source.mid(48 * 1024, 4096));
}

TEST_F(ReadFamily, ReadFromFileReadsCountSectorsOfTheCurrentSource)
{
    QVector<unsigned char> buffer(8192, 0);
    // The unit is 4 * 512 = 2,048 bytes: sector 10 starts at 20,480, and two sectors are 4,096
    // bytes.
    EXPECT_EQ(ReadFromFile(4, 10, buffer.data(), 2), 4096);
    EXPECT_EQ(*reinterpret_cast<uint32_t*>(buffer.data()), 20480u);
    EXPECT_EQ(memcmp(buffer.constData(), Dd(m_file, 2048, 10, 2).constData(), 4096), 0);
    // Bytes past the count stay as the caller left them.
    EXPECT_EQ(buffer[4096], 0);
}

TEST_F(ReadFamily, ReadFromFileFormsItsByteCountIn64Bits)
{
    // 2^23 sectors of 512 bytes is 4 GiB: a 32-bit product would wrap to 0 and
    // report an empty read as success. The request is refused instead.
    unsigned char buffer[512];
    // The buffer holds one sector, so the refusal has to come before any byte is placed.
    EXPECT_EQ(ReadFromFile(1, 0, buffer, 1u << 23), -1);
}

TEST_F(ReadFamily, EndOfSourceGivesZeroAndErrorsGiveMinusOne)
{
    unsigned char buffer[512];
    // The source is 256 KiB, so its last sector is 511 and sector 512 is the end.
    EXPECT_EQ(_ReadDisk(1, m_file, 512, buffer, 512, 0), 0);             // at the end
    EXPECT_EQ(_ReadDisk(1, m_file, 511, buffer, 1024, 0), 512);          // short, as read
    EXPECT_EQ(_ReadDisk(1, m_tree.Path(QStringLiteral("missing")), 0, buffer, 512, 0), -1);
    // With both flags in pApp at 0, a descriptor of -1 fails and does not go to the reader
    // library.
    EXPECT_EQ(_ReadDisk(1, -1, 0, buffer, 512), -1);
    pApp.m_strSourcePath = m_tree.Path(QStringLiteral("missing"));
    EXPECT_EQ(ReadFromFile(1, 0, buffer, 1), -1);
}

// The engines' sector read on a source that hands over less than asked, as
// a device does in front of a sector it cannot read: the rest is asked for
// again; a sector that stays unreadable fails the read so that the caller
// reads sector by sector and counts it; the end of the source leaves zeros.
TEST_F(ReadFamily, SourceSectorReadAsksAgainForWhatAShortReadLeft)
{
    struct Case
    {
        const char* what;
        long long sector;
        // Byte offsets in the source at which a read is cut short; they need not be on a sector
        // boundary. The unreadable places below are sector numbers.
        QVector<unsigned long long> shortAt;
        QVector<long long> unreadable;
        bool read;
        int bytesFromSource;   // the rest of the 4 sectors asked for stays zero
    };
    const Case cases[] = {
        {"short at two offsets", 8, {8 * 512 + 700, 10 * 512 + 3}, {}, true, 2048},
        {"short at each sector", 8, {9 * 512, 10 * 512, 11 * 512}, {}, true, 2048},
        {"unreadable third sector", 8, {}, {10}, false, 0},
        {"short, then an unreadable sector", 8, {8 * 512 + 100}, {11}, false, 0},
        {"the source ends after two sectors", 510, {}, {}, true, 1024},
        {"short, then the end", 510, {510 * 512 + 1}, {}, true, 1024},
    };
    for (bool fromImage : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (fromImage ? " (image)" : " (device)"));
            SetShortReads(m_file, c.shortAt);
            SetUnreadableSectors(m_file, c.unreadable);
            // Filled with AA, so that zeros after the end of the source must have been written by
            // the read.
            QByteArray buffer(2048, '\xAA');
            const bool read = ReadSourceSectors(1, fromImage, c.sector, 4, reinterpret_cast<unsigned char*>(buffer.data()), 0);
            // The simulated faults are removed before the checks, so a case that fails or is
            // skipped does not carry them into the next.
            SetShortReads(QString(), {});
            SetUnreadableSectors(QString(), {});
            EXPECT_EQ(read, c.read);
            if (!read)
                continue;
            // At sector 510 only 1,024 bytes are left, so dd returns those and 1,024 zeros follow.
            const QByteArray expected = Dd(m_file, 512, c.sector, 4) + QByteArray(2048 - c.bytesFromSource, '\0');
            EXPECT_TRUE(buffer == expected);
        }
    }
}

TEST_F(ReadFamily, NullPathReadsNothingAndLongPathsAreCutAt128Units)
{
    unsigned char buffer[512];
    // The cast picks the overload that takes a pointer to units. A null path counts as an empty
    // read, 0, and not as an error, -1.
    EXPECT_EQ(_ReadDisk(1, static_cast<QChar*>(nullptr), 0, buffer, 512), 0);
    EXPECT_EQ(ReadDisk(static_cast<QChar*>(nullptr), 0, buffer, 512), 0);

    // The file's path is exactly 128 units; anything after it is not part of the path.
    const QString dir = m_tree.Path();
    const QString name = QString(128 - dir.size() - 1, QLatin1Char('n'));
    const QString exact = m_tree.Write(name, CountingBytes(1024));
    ASSERT_EQ(exact.size(), 128);
    QString longer = exact + QStringLiteral("-tail");
    // The pointer carries no length, so the cut at 128 is what keeps "-tail" out of the path.
    // Sector 1 is the second half of the 1,024-byte file.
    EXPECT_EQ(ReadDisk(longer.data(), 1, buffer, 512), 512);
}

TEST_F(ReadFamily, CallersDescriptorStaysOpenAndCloseDiskZeroClosesNothing)
{
    const int fd = OpenDisk(m_file);
    ASSERT_GT(fd, 0);
    unsigned char buffer[512];
    EXPECT_EQ(_ReadDisk(1, m_file, 0, buffer, 512, fd), 512);
    EXPECT_EQ(ReadDisk(fd, 1, buffer, 512), 512);
    // F_GETFD gives -1 once a descriptor is closed, so this shows that both reads left it open.
    EXPECT_NE(fcntl(fd, F_GETFD), -1);
    EXPECT_TRUE(CloseDisk(0));
    EXPECT_TRUE(CloseDisk(fd));
    EXPECT_EQ(fcntl(fd, F_GETFD), -1);
}

// A scan or a save reads its source thousands of times: inside a reader scope
// every path member reuses one read-only descriptor per source and thread,
// closed when the outermost scope ends.
TEST_F(ReadFamily, ReaderScopeOpensEachSourceOncePerThreadAndClosesItAtTheEnd)
{
    OpenWatch watch(m_file);
    ASSERT_TRUE(watch.IsWatching());
    QString units = m_file;
    auto readEveryWay = [&] {
        unsigned char buffer[512];
        for (long long sector = 0; sector < 8; ++sector) {
            const uint32_t expected = static_cast<uint32_t>(sector * 512);
            EXPECT_EQ(_ReadDisk(1, units.data(), sector, buffer, 512), 512);
            EXPECT_EQ(ReadDisk(m_file, sector, buffer, 512, 0), 512);
            EXPECT_EQ(_ReadDisk(1, false, m_file, sector, buffer, 512, 0), 512);
            EXPECT_EQ(ReadFromFile(1, sector, buffer, 1), 512);
            EXPECT_EQ(*reinterpret_cast<uint32_t*>(buffer), expected);
        }
    };
    readEveryWay();
    // Eight sectors read in four ways make 32 opens. Opens() counts from its previous call, so the
    // later checks start from zero again.
    EXPECT_EQ(watch.Opens(), 32) << "outside a scope every read opens the source";
    EXPECT_EQ(DescriptorsOn(m_file).count, 0);
    {
        const SourceReaderScope scan;
        readEveryWay();
        {
            const SourceReaderScope nested;
            readEveryWay();
        }
        EXPECT_EQ(watch.Opens(), 1);
        // The end of the nested scope must not have closed the descriptor that the outer scope
        // still uses.
        const OpenDescriptors kept = DescriptorsOn(m_file);
        EXPECT_EQ(kept.count, 1);
        EXPECT_TRUE(kept.allReadOnly);

        std::thread other([this] {
            const SourceReaderScope own;
            unsigned char buffer[512];
            for (long long sector = 0; sector < 8; ++sector)
                EXPECT_EQ(ReadDisk(m_file, sector, buffer, 512, 0), 512);
            EXPECT_EQ(DescriptorsOn(m_file).count, 2);
        });
        // The thread's scope has ended once join returns, so its descriptor is closed and the
        // count falls from 2 back to 1.
        other.join();
        EXPECT_EQ(watch.Opens(), 1) << "each thread opens the source once";
        EXPECT_EQ(DescriptorsOn(m_file).count, 1);

        // A source that cannot be opened is not kept as failed: once there,
        // it is read.
        const QString later = m_tree.Path(QStringLiteral("later.img"));
        unsigned char buffer[512];
        EXPECT_EQ(ReadDisk(later, 0, buffer, 512, 0), -1);
        m_tree.Write(QStringLiteral("later.img"), CountingBytes(4096));
        EXPECT_EQ(ReadDisk(later, 1, buffer, 512, 0), 512);
        EXPECT_EQ(*reinterpret_cast<uint32_t*>(buffer), 512u);
    }
    EXPECT_EQ(DescriptorsOn(m_file).count, 0);
    EXPECT_EQ(watch.Opens(), 0);
}

TEST_F(ReadFamily, SourcesAreOpenedReadOnly)
{
    const int fd = OpenDisk(m_file);
    ASSERT_GT(fd, 0);
    // F_GETFL also returns status flags, so the access mode is masked out of it.
    EXPECT_EQ(fcntl(fd, F_GETFL) & O_ACCMODE, O_RDONLY);
    CloseDisk(fd);
}

TEST_F(ReadFamily, RegisteredBsdNamesReadTheirImageFile)
{
    DeviceNames::Register(QStringLiteral("disk907"), m_file);
    DeviceNames::Register(QStringLiteral("disk907s2"), m_file);
    EXPECT_EQ(DeviceNames::Resolve(QStringLiteral("/dev/rdisk907")), m_file);
    EXPECT_EQ(DeviceNames::Resolve(QStringLiteral("/dev/disk907s2")), m_file);
    EXPECT_EQ(DeviceNames::Resolve(QStringLiteral("/dev/rdisk908")), QStringLiteral("/dev/rdisk908"));
    // Both names stand for the same file, so either may come back; their first seven characters
    // are equal.
    EXPECT_EQ(DeviceNames::BsdNameOf(m_file).left(7), QStringLiteral("disk907"));
    unsigned char word[4];
    QString device = QStringLiteral("/dev/rdisk907s2");
    EXPECT_EQ(_ReadDisk(8, device.data(), 2, word, 4), 4);
    EXPECT_EQ(*reinterpret_cast<uint32_t*>(word), 8192u);
}

struct FallbackCall
{
    std::string path;
    unsigned long long offset = 0;
    int size = 0;
    int calls = 0;
};

TEST_F(ReadFamily, UnopenableDeviceGoesToTheDiskReaderOnlyWithBothFlags)
{
    FallbackCall call;
    vezizuv::SetReader([&call](std::string const& path, unsigned long long offset, int size, void* buffer, int& count) {
        // The braces replace the whole record, so the number of calls is carried over from the old
        // one.
        call = {path, offset, size, call.calls + 1};
        memset(buffer, 0xAB, static_cast<size_t>(size));
        count = size;
        return 0;
    });
    const QString device = QStringLiteral("/dev/rdisk999");
    QVector<unsigned char> buffer(4096, 0);

    // The library is used only when both flags are set; with neither, or with m_bSIPEnabled alone,
    // the failed open gives -1.
    EXPECT_EQ(_ReadDisk(8, device, 3, buffer.data(), 4096, 0), -1);
    pApp.m_bSIPEnabled = 1;
    EXPECT_EQ(_ReadDisk(8, device, 3, buffer.data(), 4096, 0), -1);
    pApp.m_bKextAllowed = 1;
    EXPECT_EQ(_ReadDisk(8, device, 3, buffer.data(), 4096, 0), 4096);
    EXPECT_EQ(call.path, "/dev/rdisk999");
    EXPECT_EQ(call.offset, 12288u);
    EXPECT_EQ(call.size, 4096);
    EXPECT_EQ(buffer[0], 0xAB);

    // The descriptor member given -1 reads the current source through the library.
    pApp.m_strSourcePath = QStringLiteral("/dev/rdisk942");
    EXPECT_EQ(_ReadDisk(8, -1, 5, buffer.data(), 512), 512);
    EXPECT_EQ(call.path, "/dev/rdisk942");
    EXPECT_EQ(call.offset, 5u * 4096);

    // Requests up to 60 MiB go to the library; larger ones give 0.
    QVector<unsigned char> large(kMaxFallbackRead + 1, 0);
    const int before = call.calls;
    EXPECT_EQ(_ReadDisk(1, device, 0, large.data(), kMaxFallbackRead, 0), kMaxFallbackRead);
    EXPECT_EQ(_ReadDisk(1, device, 0, large.data(), kMaxFallbackRead + 1, 0), 0);
    // Of the two requests only the first reached the reader; the one that is a byte too large was
    // turned away before it.
    EXPECT_EQ(call.calls, before + 1);

    // Without a reader in place (Linux), nothing is placed: the count is 0.
    vezizuv::SetReader({});
    EXPECT_EQ(_ReadDisk(1, device, 0, buffer.data(), 512, 0), 0);
}

class RecordingDecryptor : public ApfsSectorDecryptor
{
public:
    void Decrypt(unsigned char* buffer, unsigned long size, unsigned long long sector) override
    {
        ++calls;
        lastSize = size;
        lastSector = sector;
        // Inverting each byte makes decrypted data easy to tell apart: the first word of sector 13
        // becomes ~(13 * 4096).
        for (unsigned long i = 0; i < size; ++i)
            buffer[i] ^= 0xFF;
    }
    int calls = 0;
    unsigned long lastSize = 0;
    unsigned long long lastSector = 0;
};

TEST_F(ReadFamily, DecryptingReadDecryptsOnlyEncryptedSoftwareKeyedApfsData)
{
    RecordingDecryptor decryptor;
    SetApfsSectorDecryptor(&decryptor);
    QAPFS engine;
    pApp.m_pAPFSEngine = &engine;
    tagDriveInfo drive{};
    drive.bFileSystem = 6;
    drive.APFSVolumeEntry.bEncrypted = 1;
    drive.llStartSector = 10;
    pApp.m_pCurrentDrive = &drive;
    QVector<unsigned char> buffer(4096, 0);

    // Sector 13 of a volume starting at 10 is relative sector 3.
    EXPECT_EQ(_ReadDisk(8, true, m_file, 13, buffer.data(), 4096, 0), 4096);
    EXPECT_EQ(decryptor.calls, 1);
    EXPECT_EQ(decryptor.lastSector, 3u);
    EXPECT_EQ(decryptor.lastSize, 4096u);
    EXPECT_EQ(*reinterpret_cast<uint32_t*>(buffer.data()), ~(13u * 4096));

    struct Case
    {
        bool flag;
        uint8_t fileSystem;
        uint8_t encrypted;
        uint8_t hardware;
    };
    // Each case breaks one condition: the flag, the file system, the encryption mark, or the
    // hardware field with 16 and with 32. The plain offset must come back, and the call count
    // stays at 1.
    for (const Case c : {Case{false, 6, 1, 0}, Case{true, 4, 1, 0}, Case{true, 6, 0, 0}, Case{true, 6, 1, 16},
                         Case{true, 6, 1, 32}}) {
        drive.bFileSystem = c.fileSystem;
        drive.APFSVolumeEntry.bEncrypted = c.encrypted;
        drive.bHardwareEncryption = c.hardware;
        _ReadDisk(8, c.flag, m_file, 13, buffer.data(), 4096, 0);
        EXPECT_EQ(*reinterpret_cast<uint32_t*>(buffer.data()), 13u * 4096);
    }
    EXPECT_EQ(decryptor.calls, 1);

    // Only what was read is decrypted: a short read at the end of the source
    // passes its own length, and a failed read decrypts nothing.
    drive.bFileSystem = 6;
    drive.APFSVolumeEntry.bEncrypted = 1;
    drive.bHardwareEncryption = 0;
    EXPECT_EQ(_ReadDisk(1, true, m_file, 511, buffer.data(), 4096, 0), 512);
    EXPECT_EQ(decryptor.lastSize, 512u);
    EXPECT_EQ(decryptor.calls, 2);
    EXPECT_EQ(_ReadDisk(1, true, m_tree.Path(QStringLiteral("missing")), 0, buffer.data(), 4096, 0), -1);
    EXPECT_EQ(_ReadDisk(1, true, m_file, 4096, buffer.data(), 4096, 0), 0);
    pApp.m_bSIPEnabled = 1;
    pApp.m_bKextAllowed = 1;
    // The request is far larger than the buffer, so it has to be refused before bytes are placed.
    // The result of 0 then leaves nothing to decrypt.
    EXPECT_EQ(_ReadDisk(1, true, QStringLiteral("/dev/rdisk999"), 0, buffer.data(), kMaxFallbackRead + 1, 0), 0);
    EXPECT_EQ(decryptor.calls, 2);

    // TearDown does not reset these two, and both point at locals of this test.
    SetApfsSectorDecryptor(nullptr);
    pApp.m_pAPFSEngine = nullptr;
}

} // namespace
