#include "HfsVolumeWriter.h"

#include "HfsNodeBuilder.h"

#include <QFile>

#include <algorithm>

namespace {

// Blocks of the volume's own structures, in this order from block 0.
constexpr uint32_t kBitmapBlock = 1;
constexpr uint32_t kExtentsBlock = 2;
constexpr uint32_t kCatalogBlock = 3;   // header node, then the leaf node
constexpr uint32_t kFileBlock = 5;
constexpr uint32_t kFileId = 16;
constexpr uint32_t kUsedBlocks = 6;
// With a journal: its info block, the journal itself, then the block that
// held the deleted file's data (free again).
constexpr uint32_t kJournalInfoBlock = 6;
constexpr uint32_t kJournalBlock = 7;
constexpr uint32_t kJournalBlocks = 8;
constexpr uint32_t kDeletedBlock = kJournalBlock + kJournalBlocks;
constexpr uint32_t kDeletedId = 17;

// The journal's header stores its fields in the host order of the machine
// that wrote it; little-endian here.
QByteArray LE32(uint32_t v)
{
    QByteArray b = BE32(v);
    std::reverse(b.begin(), b.end());
    return b;
}

QByteArray LE64(uint64_t v)
{
    return LE32(static_cast<uint32_t>(v)) + LE32(static_cast<uint32_t>(v >> 32));
}

QByteArray Fork(uint64_t bytes, uint32_t start, uint32_t blocks)
{
    QByteArray fork = BE64(bytes) + BE32(0) + BE32(blocks) + BE32(start) + BE32(blocks);
    fork.resize(80);
    return fork;
}

// A header node of a tree whose nodes 0 … totalNodes - 1 are all in use.
QByteArray HeaderNode(uint16_t depth, uint32_t root, uint32_t leafRecords, uint32_t leaf, uint16_t maxKey,
                      uint32_t totalNodes, uint32_t attributes)
{
    QByteArray header = BE16(depth) + BE32(root) + BE32(leafRecords) + BE32(leaf) + BE32(leaf)
                        + BE16(HfsVolumeWriter::kBlockSize) + BE16(maxKey) + BE32(totalNodes) + BE32(0) + BE16(0)
                        + BE32(HfsVolumeWriter::kBlockSize) + QByteArray(1, '\0') + QByteArray(1, '\0')
                        + BE32(attributes);
    header.resize(106);
    QByteArray map(static_cast<int>(HfsVolumeWriter::kBlockSize) - 14 - 106 - 128 - 8, '\0');
    for (uint32_t n = 0; n < totalNodes; ++n)
        map[static_cast<int>(n / 8)] = static_cast<char>(map[static_cast<int>(n / 8)] | (0x80 >> (n % 8)));
    return NodeBuilder(HfsVolumeWriter::kBlockSize, 1, 0).Add(header).Add(QByteArray(128, '\0')).Add(map).Bytes();
}

}  // namespace

bool HfsVolumeWriter::WriteOver(const QString& image) const
{
    QFile file(image);
    const bool journal = !deletedName.isEmpty();
    if (!file.open(QIODevice::ReadWrite) || file.size() % kBlockSize != 0 || fileBytes.size() > int(kBlockSize)
        || deletedBytes.size() > int(kBlockSize))
        return false;
    const auto totalBlocks = static_cast<uint32_t>(file.size() / kBlockSize);
    const uint32_t used = journal ? kDeletedBlock : kUsedBlocks;
    if (totalBlocks <= used + 1 || totalBlocks > kBlockSize * 8)
        return false;

    // Unmounted cleanly; journaled when asked.
    QByteArray vh = BE16(0x482B) + BE16(4) + BE32(journal ? 0x2100 : 0x100) + QByteArray("10.0");
    vh += BE32(journal ? kJournalInfoBlock : 0);
    vh += BE32(0) + BE32(0) + BE32(0) + BE32(0);                 // dates
    vh += BE32(1) + BE32(0);                                     // files, folders
    vh += BE32(kBlockSize) + BE32(totalBlocks) + BE32(totalBlocks - used - 1);
    vh += BE32(used) + BE32(kBlockSize) + BE32(kBlockSize) + BE32(kDeletedId + 1) + BE32(1);
    vh += QByteArray(8, '\0') + QByteArray(32, '\0');
    vh += Fork((totalBlocks + 7) / 8, kBitmapBlock, 1);
    vh += Fork(kBlockSize, kExtentsBlock, 1);
    vh += Fork(2 * kBlockSize, kCatalogBlock, 2);
    vh += Fork(0, 0, 0) + Fork(0, 0, 0);
    if (vh.size() != 512)
        return false;

    QByteArray bitmap(static_cast<int>(kBlockSize), '\0');
    auto markUsed = [&bitmap](uint32_t block) {
        bitmap[static_cast<int>(block / 8)] = static_cast<char>(bitmap[static_cast<int>(block / 8)] | (0x80 >> (block % 8)));
    };
    for (uint32_t b = 0; b < used; ++b)
        markUsed(b);
    markUsed(totalBlocks - 1);   // holds the alternate header

    const QString volume = QStringLiteral("Writer");
    const QByteArray file1 = FileRecord(2, fileName, kFileId, static_cast<uint64_t>(fileBytes.size()), {{kFileBlock, 1}});
    const QByteArray leaf =
        NodeBuilder(kBlockSize, -1, 1).Add(FolderRecord(1, volume, 2)).Add(ThreadRecord(2, 1, volume)).Add(file1).Bytes();
    const QByteArray catalog = HeaderNode(1, 1, 3, 1, 516, 2, 6) + leaf;
    const QByteArray extents = HeaderNode(0, 0, 0, 0, 10, 1, 2);
    auto blockOf = [](const QByteArray& bytes) {
        QByteArray block = bytes;
        block.resize(static_cast<int>(kBlockSize));
        return block;
    };

    auto put = [&file](qint64 at, const QByteArray& bytes) { return file.seek(at) && file.write(bytes) == bytes.size(); };
    auto putBlock = [&put](uint32_t block, const QByteArray& bytes) { return put(qint64(block) * kBlockSize, bytes); };
    bool written = put(0, QByteArray(1024, '\0')) && put(1024, vh) && put(1536, QByteArray(kBlockSize - 1536, '\0'))
                   && putBlock(kBitmapBlock, bitmap) && putBlock(kExtentsBlock, extents)
                   && putBlock(kCatalogBlock, catalog) && putBlock(kFileBlock, blockOf(fileBytes))
                   && put(file.size() - 1024, vh);
    if (!written || !journal)
        return written;

    // The journal info block names the journal inside the volume; the
    // journal is empty (start equals end), but its buffer still holds the
    // transaction that wrote the older catalog leaf.
    const uint64_t journalBytes = uint64_t(kJournalBlocks) * kBlockSize;
    QByteArray info = BE32(1) + QByteArray(32, '\0') + BE64(uint64_t(kJournalBlock) * kBlockSize) + BE64(journalBytes);
    QByteArray header = LE32(0x4A4E4C78) + LE32(0x12345678) + LE64(kBlockSize) + LE64(kBlockSize) + LE64(journalBytes)
                        + LE32(kBlockSize) + LE32(0) + LE32(kBlockSize);
    const QByteArray older = NodeBuilder(kBlockSize, -1, 1)
                                 .Add(FolderRecord(1, volume, 2))
                                 .Add(ThreadRecord(2, 1, volume))
                                 .Add(FileRecord(2, deletedName, kDeletedId, static_cast<uint64_t>(deletedBytes.size()),
                                                 {{kDeletedBlock, 1}}))
                                 .Add(file1)
                                 .Bytes();
    return putBlock(kJournalInfoBlock, blockOf(info)) && putBlock(kJournalBlock, blockOf(header))
           && putBlock(kJournalBlock + 1, QByteArray(kBlockSize, '\0')) && putBlock(kJournalBlock + 2, older)
           && putBlock(kDeletedBlock, blockOf(deletedBytes));
}
