// The saver of files found by their signature: consecutive sectors of the
// source from the file's first sector on.
#include "recovery/core/GlobalApp.h"
#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/saving/QSavingFilesThread.h"
#include "recovery/saving/SavingEntries.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>
#include <vector>

// Copies the file in large blocks and drops to single sectors when a block cannot be read, so one
// bad sector costs only its own bytes. The loop stops on an abort, a lost source, a failed write
// or the end of the source, and each of these makes the answer false. Closing, dating and the
// thumbnail follow in that order whichever way the loop ended. A size of 0 skips the loop and
// leaves an empty file that counts as complete.
bool QSavingFilesThread::SaveMacRawFile(tagNTDIR* entry, unsigned char parentDeleted)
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

    // An unlocked encrypted volume's sectors are deciphered as they are read.
    const bool decrypt = true;
    // A factor of 0 counts as 1. The buffer grows with the factor, so it holds 2048 sectors
    // whatever their size: 1 MiB for 512-byte sectors, 8 MiB for 4096-byte ones.
    const unsigned int multiplier = m_nSectorFactor ? m_nSectorFactor : 1;
    const unsigned int sectorBytes = multiplier * 512u;
    const QString source = pApp.m_strSaveSourcePath;
    std::vector<unsigned char> buffer(static_cast<size_t>(multiplier) << 20);
    const unsigned int bufferSectors = static_cast<unsigned int>(buffer.size() / sectorBytes);

    // Gives SaveThumbnail bytes at any offset from the file's start, though the disk is read in
    // whole sectors. With 512-byte sectors, offset 1000 and length 100 start one sector in, skip
    // 488 bytes and read 1024. A read too short to cover the request answers false and leaves out
    // untouched.
    const ByteReader readBytes = [=](unsigned long long offset, unsigned char* out, unsigned int length) {
        const long long sector = static_cast<long long>(entry->qwStartLocation + offset / sectorBytes);
        const unsigned long long skip = offset % sectorBytes;
        const size_t bytes = static_cast<size_t>((skip + length + sectorBytes - 1) / sectorBytes) * sectorBytes;
        std::vector<unsigned char> piece(bytes);
        const int got = _ReadDisk(multiplier, decrypt, source, sector, piece.data(), static_cast<unsigned int>(bytes), 0);
        if (got < 0 || static_cast<unsigned long long>(got) < skip + length)
            return false;
        std::memcpy(out, piece.data() + skip, length);
        return true;
    };

    QString target;
    const int fd = OpenTarget(name, &target);
    if (fd < 0) {
        // The thumbnail is still tried when the file itself could not be created.
        if (entry->bEntryFlags & EntryFlag::SecondarySource)
            SaveThumbnail(entry, name, readBytes);
        return false;
    }

    const long long size = SavingEntries::Size(*entry);
    long long remaining = size;
    long long sector = static_cast<long long>(entry->qwStartLocation);
    int lastAnswer = -1;
    bool complete = true;
    // Taken before the first read, as the mark SourceLostSince measures from.
    unsigned long long shortReads = ShortReadsOnThisThread();
    while (remaining > 0) {
        if (!PollAbort(target, &lastAnswer)) {
            complete = false;
            break;
        }
        // Whatever a short read does not fill holds zeros, not bytes of the previous block.
        std::fill(buffer.begin(), buffer.end(), 0);
        const size_t wanted = static_cast<size_t>(std::min<long long>(remaining, static_cast<long long>(buffer.size())));
        int got = _ReadDisk(multiplier, decrypt, source, sector, buffer.data(), static_cast<unsigned int>(buffer.size()), 0);
        if (got < 0) {
            // Sector by sector: unreadable sectors are written as zeros and
            // reported; the end of the source ends the file short.
            got = 0;
            // Only sectors the file needs are retried, so a bad one beyond its end is not
            // reported. With 1300 bytes left and 512-byte sectors that is 3 sectors.
            const unsigned int needed = static_cast<unsigned int>((wanted + sectorBytes - 1) / sectorBytes);
            for (unsigned int i = 0; i < needed && i < bufferSectors; ++i) {
                unsigned char* at = buffer.data() + static_cast<size_t>(i) * sectorBytes;
                const int one = _ReadDisk(multiplier, decrypt, source, sector + i, at, sectorBytes, 0);
                if (one == 0)
                    break;
                if (one < 0) {
                    std::memset(at, 0, sectorBytes);
                    ++m_report.unreadableSectors;
                }
                got += static_cast<int>(sectorBytes);
            }
        }
        // Asked before the write, so a block read while the source was vanishing does not reach
        // the file.
        if (SourceLostSince(&shortReads)) {
            complete = false;
            break;
        }
        // Cuts the last block to the file's size, since reads go by whole sectors: 1536 bytes read
        // for a remainder of 1300 give 1300.
        const size_t usable = std::min(wanted, static_cast<size_t>(got));
        if (usable > 0 && !WriteAll(fd, buffer.data(), usable)) {
            complete = false;
            m_bTargetCut = true;
            break;
        }
        remaining -= static_cast<long long>(usable);
        // Checked after the write, so the bytes found before the source ended are kept.
        if (usable < wanted) {
            complete = false;   // the source ended before the file did
            break;
        }
        sector += bufferSectors;
        // The loop runs only for a size above 0, so the division holds. In a 300 MiB file read by
        // 1 MiB, the first report comes after the third block.
        const long long percent = (size - remaining) * 100 / size;
        if (percent != 0)
            emit SavingProgress(static_cast<unsigned long>(percent));
    }
    complete &= ::close(fd) == 0;
    // Dated by name after the close, when no later write can move the time; a partial file is
    // dated too.
    ChageDateTimeOfSavedFile(entry, target);
    FinishAbortAnswer(lastAnswer);
    if (entry->bEntryFlags & EntryFlag::SecondarySource)
        SaveThumbnail(entry, name, readBytes);
    return complete;
}
