// The saver of files found on optical discs and disc images: ISO 9660,
// Joliet, Rock Ridge, UDF and HFS files, whole tracks, and audio tracks,
// which are written as AIFF sound files.
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/optical/CAIFF_FileHeader.h"
#include "recovery/filesystems/optical/CDFilesys.h"
#include "recovery/results/tagNTDIR.h"
#include "recovery/saving/QSavingFilesThread.h"
#include "recovery/saving/SavingEntries.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

constexpr unsigned char kAudioTrack = 0x40;
constexpr unsigned char kWholeTrack = 0x80;
constexpr unsigned char kEmbedded = 0x08;
constexpr unsigned char kFragmented = 0x10;

// CD audio frames hold little-endian samples; AIFF sound data is big-endian.
void SwapSamples(unsigned char* data, size_t size)
{
    for (size_t i = 0; i + 1 < size; i += 2)
        std::swap(data[i], data[i + 1]);
}

}

bool QSavingFilesThread::SaveFileCD(tagNTDIR* entry, unsigned char)
{
    m_lastOutcome = Outcome::Failed;
    CDFilesys* engine = pApp.m_pCDFileSys;
    if (!engine || pApp.m_bStopProcess)
        return false;
    const bool audio = entry->bAttributes & kAudioTrack;
    // What one sector gives: raw audio frames, the 2324 bytes of a whole
    // mode 2 form 2 track, or 2048 bytes of file data.
    const uint64_t unit = audio ? 2352 : (entry->bAttributes & kWholeTrack) ? 2324 : 2048;
    const uint64_t offset = entry->dwReserved60;   // where the data starts in its first sector
    const int64_t size = std::max<int64_t>(entry->llFileSize, 0);
    emit StepPrgValue();
    uint64_t listBytes = 0;
    std::unique_ptr<uint32_t, decltype(&std::free)> list(
        engine->GetClusterList(entry->qwStartLocation, listBytes, int64_t(offset) + size,
                               (entry->bTypeFlags & kFragmented) ? 1 : 0, entry->bAttributes),
        &std::free);
    if (!list)
        return false;
    const uint64_t sectors = listBytes / 4;
    emit ShowHideProgressTemp(true);
    emit SetProgressTemp(static_cast<unsigned long>(sectors));

    const QString name = SavingEntries::Name(*entry);
    m_strCurrentFolder = CurrentFolder().Path() + QLatin1Char('/');
    m_strCurrentFile = name;
    emit SetProgressMsg3(tr("File") + QStringLiteral(": ") + name);
    // The name asked about is the one written, extension included.
    QString target;
    bool skipped = false;
    const int fd = OpenTarget(audio ? name + QStringLiteral(".aiff") : name, &target, &skipped);
    if (fd < 0) {
        m_lastOutcome = skipped ? Outcome::Skipped : Outcome::Failed;
        return false;
    }

    const CAIFF_FileHeader header(static_cast<unsigned long>(sectors * 2352));
    bool headerWritten = !audio;
    bool ignored = false;
    uint64_t next = 0;
    uint64_t left = uint64_t(size);
    unsigned char buffer[2352];
    const PieceSource piece = [&](const unsigned char** data, size_t* length) {
        if (!headerWritten) {
            headerWritten = true;
            *data = header.Data();
            *length = CAIFF_FileHeader::kSize;
            return true;
        }
        if (next >= sectors || left == 0)
            return false;
        std::fill(std::begin(buffer), std::end(buffer), 0);
        const bool embedded = entry->bTypeFlags & kEmbedded;
        const uint32_t sector = list.get()[next];
        if (!engine->ReadSectors(sector, 1, buffer, embedded, entry->bAttributes, entry->bCameraModel)) {
            if (!m_nReadErrorForAll) {
                const QString message = tr("This file contains bad sectors.") + QLatin1Char('\n')
                                        + tr("Error reading sector: ") + QString::number(sector) + QLatin1Char('\n')
                                        + tr("Click 'Continue' to ignore bad sector and save file.") + QLatin1Char(' ')
                                        + tr("Click 'Ignore' to skip this file.");
                emit ErrorInfoMsg(&m_nReadErrorAnswer, &m_nReadErrorForAll, message);
            }
            if (m_nReadErrorAnswer == 20 || m_nReadErrorAnswer == 21) {
                ignored = true;
                return false;
            }
            // Continue: the sector is tried once more; what stays unread is
            // written as zeros.
            if (!engine->ReadSectors(sector, 1, buffer, embedded, entry->bAttributes, entry->bCameraModel))
                ++m_report.unreadableSectors;
        }
        uint64_t from = next == 0 ? std::min(offset, unit) : 0;
        uint64_t take = std::min(unit - from, left);
        if (embedded)
            take = std::min<uint64_t>(take, pApp.m_nCDReadLength);   // the data the file entry holds
        if (audio)
            SwapSamples(buffer, size_t(take));
        ++next;
        left -= std::min(left, unit - from);
        *data = buffer + from;
        *length = size_t(take);
        return true;
    };
    const CopyResult copy = CopyPieces(fd, target, piece, [this](size_t) { emit StepPrgTemp(); });
    if (!audio)
        ChageDateTimeOfSavedFile(entry, target);
    WriteFinderInfo(entry, target);
    FinishAbortAnswer(copy.lastAnswer);
    // A list shorter than the file, an "Ignore", a failed write or an abort
    // leave the file incomplete: it is not counted as saved.
    return copy.written && !copy.aborted && !ignored && left == 0;
}
