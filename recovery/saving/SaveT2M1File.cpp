// The saver of files found by the T2/Apple-silicon engine: a file the walk
// listed is copied from the mounted volume; one met in the raw blocks is read
// through the extents the engine kept for it; carved files go to the raw saver.
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/apfs/T2M1ChipEngine.h"
#include "recovery/results/ScanResults.h"
#include "recovery/results/tagNTDIR.h"
#include "recovery/saving/QSavingFilesThread.h"
#include "recovery/saving/SavingEntries.h"
#include "recovery/saving/T2M1FileReaders.h"

#include <memory>

bool QSavingFilesThread::SaveT2M1File(tagNTDIR* entry, unsigned char parentDeleted)
{
    Q_UNUSED(parentDeleted)
    const T2M1ChipEngine* engine = pApp.m_pT2M1ChipEngine;
    QString name;
    bool answer = false;
    if (!BeginVolumeFile(entry, engine != nullptr, &name, &answer))
        return answer;

    const uint64_t size = static_cast<uint64_t>(SavingEntries::Size(*entry));
    const bool existing = entry->bExistingFile == 1;
    std::unique_ptr<ApfsExtentReader> blocks;
    std::unique_ptr<ExistingFileReader> file;
    if (existing) {
        const QString path = ScanResults::GetExistingFilePath(entry->qwParentId, entry->bFileSystem, name);
        file = std::make_unique<ExistingFileReader>(path, size, engine->m_nSectorMultiplier);
        // A file gone from the volume since the scan is not saved: nothing
        // is created and the file keeps its mark.
        if (!file->IsOpen())
            return false;
    } else {
        blocks = T2M1ExtentReader(*engine, entry->qwEntryId, size, pApp.m_strSaveSourcePath);
        // Bytes without an extent to read them from: nothing is created.
        if (!blocks->HasExtents())
            return false;
    }

    const bool whole = CopyVolumeFile(
        entry, name, size,
        [&](const unsigned char** piece, size_t* length) {
            return existing ? file->Next(piece, length) : blocks->Next(piece, length);
        },
        [&]() -> uint64_t { return existing ? size - file->Done() : blocks->BytesLeft(); });
    if (blocks)
        m_report.unreadableSectors += blocks->UnreadableSectors();
    return whole;
}
