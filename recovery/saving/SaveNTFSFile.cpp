// The saver of files found by the NTFS engine.
#include "recovery/core/FsCodes.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/filesystems/ntfs/NTFileSys.h"
#include "recovery/filesystems/ntfs/NtfsDataReader.h"
#include "recovery/saving/QSavingFilesThread.h"
#include "recovery/saving/SavingEntries.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>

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

    // Thumbnails located in the file are its bytes as the reader gives them
    // (its runs, in the order they hold it); one the file does not hold,
    // past its initialised size, is not written from the old clusters.
    const ByteReader readBytes = [this, engine, entry](unsigned long long offset, unsigned char* out,
                                                       unsigned int length) {
        const unsigned long long end = offset + length;
        NtfsDataReader part(*engine, *entry, static_cast<long long>(end), false, m_mftWindow.get());
        if (part.InitializedSize() >= 0 && end > static_cast<unsigned long long>(part.InitializedSize()))
            return false;
        unsigned long long at = 0;
        const unsigned char* piece = nullptr;
        size_t size = 0;
        while (at < end && part.Next(&piece, &size)) {
            const unsigned long long from = std::max(at, offset);
            const unsigned long long to = std::min<unsigned long long>(at + size, end);
            if (from < to)
                std::memcpy(out + (from - offset), piece + (from - at), static_cast<size_t>(to - from));
            at += size;
        }
        return at >= end && part.UnreadableSectors() == 0;
    };
    SaveThumbnail(entry, name, readBytes);
    const QStringList streams = engine->NamedDataStreams(*entry, m_mftWindow.get());
    if (!streams.isEmpty()) {
        m_report.streamsLeft += static_cast<unsigned long long>(streams.size());
        m_report.streamPaths << BelowRoot(CurrentFolder().Path() + QLatin1Char('/') + target) + QStringLiteral(": ")
                                    + streams.join(QStringLiteral(", "));
    }
    // A record that gives no data for a file with a size, a run list that
    // ends before the size, a failed write or an abort in the middle leave
    // the file incomplete: it is not counted as saved and keeps its mark.
    // Unreadable sectors written as zeros are judged for every saver alike.
    return copy.written && !copy.aborted && reader.BytesLeft() == 0;
}
