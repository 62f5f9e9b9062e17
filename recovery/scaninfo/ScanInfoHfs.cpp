// The HFS+ engine's part of a scan-information file.
#include "recovery/scaninfo/ThreadForSavingScanInfo.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/hfs/MacFileSys.h"
#include "recovery/scaninfo/ScanInfoReader.h"
#include "recovery/scaninfo/ScanInfoWriter.h"

#include <cstring>
#include <vector>

using namespace ScanInfoFormat;

namespace {

void WriteExtents(ScanInfoWriter& writer, const ExtentList& list)
{
    for (const ExtentInfo* e = list.head; e; e = e->pNext) {
        // The link means nothing outside this process.
        ExtentInfo copy{e->qwStart, e->dwCount, nullptr};
        writer.Write(&copy, sizeof copy);
    }
}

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

    // The engine keeps no deep-scan records or 24-byte records of its own:
    // only the two extent lists follow the head.
    engine->FillScanFileHeader(&header);
    PutField32(header, 273, static_cast<quint32>(engine->m_extentsFile.Count()));
    PutField32(header, 277, static_cast<quint32>(engine->m_catalogFile.Count()));

    writer.WriteHead(header, *pApp.m_pCurrentDrive, details);
    WriteExtents(writer, engine->m_extentsFile);
    WriteExtents(writer, engine->m_catalogFile);
    WriteNodes(writer);
    return writer.Finish();
}

bool ThreadForSavingScanInfo::RestoreHfs(ScanInfoReader& reader)
{
    MacFileSys* engine = pApp.m_pMacFileSys;
    unsigned char head[kEngineHeaderBytes];
    std::memcpy(head, &reader.Header(), sizeof head);
    engine->SetParametersFromScanFile(head);
    // Deep-scan and 24-byte records are not kept by this engine: such
    // blocks of a file are passed over.
    return ReadExtents(reader, reader.hfsExtents, engine->m_extentsFile)
           && ReadExtents(reader, reader.catalogExtents, engine->m_catalogFile);
}
