// The saver of files found by the FAT engine.
#include "recovery/core/GlobalApp.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/filesystems/fat/CDosPartition.h"
#include "recovery/saving/FatClusterReader.h"
#include "recovery/saving/QSavingFilesThread.h"
#include "recovery/saving/SavingEntries.h"

#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

bool WholeDiskSource(const tagDriveInfo* drive)
{
    return drive && drive->dwParentId == 0
           && (drive->dwDiskType == 1 || drive->dwDiskType == 5 || drive->dwDiskType == 8 || drive->dwDiskType == 9);
}

}

bool QSavingFilesThread::SaveFATFile(tagNTDIR* entry, unsigned char parentDeleted)
{
    const tagDriveInfo* drive = pApp.m_pCurrentDrive;
    const bool placed = entry->bEntryFlags & EntryFlag::SecondarySource;
    m_lastOutcome = Outcome::NotSupported;
    // Camcorder movies of removable media, NTFS and HFS+ records met by the
    // FAT deep scan: their savers come with their engines.
    if (placed && (entry->bTypeFlags & 0x10) && drive && (drive->bRemovable == 1 || drive->dwDiskType == 8)
        && entry->bCameraModel >= 1 && entry->bCameraModel <= 8)
        return false;
    if (pApp.m_nEdition == 32 && !pApp.m_bCDMode && WholeDiskSource(drive) && placed)
        return SaveMacRawFile(entry, 0);
    if (entry->qwDataAreaStart == kNtfsRecordFromOtherEngine || entry->bFileSystem == 5)
        return false;

    m_lastOutcome = Outcome::Failed;
    CDosPartition* engine = pApp.m_pDosPartition;
    if (!engine || pApp.m_bStopProcess)
        return false;
    m_nFatSectorsPerCluster = engine->m_nSectorsPerCluster;
    m_nLinkingMode = engine->m_nLinkingMode;
    const QString name = SavingEntries::Name(*entry);
    emit StepPrgValue();
    emit ShowHideProgressTemp(true);
    emit SetProgressMsg3(tr("File") + QStringLiteral(": ") + name);

    const bool contiguous = FatClusterReader::ReadsContiguous(*engine, *entry, parentDeleted);
    FatClusterReader reader(*engine, *entry, contiguous);
    m_strCurrentFolder = CurrentFolder().Path() + QLatin1Char('/');
    m_strCurrentFile = name;

    // Thumbnails of a carved photo lie at byte offsets of its contiguous run.
    const long long firstSector = engine->GetSectorNoForClusterNo(static_cast<long long>(entry->qwStartLocation))
                                  + entry->wSectorInCluster;
    const unsigned int sectorBytes = engine->SectorBytes();
    const ByteReader readBytes = [engine, firstSector, sectorBytes](unsigned long long offset, unsigned char* out,
                                                                   unsigned int length) {
        const long long sector = firstSector + static_cast<long long>(offset / sectorBytes);
        const unsigned long long skip = offset % sectorBytes;
        const unsigned long count = static_cast<unsigned long>((skip + length + sectorBytes - 1) / sectorBytes);
        std::vector<unsigned char> buffer(static_cast<size_t>(count) * sectorBytes);
        if (!engine->ReadSectors(sector, count, buffer.data(), 0))
            return false;
        std::memcpy(out, buffer.data() + skip, length);
        return true;
    };

    QString target;
    bool skipped = false;
    const int fd = OpenTarget(name, &target, &skipped);
    if (fd < 0) {
        m_lastOutcome = skipped ? Outcome::Skipped : Outcome::Failed;
        if (placed)
            SaveThumbnail(entry, name, readBytes);
        return false;
    }

    emit SetProgressTemp(static_cast<unsigned long>(reader.PieceCount()));
    int lastAnswer = -1;
    bool written = true;
    bool aborted = false;
    const unsigned char* data = nullptr;
    size_t size = 0;
    while (true) {
        if (!PollAbort(target, &lastAnswer)) {
            aborted = true;
            break;
        }
        if (!reader.Next(&data, &size))
            break;
        if (!WriteAll(fd, data, size)) {
            written = false;
            break;
        }
        emit StepPrgTemp();
    }
    written &= ::close(fd) == 0;
    m_report.unreadableSectors += reader.UnreadableSectors();
    ChageDateTimeOfSavedFile(entry, target);
    WriteFinderInfo(entry, target);
    FinishAbortAnswer(lastAnswer);
    if (placed)
        SaveThumbnail(entry, name, readBytes);
    // A chain that ends before the size, a failed write or an abort in the
    // middle leave the file incomplete: it is not counted as saved.
    return written && !aborted && reader.BytesLeft() == 0;
}
