// The copy that the FAT and exFAT savers share once they know the clusters
// of a file: the target, the pieces in order, the dates and the thumbnails.
#include "recovery/core/GlobalApp.h"
#include "recovery/saving/FatClusterReader.h"
#include "recovery/results/tagNTDIR.h"
#include "recovery/saving/QSavingFilesThread.h"

bool QSavingFilesThread::SaveClusterFile(tagNTDIR* entry, const QString& name, FatClusterReader* reader)
{
    const bool placed = entry->bEntryFlags & EntryFlag::SecondarySource;
    // Located thumbnails lie at byte offsets of the run from the first sector.
    const ByteReader readBytes = [reader](unsigned long long offset, unsigned char* out, unsigned int length) {
        return reader && reader->ReadBytes(offset, out, length);
    };

    QString target;
    const int fd = OpenTarget(name, &target, true);
    if (fd < 0) {
        if (placed)
            SaveThumbnail(entry, name, readBytes);
        return false;
    }

    emit SetProgressTemp(reader ? static_cast<unsigned long>(reader->PieceCount()) : 0);
    QSavingFilesThread::PieceSource next;
    if (reader)
        next = [reader](const unsigned char** data, size_t* size) { return reader->Next(data, size); };
    const CopyResult copy = CopyPieces(fd, target, next, [this](size_t) { emit StepPrgTemp(); }, entry);
    if (reader)
        m_report.unreadableSectors += reader->UnreadableSectors();
    WriteFinderInfo(entry, target);
    FinishAbortAnswer(copy.lastAnswer);
    SaveThumbnail(entry, name, readBytes);
    // A chain that ends before the size, a failed write or an abort in the
    // middle leave the file incomplete: it is not counted as saved.
    const long long left = reader ? reader->BytesLeft() : entry->llFileSize;
    return copy.written && !copy.aborted && left <= 0;
}
