// The HFS+ engine's part of a scan-information file.
#include "recovery/scaninfo/ThreadForSavingScanInfo.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/hfs/MacFileSys.h"
#include "recovery/scaninfo/ScanInfoForeignCatalog.h"
#include "recovery/scaninfo/ScanInfoReader.h"
#include "recovery/scaninfo/ScanInfoWriter.h"

#include <cstring>
#include <vector>

using namespace ScanInfoFormat;

namespace {

// Stores the list from head to tail with no count in front of it, so the caller must put the
// list's Count() in the header for the reader to find its end. Each record is the whole
// ExtentInfo, and its size has to stay equal to kHfsExtentBytes, by which the reader maps these
// lists.
void WriteExtents(ScanInfoWriter& writer, const ExtentList& list)
{
    for (const ExtentInfo* e = list.head; e; e = e->pNext) {
        // The link means nothing outside this process.
        ExtentInfo copy{e->qwStart, e->dwCount, nullptr};
        writer.Write(&copy, sizeof copy);
    }
}

// Rebuilds the list from a block that MapEngineLists has measured. The old entries are freed
// first, so an empty block gives an empty list. Append makes new links and the stored ones are
// ignored. A failing Append leaves the list partly filled.
bool ReadExtents(ScanInfoReader& reader, const ScanInfoBlock& block, ExtentList& list)
{
    list.Free();
    if (block.count == 0)
        return true;
    std::vector<ExtentInfo> records(block.count);
    if (!reader.ReadBlock(block, records.data()))
        return false;
    for (const ExtentInfo& e : records)
        if (!list.Append(e.qwStart, e.dwCount))
            return false;
    return true;
}

}  // namespace

bool ThreadForSavingScanInfo::SaveScanInformationMac()
{
    const MacFileSys* engine = pApp.m_pMacFileSys;
    ScanInfoWriter writer(m_strPath);
    tagScanInfoHeader header;
    tagScanInfoDetails details;
    if (!engine || !BeginFile(writer, header, details, kEngineHfsPlus))
        return false;

    // After the head: the two extent lists, what the deep scan met (catalog
    // fragments, extents leaves, the FILE records of a former NTFS volume),
    // then the entries.
    const quint64 records = engine->m_ntfsRecords.records.size();
    engine->FillScanFileHeader(&header);
    // The header copies do not place allocation block 0 where a header met
    // elsewhere (an alternate one, or one a deep scan met beside the
    // catalog) did.
    PutField8(header, kHfsPlacedField, 1);
    PutField64(header, kHfsPlacedStartField, engine->m_nFirstBlockSector);
    PutField8(header, kHfsStartUnprovedField, engine->m_bStartUnproved ? 1 : 0);
    // These five counts are the only record of where each list ends. MapEngineLists lays the lists
    // out in the order they are written below, so a count and its list must change together. With
    // 2 and 3 extents, the body starts at 6115, the catalog extents at 6155 and the catalog
    // fragments at 6215.
    PutField32(header, 20, static_cast<quint32>(records));
    PutField32(header, 273, static_cast<quint32>(engine->m_extentsFile.Count()));
    PutField32(header, 277, static_cast<quint32>(engine->m_catalogFile.Count()));
    PutField32(header, 281, static_cast<quint32>(engine->m_catalogFragments.Count()));
    PutField32(header, 285, static_cast<quint32>(engine->m_extentsLeaves.size()));

    writer.WriteHead(header, *pApp.m_pCurrentDrive, details);
    WriteExtents(writer, engine->m_extentsFile);
    WriteExtents(writer, engine->m_catalogFile);
    WriteCatalogRecords(writer, *engine);
    writer.Write(engine->m_ntfsRecords.records.data(), records * kRecord24Bytes);
    WriteNodes(writer);
    return writer.Finish();
}

// Needs an existing engine and a reader whose MapEngineLists has succeeded. On false the engine
// may already hold new parameters and some of the lists.
bool ThreadForSavingScanInfo::RestoreHfs(ScanInfoReader& reader)
{
    MacFileSys* engine = pApp.m_pMacFileSys;
    unsigned char head[kEngineHeaderBytes];
    std::memcpy(head, &reader.Header(), sizeof head);
    engine->SetParametersFromScanFile(head);
    // These fields start at 2267, just past the bytes copied into head, so they are taken from the
    // reader. They are applied after SetParametersFromScanFile so that the stored place is the one
    // that stays.
    if (reader.Field8(kHfsPlacedField) == 1)
        engine->m_nFirstBlockSector = reader.Field64(kHfsPlacedStartField);
    engine->m_bStartUnproved = reader.Field8(kHfsStartUnprovedField) == 1;
    std::vector<HfsCatalogFragment> fragments;
    if (!ReadExtents(reader, reader.hfsExtents, engine->m_extentsFile)
        || !ReadExtents(reader, reader.catalogExtents, engine->m_catalogFile)
        || !ReadCatalogRecords(reader, engine->SectorBytes(), fragments, engine->m_extentsLeaves))
        return false;
    for (const HfsCatalogFragment& f : fragments)
        if (!engine->m_catalogFragments.Append(f.startSector, static_cast<uint32_t>(f.sectorCount)))
            return false;
    // Map has already checked this count against the file's length, which bounds the resize.
    engine->m_ntfsRecords.records.resize(reader.list24.count);
    return reader.list24.count == 0 || reader.ReadBlock(reader.list24, engine->m_ntfsRecords.records.data());
}
