// The APFS engine's part of a scan-information file: the extents of every
// found file, by the low 32 bits of its entry id.
#include "recovery/scaninfo/ThreadForSavingScanInfo.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/apfs/ApfsRecords.h"
#include "recovery/filesystems/apfs/QAPFS.h"
#include "recovery/scaninfo/ScanInfoReader.h"
#include "recovery/scaninfo/ScanInfoWriter.h"

#include <cstdlib>
#include <cstring>

using namespace ScanInfoFormat;

namespace {

constexpr uint64_t kLengthMask = 0x00FFFFFFFFFFFFFFull;

quint64 ExtentCount(const _APFSExtentsOfFile& file)
{
    quint64 n = 0;
    for (const _APFSFileExtent* e = file.pExtents; e; e = e->pNext)
        ++n;
    return n;
}

}  // namespace

bool ThreadForSavingScanInfo::SaveScanInformationAPFS()
{
    const QAPFS* engine = pApp.m_pAPFSEngine;
    ScanInfoWriter writer(m_strPath);
    tagScanInfoHeader header;
    tagScanInfoDetails details;
    if (!engine || !BeginFile(writer, header, details, kEngineApfs))
        return false;

    // Entries without extents say nothing to a reader: they are left out,
    // so every stored entry has at least one extent.
    quint32 entries = 0;
    for (const _APFSExtentsOfFile* f = pApp.m_pApfsListHead; f; f = f->pNext)
        entries += ExtentCount(*f) != 0 ? 1 : 0;
    PutField16(header, 211, static_cast<quint16>(engine->m_nBlockSize));
    PutField32(header, 107, engine->m_nSectorMultiplier ? engine->m_nSectorMultiplier : 1);
    PutField32(header, 289, entries);

    writer.WriteHead(header, *pApp.m_pCurrentDrive, details);
    for (const _APFSExtentsOfFile* f = pApp.m_pApfsListHead; f && !writer.Failed(); f = f->pNext) {
        const quint64 n = ExtentCount(*f);
        if (n == 0)
            continue;
        writer.Write(&f->dwFileId, sizeof f->dwFileId);
        writer.Write(&n, sizeof n);
        for (const _APFSFileExtent* e = f->pExtents; e; e = e->pNext) {
            unsigned char raw[kApfsExtentBytes];
            const quint64 start = e->qwPhysicalBlock;
            const quint64 length = e->qwLengthAndFlags & kLengthMask;
            std::memcpy(raw, &start, 8);
            std::memcpy(raw + 8, &length, 8);
            raw[16] = static_cast<unsigned char>(e->qwLengthAndFlags >> 56);
            writer.Write(raw, sizeof raw);
        }
    }
    WriteNodes(writer);
    return writer.Finish();
}

bool ThreadForSavingScanInfo::RestoreApfs(ScanInfoReader& reader)
{
    QAPFS* engine = pApp.m_pAPFSEngine;
    engine->CleanUp();
    unsigned char head[kEngineHeaderBytes];
    std::memcpy(head, &reader.Header(), sizeof head);
    engine->SetParametersFromScanFile(head);
    // The container's place on the source comes with the drive record.
    engine->m_nStartSector = static_cast<long long>(m_drive.llStartSector);
    engine->m_nTotalSectors = m_drive.llSectorCount;
    if (engine->m_nBlockSize == 0)
        engine->m_nBlockSize = 4096;

    reader.SeekTo(reader.extentEntries);
    for (quint64 i = 0; i < reader.extentEntries.count; ++i) {
        ScanInfoReader::ExtentEntry entry;
        if (!reader.NextExtentEntry(entry))
            return false;
        auto* file = static_cast<_APFSExtentsOfFile*>(std::calloc(1, sizeof(_APFSExtentsOfFile)));
        if (!file)
            return false;
        file->dwFileId = entry.id;
        if (pApp.m_pApfsListTail)
            pApp.m_pApfsListTail->pNext = file;
        else
            pApp.m_pApfsListHead = file;
        pApp.m_pApfsListTail = file;
        pApp.m_hashExtentsById.insert(file->dwFileId, file);
        // The file keeps no logical offsets: the extents follow each other
        // in file order.
        _APFSFileExtent** link = &file->pExtents;
        quint64 offset = 0;
        for (quint64 k = 0; k < entry.extentCount; ++k) {
            quint64 start, length;
            quint8 flags;
            if (!reader.NextExtent(start, length, flags))
                return false;
            auto* extent = static_cast<_APFSFileExtent*>(std::calloc(1, sizeof(_APFSFileExtent)));
            if (!extent)
                return false;
            extent->qwPhysicalBlock = start;
            extent->qwLengthAndFlags = (length & kLengthMask) | (static_cast<quint64>(flags) << 56);
            extent->qwLogicalOffset = offset;
            offset += length & kLengthMask;
            *link = extent;
            link = &extent->pNext;
        }
    }
    return true;
}
