// The saver of files found by the NTFS engine.
#include "recovery/core/FsCodes.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/filesystems/ntfs/NTFileSys.h"
#include "recovery/saving/NtfsDataReader.h"
#include "recovery/saving/QSavingFilesThread.h"
#include "recovery/saving/SavingEntries.h"

#include <cstring>
#include <unistd.h>
#include <vector>

bool QSavingFilesThread::SaveFileNT(tagNTDIR* entry, unsigned char parentDeleted)
{
    m_lastOutcome = Outcome::NotSupported;
    // Camcorder movies of removable media are rebuilt from their two pieces.
    if (CamcorderMovie(*entry))
        return SaveHDMOVFiles_Removable(entry, 0);
    // Files of a former HFS+ catalog the deep scan met, read through the
    // HFS+ engine set up on that volume.
    if (entry->bFileSystem == static_cast<uint8_t>(EntryFsCode::HfsPlus))
        return SaveMacFile(entry, parentDeleted);

    m_lastOutcome = Outcome::Failed;
    NTFileSys* engine = pApp.m_pNTFileSys;
    if (!engine || pApp.m_bStopProcess)
        return false;
    // Files of a former FAT or exFAT volume met by the deep scan.
    if (entry->bFileSystem == static_cast<uint8_t>(EntryFsCode::Fat)) {
        const auto read = [engine](long long sector, unsigned long count, void* buffer) {
            return engine->ReadVolume(sector, count, static_cast<unsigned char*>(buffer));
        };
        return SaveFormerFatFile(entry, engine->m_formerVolumes, read, engine->SectorBytes(),
                                 engine->m_nSectorMultiplier);
    }
    m_nSectorsPerCluster = engine->m_nSectorsPerCluster;
    const QString name = SavingEntries::Name(*entry);
    emit StepPrgValue();
    ShowFile(name);

    QString target;
    const int fd = OpenTarget(name, &target, true);
    if (fd < 0)
        return false;

    NtfsDataReader reader(*engine, *entry, SavingEntries::Size(*entry), false, m_mftWindow.get());
    emit ShowHideProgressTemp(true);
    emit SetProgressTemp(static_cast<unsigned long>(reader.ProgressUnits()));
    const unsigned long long stepBytes = reader.ProgressUnitBytes();
    const CopyResult copy = CopyPieces(
        fd, target, [&reader](const unsigned char** data, size_t* size) { return reader.Next(data, size); },
        [this, stepBytes](size_t size) {
            // One step per cluster (or chunk) the piece holds; an expanded unit holds several.
            for (unsigned long long done = 0; done < size; done += stepBytes)
                emit StepPrgTemp();
        },
        entry);
    m_report.unreadableSectors += reader.UnreadableSectors();
    WriteFinderInfo(entry, target);
    FinishAbortAnswer(copy.lastAnswer);

    const long long first = reader.FirstSector();
    if (first >= 0) {
        // Located thumbnails lie at byte offsets of the sectors from the first one.
        const unsigned int sectorBytes = engine->SectorBytes();
        const ByteReader readBytes = [engine, first, sectorBytes](unsigned long long offset, unsigned char* out,
                                                                 unsigned int length) {
            const long long sector = first + static_cast<long long>(offset / sectorBytes);
            const unsigned long long skip = offset % sectorBytes;
            const unsigned long long count = (skip + length + sectorBytes - 1) / sectorBytes;
            std::vector<unsigned char> buffer(static_cast<size_t>(count) * sectorBytes);
            if (!engine->ReadSector(sector, buffer.data(), static_cast<unsigned long>(buffer.size())))
                return false;
            std::memcpy(out, buffer.data() + skip, length);
            return true;
        };
        SaveThumbnail(entry, name, readBytes);
    }
    // A record that gives no data for a file with a size, a run list that
    // ends before the size, a failed write or an abort in the middle leave
    // the file incomplete: it is not counted as saved and keeps its mark.
    // Unreadable sectors written as zeros are judged for every saver alike.
    return copy.written && !copy.aborted && reader.BytesLeft() == 0;
}
