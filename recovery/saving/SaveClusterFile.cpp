// The copy that the FAT and exFAT savers share once they know the clusters
// of a file: the target, the pieces in order, the dates and the thumbnails.
#include "recovery/core/GlobalApp.h"
#include "recovery/saving/FatClusterReader.h"
#include "recovery/results/tagNTDIR.h"
#include "recovery/saving/QSavingFilesThread.h"

#include <unistd.h>

bool QSavingFilesThread::SaveClusterFile(tagNTDIR* entry, const QString& name, FatClusterReader* reader)
{
    const bool placed = entry->bEntryFlags & EntryFlag::SecondarySource;
    // Thumbnails of a carved photo lie at byte offsets of its contiguous run.
    const ByteReader readBytes = [reader](unsigned long long offset, unsigned char* out, unsigned int length) {
        return reader && reader->ReadBytes(offset, out, length);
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

    emit SetProgressTemp(reader ? static_cast<unsigned long>(reader->PieceCount()) : 0);
    int lastAnswer = -1;
    bool written = true;
    bool aborted = false;
    const unsigned char* data = nullptr;
    size_t size = 0;
    while (reader) {
        if (!PollAbort(target, &lastAnswer)) {
            aborted = true;
            break;
        }
        if (!reader->Next(&data, &size))
            break;
        if (!WriteAll(fd, data, size)) {
            written = false;
            break;
        }
        emit StepPrgTemp();
    }
    written &= ::close(fd) == 0;
    if (reader)
        m_report.unreadableSectors += reader->UnreadableSectors();
    ChageDateTimeOfSavedFile(entry, target);
    WriteFinderInfo(entry, target);
    FinishAbortAnswer(lastAnswer);
    if (placed)
        SaveThumbnail(entry, name, readBytes);
    // A chain that ends before the size, a failed write or an abort in the
    // middle leave the file incomplete: it is not counted as saved.
    const long long left = reader ? reader->BytesLeft() : entry->llFileSize;
    return written && !aborted && left <= 0;
}
