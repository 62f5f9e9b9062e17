/*
 * Plants the remains of an HFS+ volume in a copy of another volume's image and checks that a scan
 * brings them back. The writer puts a catalog leaf, an extents-overflow leaf and the file contents
 * at fixed blocks, with no volume header. The tables of files drive both the writer and the
 * checks, and contents are computed from size and id, so expected bytes never have to be stored.
 * Changing a table row therefore changes the image and the expectation together.
 */
#include "tests/recovery/filesystems/hfs/FormerHfsVolume.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/hfs/MacFileSys.h"
#include "recovery/results/tagNTDIR.h"
#include "tests/recovery/filesystems/hfs/HfsNodeBuilder.h"

#include <QFile>

#include <algorithm>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kBlock = 4096;
// Blocks are counted from volumeOffset, so with offset 0 this leaf starts at byte 4000 x 4096 =
// 16384000. The space used from here on must be free in the host image, or its own files are
// overwritten.
constexpr uint32_t kCatalogBlock = 4000;

constexpr uint32_t kExtentsLeafBlock = 4001;

// A file is written in runs of `runLength` blocks, one free block apart;
// runs past the eighth are named by an extents-overflow leaf record.
struct FormerFile
{
    const char* name;
    // The catalog id of the folder holding the file: 2 is the HFS+ root, 20 is Letters.
    uint32_t parent;
    uint32_t id;
    uint32_t block;
    int size;
    uint32_t runLength;
};

// The first two files fit in one run each: 5000 bytes need 2 blocks, 10000 need 3. The third needs
// 9 blocks in runs of one, at 4030, 4032 and so on to 4046, one run more than a catalog record can
// hold. New rows must keep clear of the blocks used by the others and by the two leaves.
const FormerFile kFiles[] = {
    {"draft letter.txt", 20, 21, 4010, 5000, 2},
    {"photo.bin", 2, 22, 4020, 10000, 3},
    {"scattered.dat", 20, 23, 4030, 9 * 4096 - 100, 1},
};

// The stray folders: "Inner" (31) in "Stray" (30), whose parent is gone.
constexpr uint32_t kStrayId = 30;
constexpr uint32_t kInnerId = 31;
const FormerFile kStrayFiles[] = {
    {"stray note.txt", kStrayId, 32, 4050, 3000, 1},
    {"inner note.txt", kInnerId, 33, 4060, 6000, 2},
};

std::vector<HfsExtent> Runs(const FormerFile& f)
{
    std::vector<HfsExtent> runs;
    // Rounded up, so a partly filled last block counts: (10000 + 4095) / 4096 = 3.
    const uint32_t blocks = (static_cast<uint32_t>(f.size) + kBlock - 1) / kBlock;
    for (uint32_t done = 0; done < blocks; done += f.runLength)
        runs.push_back({f.block + 2 * done, std::min(f.runLength, blocks - done)});
    return runs;
}

// The term i * 7 alone repeats every 256 bytes and would make all blocks alike. Adding i / 251
// sets them apart: block 1 begins with seed + 16, block 0 with seed. A block read from the wrong
// place or out of order thus shows up, and the id as seed tells files apart.
QByteArray Pattern(int size, uint32_t seed)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(seed + static_cast<uint32_t>(i) * 7 + static_cast<uint32_t>(i) / 251);
    return bytes;
}

}  // namespace

QList<QPair<QString, QByteArray>> FormerHfsFileContents()
{
    QList<QPair<QString, QByteArray>> files;
    for (const FormerFile& f : kFiles)
        files.append({QString::fromUtf8(f.name), Pattern(f.size, f.id)});
    return files;
}

QList<QPair<QString, QByteArray>> FormerHfsStrayFiles()
{
    return {{QStringLiteral("Stray/stray note.txt"), Pattern(kStrayFiles[0].size, kStrayFiles[0].id)},
            {QStringLiteral("Stray/Inner/inner note.txt"), Pattern(kStrayFiles[1].size, kStrayFiles[1].id)}};
}

bool WriteFormerHfsVolume(const QString& image, const QString& copy, qint64 volumeOffset, bool strayFolders)
{
    // QFile::copy refuses to overwrite, so an earlier copy has to go first.
    QFile::remove(copy);
    if (!QFile::copy(image, copy))
        return false;
    QFile file(copy);
    // The copy takes over the permissions of the source, which may be read-only.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    // Kind -1 is a B-tree leaf, at height 1. The node is one block long, which the final write
    // check relies on.
    NodeBuilder leaf(kBlock, -1, 1);
    // The old root folder's own record, as every catalog holds it: the root
    // of what is found stands for it already.
    leaf.Add(FolderRecord(1, QStringLiteral("Old Root Folder"), 2));
    leaf.Add(FolderRecord(2, QStringLiteral("Letters"), 20));
    leaf.Add(ThreadRecord(20, 2, QStringLiteral("Letters")));
    std::vector<FormerFile> files(std::begin(kFiles), std::end(kFiles));
    if (strayFolders) {
        // Inner is added before the folder that holds it, so its parent is not yet known when the
        // records are taken in this order.
        leaf.Add(FolderRecord(kStrayId, QStringLiteral("Inner"), kInnerId));
        leaf.Add(FolderRecord(kFormerHfsGoneFolder, QStringLiteral("Stray"), kStrayId));
        files.insert(files.end(), std::begin(kStrayFiles), std::end(kStrayFiles));
    }
    NodeBuilder extents(kBlock, -1, 1);
    for (const FormerFile& f : files) {
        const std::vector<HfsExtent> runs = Runs(f);
        // An HFS+ catalog record has room for eight extents.
        const std::vector<HfsExtent> inCatalog(runs.begin(), runs.begin() + std::min<size_t>(8, runs.size()));
        leaf.Add(FileRecord(f.parent, QString::fromUtf8(f.name), f.id, static_cast<uint64_t>(f.size), inCatalog));
        if (runs.size() > 8) {
            // The overflow record is keyed by the first file block it describes, which is the
            // number of blocks the catalog's extents cover: 8 for scattered.dat, whose ninth run
            // goes there.
            uint32_t before = 0;
            for (const HfsExtent& e : inCatalog)
                before += e.count;
            extents.Add(ExtentsLeafRecord(f.id, 0, before, std::vector<HfsExtent>(runs.begin() + 8, runs.end())));
        }
        const QByteArray bytes = Pattern(f.size, f.id);
        int written = 0;
        for (const HfsExtent& e : runs) {
            file.seek(volumeOffset + static_cast<qint64>(e.start) * kBlock);
            // The last piece ends with the file, so the rest of its block keeps what the host
            // image had there.
            file.write(bytes.mid(written, static_cast<int>(e.count * kBlock)));
            written += static_cast<int>(e.count * kBlock);
        }
    }
    file.seek(volumeOffset + static_cast<qint64>(kExtentsLeafBlock) * kBlock);
    file.write(extents.Bytes());
    file.seek(volumeOffset + static_cast<qint64>(kCatalogBlock) * kBlock);
    return file.write(leaf.Bytes()) == kBlock;
}

// Call this while the scan's results still exist, since the record pointers are followed. A failed
// ASSERT leaves this function only; the calling test goes on.
void ExpectFormerHfsFiles(const QList<FoundItem>& found)
{
    ASSERT_NE(pApp.m_pMacFileSys, nullptr);
    MacFileSys& mac = *pApp.m_pMacFileSys;
    EXPECT_EQ(mac.m_nBlockSize, kBlock) << "block size voted from the file records";

    bool folderSeen = false;
    for (const FoundItem& item : found)
        if (item.folder && item.path.endsWith(QStringLiteral("Letters")) && item.record->bFileSystem == 5)
            folderSeen = true;
    EXPECT_TRUE(folderSeen);
    // The old root folder's record stands for the root: no folder is made of it.
    for (const FoundItem& item : found)
        EXPECT_FALSE(item.path.contains(QStringLiteral("Old Root Folder"))
                     || item.path.contains(QString::number(MacFileSys::ForeignId(1))))
            << item.path.toStdString();
    for (const FormerFile& f : kFiles) {
        const FoundItem* hit = nullptr;
        for (const FoundItem& item : found)
            if (!item.folder && item.path.endsWith(QString::fromUtf8(f.name)))
                hit = &item;
        ASSERT_NE(hit, nullptr) << f.name;
        EXPECT_EQ(hit->record->bFileSystem, 5) << f.name;
        EXPECT_EQ(hit->size, f.size) << f.name;
        // For a file of the old root just the name is checked, as its place in the listing depends
        // on the scan.
        if (f.parent != 2) {
            EXPECT_TRUE(hit->path.endsWith(QStringLiteral("Letters/") + QString::fromUtf8(f.name)))
                << hit->path.toStdString();
        }
        QByteArray bytes;
        // For scattered.dat all nine runs must come back, the last from the overflow leaf, or the
        // bytes end too early.
        for (const HfsExtent& run : mac.ForkExtents(*hit->record, 0)) {
            QByteArray part(static_cast<int>(run.count * kBlock), '\0');
            ASSERT_TRUE(mac.ReadSectors(mac.SectorOfBlock(run.start), run.count * kBlock / mac.SectorBytes(),
                                        part.data()));
            bytes += part;
        }
        // Runs are read as whole blocks, so 5000 bytes arrive as 8192 and the tail is cut before
        // comparing.
        EXPECT_EQ(bytes.left(f.size), Pattern(f.size, f.id)) << f.name;
    }
}
