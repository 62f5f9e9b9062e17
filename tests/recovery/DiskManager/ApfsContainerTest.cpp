#include "platform/disk/DeviceNames.h"
#include "platform/tools/ToolRunner.h"
#include "tests/recovery/DiskManager/StandInKept.h"
#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/GetVol.h"
#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/core/FsCodes.h"
#include "recovery/core/GlobalApp.h"
#include "tests/recovery/DiskManager/DiskImages.h"
#include "tests/support/TestTree.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <cstring>

#include <gtest/gtest.h>

namespace {

// Block size of the container, eight sectors of 512 bytes. The offsets, the checksum loop and the
// wiping of blocks all count on it.
constexpr int kBlock = 4096;

// A disk of an EFI system partition and a private, patchable copy of the
// container that mkapfs made ("Sierra") from sector 34.
class ApfsContainer : public ::testing::Test
{
protected:
    // The first sector after the map: one for the protective MBR, one for the GPT header and 32
    // for the entries. The dd call in SetUp repeats the number as text, so both must change
    // together.
    static constexpr long long kFirstSector = 34;

    void SetUp() override
    {
        m_path = m_tree.Path(QStringLiteral("gpt.img"));
        const QString container = ImagePath(QStringLiteral("bare-apfs.img"));
        QByteArray gpt(kFirstSector * 512, '\0');
        gpt[510] = 0x55;
        gpt[511] = static_cast<char>(0xAA);
        memcpy(gpt.data() + 512, "EFI PART", 8);
        const unsigned char efiType[16] = {0x28, 0x73, 0x2A, 0xC1, 0x1F, 0xF8, 0xD2, 0x11,
                                           0xBA, 0x4B, 0x00, 0xA0, 0xC9, 0x3E, 0xC9, 0x3B};
        const unsigned char apfsType[16] = {0xEF, 0x57, 0x34, 0x7C, 0x00, 0x00, 0xAA, 0x11,
                                            0xAA, 0x11, 0x00, 0x30, 0x65, 0x43, 0xEC, 0xAC};
        // The entries start at sector 2, byte 1024, and are 128 bytes long, so the second one is
        // at 1152. The EFI entry gets only its type; its range stays zero.
        memcpy(gpt.data() + 1024, efiType, 16);
        memcpy(gpt.data() + 1152, apfsType, 16);
        m_containerSectors = QFile(container).size() / 512;
        const uint64_t first = kFirstSector;
        // A GPT entry names its last sector inclusively, hence the minus one. A container of 800
        // sectors would run from 34 to 833.
        const uint64_t last = kFirstSector + static_cast<uint64_t>(m_containerSectors) - 1;
        memcpy(gpt.data() + 1152 + 32, &first, 8);
        memcpy(gpt.data() + 1152 + 40, &last, 8);
        QFile out(m_path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(gpt);
        out.close();
        QProcess dd;
        // notrunc keeps the partition map already written at the start of the file, and sparse
        // leaves runs of zeros as holes instead of writing them. The map has to be closed and on
        // disk before dd opens the file.
        dd.start(QStringLiteral("dd"), {QStringLiteral("if=") + container, QStringLiteral("of=") + m_path,
                                        QStringLiteral("bs=512"), QStringLiteral("seek=34"),
                                        QStringLiteral("conv=notrunc,sparse"), QStringLiteral("status=none")});
        ASSERT_TRUE(dd.waitForFinished());
        ASSERT_EQ(dd.exitCode(), 0);
        // Found by running the enumerator on the untouched image, so this comes after the copy and
        // before a test patches anything.
        m_volumeBlock = VolumeSuperblockBlock();
        ASSERT_GT(m_volumeBlock, 0u);
    }
    void TearDown() override
    {
        // Despite its name this call empties the volume list: the head is null after it. The list
        // hangs on the global object and would otherwise reach the next test.
        pApp.m_apfsVol.FillVolumeSuperBlockList();
        ToolRunner::SetStandIn(QStringLiteral("diskutil"), m_diskutil);
        DeviceNames::Unregister(QStringLiteral("disk906"));
        // Frees the drive records that tests append to the global list, also when a test stopped
        // early at a failed ASSERT.
        FreeList(pAPFS_DRIVEStart, pAPFS_DRIVEEnd);
    }

    // Turns a container block number into a byte position in the disk image. Block 0 is at 34 *
    // 512 = 17408, and block 5 at 17408 + 20480 = 37888.
    qint64 Offset(uint64_t block) const { return kFirstSector * 512 + static_cast<qint64>(block * kBlock); }
    QByteArray Block(uint64_t block)
    {
        QFile file(m_path);
        file.open(QIODevice::ReadOnly);
        file.seek(Offset(block));
        return file.read(kBlock);
    }
    // Writes a block back with its checksum made valid again (or broken).
    void WriteBlock(uint64_t block, QByteArray data, bool validChecksum = true)
    {
        const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
        const uint64_t modulus = 0xFFFFFFFFull;
        uint64_t sum1 = 0;
        uint64_t sum2 = 0;
        // The sums start at byte 8, because the first eight bytes of a block hold the checksum
        // itself.
        for (int i = 8; i < kBlock; i += 4) {
            sum1 = (sum1 + LoadLE32(bytes + i)) % modulus;
            sum2 = (sum2 + sum1) % modulus;
        }
        // The two check words are chosen so that the running sums over the data and then the words
        // come to zero modulo 2^32 - 1. That is how a reader tests a block.
        const uint64_t c1 = modulus - ((sum1 + sum2) % modulus);
        const uint64_t c2 = modulus - ((sum1 + c1) % modulus);
        uint64_t checksum = (c2 << 32) | c1;
        // One flipped bit is enough to make the block invalid while its contents stay as given.
        if (!validChecksum)
            checksum ^= 1;
        memcpy(data.data(), &checksum, 8);
        QFile file(m_path);
        // ReadWrite does not truncate; WriteOnly alone would empty the image before the block is
        // written.
        file.open(QIODevice::ReadWrite);
        file.seek(Offset(block));
        file.write(data);
    }
    // Changes one field and leaves the checksum valid, so a test sees the effect of the field and
    // not of a damaged block. The value is copied in host byte order, which has to be
    // little-endian to match the disk, and offset plus size must stay within the block.
    void Patch(uint64_t block, int offset, const void* value, int size)
    {
        QByteArray data = Block(block);
        memcpy(data.data() + offset, value, static_cast<size_t>(size));
        WriteBlock(block, data);
    }
    // Empties the list first, so that volumes of an earlier run are not taken for new ones. The
    // result stays in pApp.m_apfsVol for the caller to read and then empty. The path is copied
    // because the call takes a writable pointer to its characters.
    bool Validate()
    {
        APFSVol& apfs = pApp.m_apfsVol;
        apfs.FillVolumeSuperBlockList();
        apfs.InitNXSBList(1);
        QString path = m_path;
        return apfs.ValidateContainerSuperBlocks(path.data(), kFirstSector);
    }
    // Returns 0 when there is no volume. That value is free for this use, since block 0 holds the
    // container's own superblock.
    uint64_t VolumeSuperblockBlock()
    {
        if (!Validate() || !pApp.m_apfsVol.m_pVolumeEntryHead)
            return 0;
        const uint64_t block = pApp.m_apfsVol.m_pVolumeEntryHead->qwVolumeSuperBlock;
        pApp.m_apfsVol.FillVolumeSuperBlockList();
        return block;
    }
    // The volume records the partition-map search makes of the disk.
    QList<tagDriveInfo*> ContainerVolumes()
    {
        // Replacing the record frees the one of an earlier call. The volumes returned belong to
        // the caller, who hands them to FreeVolumes.
        m_disk.reset(NewDiskRecord(m_path, QStringLiteral("disk906")));
        return SearchVolumes(m_disk.get());
    }

    struct Free
    {
        // The disk record is given back with free(), so the default deleter of unique_ptr, which
        // uses delete, would not fit.
        void operator()(tagDriveInfo* p) const { free(p); }
    };
    TestTree m_tree;
    QString m_path;
    long long m_containerSectors = 0;
    uint64_t m_volumeBlock = 0;
    std::unique_ptr<tagDriveInfo, Free> m_disk;
    // The disk tool's stand-in as the test found it, put back at its end.
    const ToolRunner::StandIn m_diskutil = ToolRunner::StandInOf(QStringLiteral("diskutil"));
};

TEST_F(ApfsContainer, EnumeratorListsTheVolumeOfTheNewestCheckpoint)
{
    APFSVol& apfs = pApp.m_apfsVol;
    ASSERT_TRUE(Validate());
    EXPECT_EQ(apfs.m_dwBlockSize, 4096u);
    // The block count is in blocks of 4096 bytes and the expected size in sectors of 512, hence
    // the factor 8.
    EXPECT_EQ(static_cast<long long>(apfs.m_qwBlockCount * 8), m_containerSectors);
    ASSERT_NE(apfs.m_pVolumeEntryHead, nullptr);
    const _APFSVolumeEntry* entry = apfs.m_pVolumeEntryHead;
    EXPECT_STREQ(entry->szVolumeName, "Sierra");
    // The unary plus passes a promoted copy of the field instead of a reference to it, and makes
    // gtest print a byte field as a number.
    EXPECT_EQ(+entry->dwVolumeNameLength, 6u);
    EXPECT_EQ(+entry->bKind, 5);
    EXPECT_EQ(+entry->bEncrypted, 0);
    EXPECT_EQ(+entry->wRole, 0);
    EXPECT_EQ(+entry->dwBlockSize, 4096u);
    EXPECT_EQ(entry->pNext, nullptr);
    // No byte of the stored UUID may be zero. The tests further down that rebuild the UUID turn
    // 0x11 back into 0 for this reason.
    for (int i = 0; i < 16; ++i)
        EXPECT_NE(entry->abyVolumeUuid[i], 0);
    EXPECT_EQ(+entry->bUuidEnd, 0);
    apfs.FillVolumeSuperBlockList();
    EXPECT_EQ(apfs.m_pVolumeEntryHead, nullptr);

    // A newer valid superblock in the checkpoint area wins; one whose
    // checksum is broken does not.
    QByteArray newer = Block(0);
    const uint64_t xid = 7;
    // Byte 16 of the block holds the transaction number. The copy gets 7, which has to be above
    // the number the image came with.
    memcpy(newer.data() + 16, &xid, 8);
    memset(newer.data() + 184, 0, 8); // no volume
    const uint64_t descBase = LoadLE64(reinterpret_cast<const unsigned char*>(newer.constData()) + 112);
    // With the broken checksum the copy is passed over, so the volume is still listed. Written
    // again with a valid one it wins, and as it names no volume the list turns out empty.
    WriteBlock(descBase + 5, newer, false);
    ASSERT_TRUE(Validate());
    EXPECT_NE(apfs.m_pVolumeEntryHead, nullptr);
    WriteBlock(descBase + 5, newer, true);
    ASSERT_TRUE(Validate());
    EXPECT_EQ(apfs.m_qwCheckpointXid, 7u);
    EXPECT_EQ(apfs.m_pVolumeEntryHead, nullptr);

    // No superblock at all.
    QString path = m_path;
    // Eight sectors are one block, so the reader starts at block 1 and does not find a superblock
    // there.
    EXPECT_FALSE(apfs.ValidateContainerSuperBlocks(path.data(), kFirstSector + 8));
}

// Block 0 unreadable or wiped: the container is read from the newest copy of
// its checkpoint area (a start off by a block finds none, above).
TEST_F(ApfsContainer, CheckpointCopiesStandForALostBlockZero)
{
    APFSVol& apfs = pApp.m_apfsVol;
    const QByteArray first = Block(0);
    const auto* b = reinterpret_cast<const unsigned char*>(first.constData());
    const uint64_t oldXid = LoadLE64(b + 16);
    const uint64_t descBase = LoadLE64(b + 112);
    const uint32_t descBlocks = LoadLE32(b + 104);
    // Block 5 of the area gets overwritten below. In a shorter area that write would hit other
    // data of the container.
    ASSERT_GT(descBlocks, 5u);

    // A newer copy without volumes at block 5 of the area, which names
    // block 5 as its last (from index 4, two blocks).
    const auto copyAt = [&](uint64_t xid, uint32_t index, uint32_t length) {
        QByteArray copy = first;
        memcpy(copy.data() + 16, &xid, 8);
        memcpy(copy.data() + 136, &index, 4);
        memcpy(copy.data() + 140, &length, 4);
        memset(copy.data() + 184, 0, 8);
        return copy;
    };
    // Each loss of block 0 is tried with and without the newer copy. Without it the image's own
    // checkpoint must be found, with its volume; with it transaction 7 must win, and no volume is
    // listed.
    const struct
    {
        const char* label;
        bool wiped;
        bool newer;   // the newer copy written
        uint64_t xid;
        bool listed;
    } cases[] = {
        {"unreadable", false, false, oldXid, true},
        {"wiped", true, false, oldXid, true},
        {"unreadable, a newer copy", false, true, 7, false},
        {"wiped, a newer copy", true, true, 7, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Every case starts from the same state: block 0 whole and block 5 of the area blank.
        // WriteBlock gives the blank block a checksum too, both halves 0xFFFFFFFF, but it holds no
        // superblock and so is no candidate.
        WriteBlock(0, first);
        WriteBlock(descBase + 5, QByteArray(kBlock, '\0'));
        if (c.wiped) {
            QFile file(m_path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            file.seek(Offset(0));
            // Written directly and not through WriteBlock, so that the checksum field is zero as
            // well. The file closes at the end of this scope, before the image is read.
            file.write(QByteArray(kBlock, '\0'));
        }
        if (c.newer)
            WriteBlock(descBase + 5, copyAt(7, 4, 2));
        // Marking the first sector of the container is enough to lose block 0. In the wiped cases
        // no sector is marked, as the block can be read but holds nothing.
        SetUnreadableSectors(m_path, c.wiped ? QVector<long long>{} : QVector<long long>{kFirstSector},
                             UnreadableRead::FailsWhole);
        const bool valid = Validate();
        // Taken back before the ASSERT: a failure there leaves the test at once, and the marks
        // would stay for the tests that follow.
        SetUnreadableSectors(QString(), {});
        ASSERT_TRUE(valid);
        EXPECT_EQ(apfs.m_qwCheckpointXid, c.xid);
        EXPECT_EQ(apfs.m_dwBlockSize, 4096u);
        EXPECT_EQ(static_cast<long long>(apfs.m_qwBlockCount * 8), m_containerSectors);
        ASSERT_EQ(apfs.m_pVolumeEntryHead != nullptr, c.listed);
        if (c.listed)
            EXPECT_STREQ(apfs.m_pVolumeEntryHead->szVolumeName, "Sierra");
        apfs.FillVolumeSuperBlockList();
    }
}

TEST_F(ApfsContainer, DescriptorAreaBeyondTheSourceEndsTheWalk)
{
    // A damaged superblock: a huge container whose full-size checkpoint
    // descriptor area starts past the end of the image. Block 0 still stands.
    const uint64_t blockCount = 1ull << 40;
    const uint32_t descBlocks = 65535;
    // Block 2^32 is at 2^44 bytes, far past the end of the image but still below the patched count
    // of 2^40 blocks. A check against the block count alone would let it through.
    const uint64_t descBase = 1ull << 32;
    Patch(0, 40, &blockCount, 8);
    Patch(0, 104, &descBlocks, 4);
    Patch(0, 112, &descBase, 8);
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(Validate());
    // The limit catches a walk that goes on trying the 65535 blocks one after another.
    EXPECT_LT(timer.elapsed(), 2000);
    ASSERT_NE(pApp.m_apfsVol.m_pVolumeEntryHead, nullptr);
    EXPECT_STREQ(pApp.m_apfsVol.m_pVolumeEntryHead->szVolumeName, "Sierra");
}

TEST_F(ApfsContainer, RolesDecideWhichVolumesAreListed)
{
    struct Case
    {
        uint16_t role;
        int records;
    };
    // Role 0 is a volume without a role, and 0x0040 is the data role that later tests use. Each
    // pass overwrites the role of the same volume, so nothing needs resetting in between.
    for (const Case c : {Case{0x0000, 1}, Case{0x0040, 1}, Case{0x0180, 1}, Case{0x0001, 0}, Case{0x0004, 0},
                         Case{0x0010, 0}, Case{0x0008, 0}}) {
        Patch(m_volumeBlock, 964, &c.role, 2);
        QList<tagDriveInfo*> volumes = ContainerVolumes();
        EXPECT_EQ(volumes.size(), c.records) << c.role;
        FreeVolumes(volumes);
    }
}

TEST_F(ApfsContainer, ListedVolumeRecord)
{
    const uint64_t encrypted = 0; // low bits other than 1: encrypted
    // The image comes with an unencrypted volume, so the encryption flags checked below can only
    // come from this patch at byte 264.
    Patch(m_volumeBlock, 264, &encrypted, 8);
    // Read before the search, which gives the volumes the present number and then counts up. With
    // a counter of 3 the record says 3 and the counter stands at 4 afterwards.
    const uint32_t counter = pApp.m_apfsVol.m_nContainerCounter;
    QList<tagDriveInfo*> volumes = ContainerVolumes();
    ASSERT_EQ(volumes.size(), 1);
    const tagDriveInfo* v = volumes[0];
    EXPECT_EQ(VolumeName(v), QStringLiteral("Sierra"));
    EXPECT_STREQ(v->szFileSystemName, "APFS");
    EXPECT_EQ(+v->bFileSystem, 6);
    EXPECT_EQ(+v->llStartSector, 34u);
    EXPECT_EQ(+v->llHFSBaseSector, 34u);
    EXPECT_EQ(+v->llSectorCount, m_containerSectors);
    EXPECT_EQ(+v->bFileVault, 1);
    EXPECT_EQ(+v->APFSVolumeEntry.bEncrypted, 1);
    EXPECT_EQ(+v->dwAPFSContainer, counter);
    EXPECT_EQ(+v->APFSVolumeEntry.dwContainerId, counter);
    EXPECT_EQ(+v->bAPFSListed, 1);
    EXPECT_EQ(+v->bMounted, 1);
    EXPECT_EQ(pApp.m_apfsVol.m_nContainerCounter, counter + 1);
    // The search empties the enumerator's list itself, and the records it returns do not depend on
    // it.
    EXPECT_EQ(pApp.m_apfsVol.m_pVolumeEntryHead, nullptr);
    FreeVolumes(volumes);
}

TEST_F(ApfsContainer, DataVolumeOfTheRunningSystemIsTheBootVolume)
{
    const uint16_t data = 0x40;
    Patch(m_volumeBlock, 964, &data, 2);
    // The APFS list knows the volume as disk906s1 by its UUID.
    APFSVol& apfs = pApp.m_apfsVol;
    ASSERT_TRUE(Validate());
    QString uuid;
    // Rebuilds the UUID as 32 hex digits, two for each byte. The enumerator's 0x11 stands for a
    // zero byte here and is turned back.
    for (unsigned char byte : apfs.m_pVolumeEntryHead->abyVolumeUuid)
        uuid += QStringLiteral("%1").arg(byte == 0x11 ? 0 : byte, 2, 16, QLatin1Char('0'));
    apfs.FillVolumeSuperBlockList();
    auto* drive = NewListRecord<tagAPFSDrive>();
    strcpy(drive->szVolume, "disk906s1");
    // The record now belongs to the global list, and TearDown frees it from there.
    AppendListRecord(pAPFS_DRIVEStart, pAPFS_DRIVEEnd, drive);

    // Cuts the 32 digits into the printed form of 8, 4, 4, 4 and 12.
    const QString formatted = uuid.mid(0, 8) + QLatin1Char('-') + uuid.mid(8, 4) + QLatin1Char('-') + uuid.mid(12, 4)
                              + QLatin1Char('-') + uuid.mid(16, 4) + QLatin1Char('-') + uuid.mid(20);
    ToolRunner::SetStandIn(QStringLiteral("diskutil"), [formatted](const QStringList& args) {
        ToolOutput out;
        out.started = true;
        out.exitCode = 0;
        if (args.value(1) == QLatin1String("/"))
            out.text = "   Volume Name:              Macintosh HD\n";
        else if (args.value(1) == QLatin1String("disk906s1"))
            out.text = "   Volume UUID:              " + formatted.toUpper().toLatin1()
                       + "\n   Mount Point:              /System/Volumes/Data\n";
        return out;
    });
    QList<tagDriveInfo*> volumes = ContainerVolumes();
    ASSERT_EQ(volumes.size(), 1);
    const tagDriveInfo* v = volumes[0];
    EXPECT_STREQ(v->szAPFSIdentifier, "disk906s1");
    EXPECT_STREQ(v->szVolumeIdentifier, "disk906s1");
    EXPECT_EQ(+v->bBootVolume, 1);
    // The length counts bytes, so it is halved for UTF-16 units. The tool reports
    // /System/Volumes/Data, but the record has to say "/" and carry the name of the root volume
    // instead of Sierra.
    EXPECT_EQ(QString::fromUtf16(v->wszMountPoint, static_cast<int>(v->dwMountPointLength / 2)), QStringLiteral("/"));
    EXPECT_EQ(VolumeName(v), QStringLiteral("Macintosh HD"));
    FreeVolumes(volumes);
}

TEST_F(ApfsContainer, FusionContainerAddsAHiddenSecondDevice)
{
    // The second device of a Fusion pair: the set's UUID ends in an odd byte.
    unsigned char uuid[16] = {0x5A, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                              0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0x01};
    // The last byte, 0x01, is odd, which marks the second device: a hidden record without a name
    // follows the volume's own. With 0x00 further down only the volume remains, still flagged as
    // Fusion.
    Patch(0, 1280, uuid, 16);
    QList<tagDriveInfo*> volumes = ContainerVolumes();
    ASSERT_EQ(volumes.size(), 2);
    EXPECT_EQ(+volumes[0]->bHidden, 0);
    EXPECT_EQ(+volumes[0]->APFSVolumeEntry.bFusion, 1);
    EXPECT_EQ(+volumes[1]->bHidden, 1);
    EXPECT_EQ(+volumes[1]->dwNameLength, 0u);
    EXPECT_EQ(+volumes[1]->APFSVolumeEntry.bFusionRole, 2);
    EXPECT_EQ(+volumes[1]->bFileSystem, 6);
    EXPECT_EQ(+volumes[1]->bAPFSVolume, 0);
    FreeVolumes(volumes);

    // The main device lists its volumes only.
    uuid[15] = 0x00;
    Patch(0, 1280, uuid, 16);
    volumes = ContainerVolumes();
    ASSERT_EQ(volumes.size(), 1);
    EXPECT_EQ(+volumes[0]->APFSVolumeEntry.bFusion, 1);
    EXPECT_EQ(+volumes[0]->bHidden, 0);
    FreeVolumes(volumes);
}

// The same container inside a disk image: the records describe the image's
// volumes, never the machine's, and take what the image record says.
TEST_F(ApfsContainer, VolumesInsideADiskImage)
{
    // A data volume whose UUID an attached volume shares, mounted as the
    // running system's data: on a disk it would be renamed, in an image not.
    const uint16_t data = 0x40;
    Patch(m_volumeBlock, 964, &data, 2);
    APFSVol& apfs = pApp.m_apfsVol;
    ASSERT_TRUE(Validate());
    QString uuid;
    for (unsigned char byte : apfs.m_pVolumeEntryHead->abyVolumeUuid)
        uuid += QStringLiteral("%1").arg(byte == 0x11 ? 0 : byte, 2, 16, QLatin1Char('0'));
    apfs.FillVolumeSuperBlockList();
    auto* drive = NewListRecord<tagAPFSDrive>();
    strcpy(drive->szVolume, "disk906s1");
    AppendListRecord(pAPFS_DRIVEStart, pAPFS_DRIVEEnd, drive);

    struct Case
    {
        uint8_t hardwareKind;
        const char* ejectable; // the "Ejectable:" answer for the image file, or none
        uint8_t fileSystem;
        uint8_t removable;
    };
    // Kinds 16 and 32 give file system 7, while 0 and 8 give 6. The removable flag follows the
    // tool's answer: "Yes" gives 1, "No" or no answer gives 0.
    const Case cases[] = {{0, nullptr, 6, 0}, {16, "Yes", 7, 1}, {32, "No", 7, 0}, {8, "Yes", 6, 1}};
    for (const Case& c : cases) {
        QString ejectable = c.ejectable ? QString::fromLatin1(c.ejectable) : QString();
        ToolRunner::SetStandIn(QStringLiteral("diskutil"), [uuid, ejectable](const QStringList& args) {
            ToolOutput out;
            out.started = true;
            out.exitCode = 0;
            if (args.value(1) == QLatin1String("/"))
                out.text = "   Volume Name:              Macintosh HD\n";
            else if (args.value(1) == QLatin1String("disk906s1"))
                out.text = "   Volume UUID:              " + uuid.toUpper().toLatin1()
                           + "\n   Mount Point:              /System/Volumes/Data\n";
            else if (args.value(1) == QLatin1String("/dev/rdisk906") && !ejectable.isEmpty())
                out.text = "   Protocol:                 USB\n   Ejectable:                " + ejectable.toLatin1() + "\n";
            return out;
        });
        m_disk.reset(NewDiskRecord(m_path, QStringLiteral("disk906")));
        m_disk->dwDiskType = static_cast<uint32_t>(DiskType::ImageFixedDisk);
        m_disk->dwId = 7;
        // Set to 1 in every case so that a plain copy would show: the volume must take its
        // removable flag from the tool's answer, and its bIPod must be 0.
        m_disk->bRemovable = 1;
        m_disk->bIPod = 1;
        m_disk->bHardwareEncryption = c.hardwareKind;
        QList<tagDriveInfo*> volumes = SearchVolumes(m_disk.get());
        ASSERT_EQ(volumes.size(), 1) << +c.hardwareKind;
        const tagDriveInfo* v = volumes[0];
        EXPECT_EQ(VolumeName(v), QStringLiteral("Sierra")) << +c.hardwareKind;
        EXPECT_EQ(QString::fromUtf16(v->wszDisplayName, static_cast<int>(v->dwNameLength / 2)), QStringLiteral("Sierra"));
        EXPECT_EQ(QString::fromUtf16(v->wszMountPoint, static_cast<int>(v->dwMountPointLength / 2)),
                  QStringLiteral("/Volumes/Sierra"));
        EXPECT_EQ(+v->bBootVolume, 0);
        EXPECT_STREQ(v->szAPFSIdentifier, "disk906s1");
        EXPECT_EQ(+v->dwVolumeKind, 2u) << +c.hardwareKind;
        EXPECT_EQ(+v->dwParentId, 7u);
        EXPECT_EQ(+v->bHardwareEncryption, c.hardwareKind);
        EXPECT_EQ(+v->bFileSystem, c.fileSystem) << +c.hardwareKind;
        EXPECT_STREQ(v->szFileSystemName, "APFS");
        EXPECT_EQ(+v->bRemovable, c.removable) << +c.hardwareKind;
        EXPECT_EQ(+v->bIPod, 0);
        EXPECT_EQ(+v->bMounted, 1);
        EXPECT_EQ(+v->bAPFSVolume, 1);
        EXPECT_EQ(+v->llStartSector, 34u);
        EXPECT_EQ(+v->llSectorCount, m_containerSectors);
        // The image record is left as it was.
        EXPECT_EQ(+m_disk->bHardwareEncryption, c.hardwareKind);
        FreeVolumes(volumes);
    }

    // An unnamed volume is "Untitled Volume", its mount path "/Volumes/".
    const char nothing = 0;
    // The name starts at byte 704. A zero in its first byte makes it empty, though the other
    // letters are still there.
    Patch(m_volumeBlock, 704, &nothing, 1);
    m_disk.reset(NewDiskRecord(m_path, QStringLiteral("disk906")));
    m_disk->dwDiskType = static_cast<uint32_t>(DiskType::ImageRemovableDisk);
    QList<tagDriveInfo*> volumes = SearchVolumes(m_disk.get());
    ASSERT_EQ(volumes.size(), 1);
    EXPECT_EQ(VolumeName(volumes[0]), QStringLiteral("Untitled Volume"));
    EXPECT_EQ(QString::fromUtf16(volumes[0]->wszMountPoint, static_cast<int>(volumes[0]->dwMountPointLength / 2)),
              QStringLiteral("/Volumes/"));
    FreeVolumes(volumes);
}

TEST(ApfsContainerStandIn, TheDiskToolIsLeftAsTheTestFoundIt)
{
    ExpectTheDiskToolLeftAsFound<ApfsContainer>(true);
}

} // namespace
