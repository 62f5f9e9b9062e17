// The saver of camcorder movies carved from removable media: the header the
// carving found, then the media data that lies in front of it on the card.
#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/saving/CamcorderMovie.h"
#include "recovery/saving/QSavingFilesThread.h"
#include "recovery/saving/SavingEntries.h"

#include <algorithm>
#include <unistd.h>

bool QSavingFilesThread::SaveHDMOVFiles_Removable(tagNTDIR* entry, unsigned char parentDeleted)
{
    Q_UNUSED(parentDeleted)
    m_lastOutcome = Outcome::Failed;
    if (pApp.m_bStopProcess)
        return false;
    const QString name = SavingEntries::Name(*entry);
    emit StepPrgValue();
    emit ShowHideProgressTemp(true);
    m_strCurrentFolder = CurrentFolder().Path() + QLatin1Char('/');
    ShowFile(name);
    emit SetProgressTemp(100);

    const CamcorderEntry movie = CamcorderEntry::From(*entry);
    const CamcorderPlace place = CamcorderMovieStart(movie);
    if (!place.known)
        return false;
    // A read that fails may mean that the source is gone: that ends the
    // save, and the file in hand is not left cut under its name.
    unsigned long long shortReads = ShortReadsOnThisThread();
    const CamcorderCard card(pApp.m_strSaveSourcePath, place.multiplier);
    const unsigned long long start = static_cast<unsigned long long>(place.start) * card.SectorBytes();
    unsigned char first[CamcorderCard::kBlock];
    if (card.Read(start, first, sizeof first) == 0) {
        SourceLostSince(&shortReads);
        return false;
    }

    QString target;
    const int fd = OpenTarget(name, &target);
    if (fd < 0)
        return false;

    int lastAnswer = -1;
    bool aborted = false;
    bool written = true;
    // One copy loop: the abort poll before each block, the progress after it.
    auto copy = [&](unsigned long long from, unsigned long long length, bool followSkip) {
        if (aborted || !written)
            return false;
        return card.Copy(from, length, followSkip,
                         [&](const unsigned char* data, size_t size, unsigned long long left) {
                             if (!PollAbort(target, &lastAnswer)) {
                                 aborted = true;
                                 return false;
                             }
                             if (!WriteAll(fd, data, size)) {
                                 written = false;
                                 m_bTargetCut = true;
                                 return false;
                             }
                             // Measured against the loop's own length: the media
                             // data is far longer than the header the entry sizes.
                             const unsigned long long total = std::max(length, left + size);
                             const auto percent = static_cast<unsigned long>((total - left) * 100 / total);
                             if (percent != 0)
                                 emit SavingProgress(percent);
                             return true;
                         });
    };

    const uint32_t movieAtom = CamcorderBigEndian(first + 24);
    const uint32_t recorded = card.RecordedLength(movie.cameraModel, first, start);
    unsigned long long candidate = 0;
    unsigned long long media = 0;
    CamcorderCard::Probe probe = CamcorderCard::Probe::NotFound;
    if (CamcorderCard::FirstMediaCandidate(start, movieAtom, recorded, &candidate))
        probe = card.FindMedia(candidate, &media);

    bool complete = false;
    if (probe != CamcorderCard::Probe::ReadFailed) {
        unsigned char head[CamcorderCard::kBlock];
        const uint32_t mediaSize =
            probe == CamcorderCard::Probe::Found && card.Read(media, head, sizeof head) >= 8 ? CamcorderBigEndian(head)
                                                                                             : 0;
        if (mediaSize == 0) {
            // Media data not found: the movie is written the way other
            // carved files are, from its header on.
            complete = copy(start, static_cast<unsigned long long>(SavingEntries::Size(*entry)), false);
        } else {
            // A header cut short still lets the media data follow it.
            const bool header = copy(start, uint64_t(movieAtom) + 24, false);
            complete = copy(media, mediaSize, true) && header;
        }
    }

    written &= ::close(fd) == 0;
    // A movie cut short by a sector that could not be read does not stay
    // under the name of the whole movie; a source that is gone ends the save.
    if (!complete && written && !aborted) {
        SourceLostSince(&shortReads);
        m_bTargetCut = true;
    }
    ChageDateTimeOfSavedFile(entry, target);
    FinishAbortAnswer(lastAnswer);
    return complete && written && !aborted;
}
