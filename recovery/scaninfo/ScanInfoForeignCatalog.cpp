/*
 * Carries an HFS+ catalog found during another file system's scan into that scan's file and back.
 * On saving, the header fields and the records both depend on HeldCatalog, so the HFS+ engine must
 * not change between the two calls. On loading, the records are read into vectors, the volume's
 * place is worked out from the header, and only then is the shared engine in pApp given the
 * result. The record writer and reader work apart from the header fields, so other callers can use
 * them alone.
 */
#include "recovery/scaninfo/ScanInfoForeignCatalog.h"

#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/scaninfo/ScanInfoReader.h"
#include "recovery/scaninfo/ScanInfoWriter.h"

#include <cstring>
#include <vector>

using namespace ScanInfoFormat;

namespace {

constexpr quint64 kLargestBlockBytes = 65536;

const MacFileSys* HeldCatalog()
{
    const MacFileSys* engine = pApp.m_pMacFileSys;
    return engine && engine->HoldsForeignCatalog() ? engine : nullptr;
}

// The explicit type sets the field's width: Put<quint32> stores the 16-bit node size as four
// bytes. memcpy allows offsets that are not aligned.
template <class T>
void Put(unsigned char* record, unsigned int at, T value)
{
    std::memcpy(record + at, &value, sizeof value);
}

// Hands each record of a mapped block to `take`, in file order.
template <class Take>
bool ForEachRecord(ScanInfoReader& reader, const ScanInfoBlock& block, std::size_t recordBytes, Take take)
{
    if (block.count == 0)
        return true;
    // The block must span at least count times recordBytes, as the loop below steps by the count
    // and not by the bytes read.
    std::vector<unsigned char> bytes(block.bytes);
    if (!reader.ReadBlock(block, bytes.data()))
        return false;
    for (quint64 i = 0; i < block.count; ++i)
        take(bytes.data() + i * recordBytes);
    return true;
}

}  // namespace

void PutForeignCatalogFields(tagScanInfoHeader& header, quint16 defaultSectorsPerBlock, quint64 scannedStart)
{
    const MacFileSys* engine = HeldCatalog();
    PutField16(header, 211, engine ? static_cast<quint16>(engine->m_nSectorsPerBlock) : defaultSectorsPerBlock);
    if (!engine)
        return;
    // A volume header met beside the catalog may have placed the former
    // volume away from the scanned start; it may begin before it.
    PutField8(header, kHfsPlacedField, 1);
    // The difference is unsigned and wraps when the former volume begins earlier: 1000 - 2048 is
    // stored as 2^64 - 1048, and adding 2048 again on loading gives back 1000.
    PutField64(header, kHfsPlacedStartField, engine->m_nStartSector - scannedStart);
    PutField64(header, kHfsPlacedSectorsField, engine->m_nTotalSectors);
    PutField8(header, kHfsStartUnprovedField, engine->m_bStartUnproved ? 1 : 0);
    PutField16(header, 267, engine->m_nCatalogNodeSize);
    PutField32(header, 281, static_cast<quint32>(engine->m_catalogFragments.Count()));
    PutField32(header, 285, static_cast<quint32>(engine->m_extentsLeaves.size()));
}

void WriteForeignCatalog(ScanInfoWriter& writer)
{
    if (const MacFileSys* engine = HeldCatalog())
        WriteCatalogRecords(writer, *engine);
}

void WriteCatalogRecords(ScanInfoWriter& writer, const MacFileSys& engine)
{
    // The link fields mean nothing outside this process: they stay zero.
    const uint16_t nodeSize = engine.m_nFragmentNodeSize ? engine.m_nFragmentNodeSize : engine.m_nCatalogNodeSize;
    for (const ExtentInfo* e = engine.m_catalogFragments.head; e; e = e->pNext) {
        unsigned char record[kRecord29Bytes] = {};
        Put<quint64>(record, 0, e->qwStart);
        Put<quint32>(record, 8, e->dwCount);
        Put<quint32>(record, 12, nodeSize);
        record[20] = 0;   // HFS+ keys
        writer.Write(record, sizeof record);
    }
    quint32 order = 0;
    for (const HfsExtentsLeaf& leaf : engine.m_extentsLeaves) {
        unsigned char record[kRecord32Bytes] = {};
        Put<quint64>(record, 0, leaf.startSector);
        Put<quint32>(record, 8, leaf.sectorCount);
        Put<quint32>(record, 12, leaf.backLink);
        Put<quint32>(record, 16, leaf.forwardLink);
        // Not read back: ReadCatalogRecords keeps the order by appending in file order.
        Put<quint32>(record, 20, ++order);   // the chain order they were arranged in
        writer.Write(record, sizeof record);
    }
}

bool ReadCatalogRecords(ScanInfoReader& reader, unsigned int sectorBytes, std::vector<HfsCatalogFragment>& fragments,
                        std::vector<HfsExtentsLeaf>& leaves)
{
    return ForEachRecord(reader, reader.list29, kRecord29Bytes,
                         [&fragments](const unsigned char* r) {
                             HfsCatalogFragment f;
                             f.startSector = LoadLE64(r);
                             f.sectorCount = LoadLE32(r + 8);
                             f.nodeSize = static_cast<uint16_t>(LoadLE32(r + 12));
                             f.keyKind = r[20];
                             fragments.push_back(f);
                         })
           && ForEachRecord(reader, reader.list32, kRecord32Bytes, [&leaves, sectorBytes](const unsigned char* r) {
                  HfsExtentsLeaf leaf;
                  leaf.startSector = LoadLE64(r);
                  leaf.sectorCount = LoadLE32(r + 8);
                  leaf.backLink = LoadLE32(r + 12);
                  leaf.forwardLink = LoadLE32(r + 16);
                  // Widened before multiplying: 8388616 sectors of 512 bytes would wrap to 4096 in
                  // 32 bits and pass the test below.
                  const quint64 nodeBytes = quint64(leaf.sectorCount) * sectorBytes;
                  if (nodeBytes == 4096 || nodeBytes == 8192)
                      leaves.push_back(leaf);
              });
}

// Every check that can fail comes before the HFS+ engine is made or changed, so a false return
// leaves it as it was.
bool RestoreForeignCatalog(ScanInfoReader& reader, const MacFileSys::ForeignVolume& scanned)
{
    if (reader.list29.count == 0)
        return true;
    MacFileSys::ForeignVolume volume = scanned;
    if (reader.Field8(kHfsPlacedField) == 1) {
        // Kept as a distance from the scanned start, so that a disk met at
        // another offset (an image of the partition) still places it.
        const auto start = static_cast<long long>(scanned.startSector + reader.Field64(kHfsPlacedStartField));
        const quint64 sectors = reader.Field64(kHfsPlacedSectorsField);
        // A distance of -1048 on a scan that now starts at sector 0 would place the volume before
        // the disk's first sector.
        if (start < 0)
            return false;
        volume.startSector = static_cast<uint64_t>(start);
        if (sectors != 0)
            volume.sectorCount = sectors;
    }
    const unsigned int sectorBytes = 512 * (volume.sectorMultiplier ? volume.sectorMultiplier : 1);
    std::vector<HfsCatalogFragment> fragments;
    std::vector<HfsExtentsLeaf> leaves;
    if (!ReadCatalogRecords(reader, sectorBytes, fragments, leaves))
        return false;
    // A block size as HFS+ volumes have them, up to 64 KiB; any other value
    // is inferred again from the file records.
    const quint64 stored = reader.Field16(211);
    // With 512-byte sectors, 8 passes (4096 bytes), 12 fails as no power of two (12 & 11 is 8),
    // and 256 fails at 131072 bytes. A failing value is handed on as 0.
    const bool sound = stored != 0 && (stored & (stored - 1)) == 0 && stored * sectorBytes <= kLargestBlockBytes;
    if (!pApp.m_pMacFileSys)
        pApp.m_pMacFileSys = new MacFileSys;
    pApp.m_pMacFileSys->AdoptForeignCatalog(volume, fragments, leaves, sound ? stored : 0);
    // Set after the adoption, so the stored flag is the one that stands.
    pApp.m_pMacFileSys->m_bStartUnproved = reader.Field8(kHfsStartUnprovedField) == 1;
    return true;
}
