#pragma once

#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/results/tagNTDIR.h"
#include "recovery/scaninfo/ScanInfoFormat.h"

#include <QByteArray>
#include <QtGlobal>

#include <vector>

class QIODevice;

// One stored found entry. Every pointer of the record is null: the stored
// values meant something only in the writer's memory.
struct ScanInfoNode
{
    tagNTDIR record;
    char16_t name[ScanInfoFormat::kMaxNameUnits + 1];   // zero-terminated
    unsigned int nameUnits;
    bool hasFork;
    HFSCatalogInfo fork;
    bool hasLocation;
    tagExtentInfo location;
};

// A stretch of the file: where it starts and how many bytes it holds.
struct ScanInfoBlock
{
    qint64 at = 0;
    quint64 bytes = 0;
    quint64 count = 0;   // records in it
};

// Reads a saved scan file that may be damaged or hostile. Nothing is
// allocated from a count, length or size of the file before it is checked
// against the bytes the file still holds.
class ScanInfoReader
{
public:
    explicit ScanInfoReader(QIODevice& file);

    // The header alone, with the identity texts of `identity` and the
    // company line. Lost-volume files pass too; the caller tells the kind.
    bool ReadHeader(const char* identity);
    // Drive record and details block of a scan-information file; the
    // drive record's pointers are nulled and its key halves cleared.
    bool ReadDriveAndDetails();
    // Lays the engine lists of the header's engine over the file; false when
    // one of them does not fit in what is left.
    bool MapEngineLists();
    // Next tree node; false at the end of the file or at a short node.
    bool NextNode(ScanInfoNode& node);
    // Copies a mapped block (or its first `bytes`) to `out`.
    bool ReadBlock(const ScanInfoBlock& block, void* out, quint64 bytes);
    bool ReadBlock(const ScanInfoBlock& block, void* out) { return ReadBlock(block, out, block.bytes); }

    // APFS and T2/M1 extent entries, walked in file order from SeekTo(extentEntries).
    void SeekTo(const ScanInfoBlock& block) { m_pos = block.at; }
    struct ExtentEntry
    {
        quint32 id;
        quint64 extentCount;
    };
    bool NextExtentEntry(ExtentEntry& entry);
    bool NextExtent(quint64& start, quint64& length, quint8& flags);
    // Their compression attributes, walked from SeekTo(compressionEntries):
    // the entry id and the attribute's `length` bytes into `bytes`.
    bool NextCompressionEntry(quint32& id, QByteArray& bytes);
    // What is kept beside the files, walked from SeekTo(keptEntries): a
    // link target or an attribute (its value, or its stream's size and
    // extents) of the entry `id`.
    struct KeptExtent
    {
        quint64 start;
        quint64 length;
        quint8 flags;
    };
    struct KeptEntry
    {
        quint32 id = 0;
        quint8 kind = 0;            // ScanInfoFormat::kKeptLinkTarget, ...
        QByteArray name;            // an attribute's
        QByteArray value;           // a link's target, an attribute kept in its record
        quint64 streamSize = 0;     // an attribute kept in a stream
        std::vector<KeptExtent> extents;
    };
    bool NextKeptEntry(KeptEntry& entry);

    const tagScanInfoHeader& Header() const { return m_header; }
    const tagDriveInfo& Drive() const { return m_drive; }
    const tagScanInfoDetails& Details() const { return m_details; }
    quint8 Engine() const { return m_header.byFileSystem; }

    // 32-bit and 16-bit engine fields of the header.
    quint32 Field32(unsigned int at) const;
    quint16 Field16(unsigned int at) const;
    quint64 Field64(unsigned int at) const;
    quint8 Field8(unsigned int at) const;

    ScanInfoBlock hfsExtents, catalogExtents;   // 20-byte records
    ScanInfoBlock list29, list32;               // deep-scan records
    ScanInfoBlock fatTable, clusterMap;         // FAT and exFAT
    ScanInfoBlock list24, list18;
    ScanInfoBlock extentEntries;                // APFS, T2/M1: count only
    ScanInfoBlock compressionEntries;           // APFS, T2/M1: count only
    ScanInfoBlock keptEntries;                  // APFS, T2/M1: count only
    qint64 nodesAt = 0;

private:
    bool Read(void* out, quint64 bytes);
    bool Map(ScanInfoBlock& block, quint64 count, quint64 recordBytes);
    quint64 Left() const;

    QIODevice& m_file;
    qint64 m_size = 0;
    qint64 m_pos = 0;
    tagScanInfoHeader m_header{};
    tagDriveInfo m_drive{};
    tagScanInfoDetails m_details{};
};

// The identity text of the running edition.
const char* ScanInfoIdentity();
