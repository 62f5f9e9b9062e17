// The saver of files found on optical discs and disc images: ISO 9660,
// Joliet, Rock Ridge, UDF and HFS files, whole tracks, and audio tracks,
// which are written as AIFF sound files.
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/optical/CDFilesys.h"
#include "recovery/core/JobPause.h"
#include "recovery/results/tagNTDIR.h"
#include "recovery/saving/DiscExtentCache.h"
#include "recovery/saving/OpticalFileReader.h"
#include "recovery/saving/QSavingFilesThread.h"
#include "recovery/saving/SavingEntries.h"

#include <optional>
#include <vector>

namespace {

OpticalFileFacts OpticalFactsOf(const tagNTDIR& entry)
{
    OpticalFileFacts facts;
    facts.start = entry.qwStartLocation;
    facts.size = entry.llFileSize;
    facts.dataOffset = entry.dwReserved60;
    facts.attributes = entry.bAttributes;
    facts.typeFlags = entry.bTypeFlags;
    facts.sectorMode = entry.bCameraModel;
    return facts;
}

}

bool QSavingFilesThread::SaveFileCD(tagNTDIR* entry, unsigned char)
{
    m_lastOutcome = Outcome::Failed;
    CDFilesys* engine = pApp.m_pCDFileSys;
    if (!engine || pApp.m_bStopProcess)
        return false;
    const bool audio = entry->bAttributes & 0x40;
    emit StepPrgValue();
    // A Rock Ridge symbolic link holds no data: it is saved as a link.
    const QByteArray link = entry->bDiscFileSystem == 4 ? engine->LinkTarget(entry->qwEntryId) : QByteArray();
    if (!link.isEmpty())
        return SaveLink(entry, SavingEntries::Name(*entry), link);
    const OpticalFileFacts facts = OpticalFactsOf(*entry);
    // A file of the same extent as one of an earlier view is written from
    // what was read for that one.
    const std::vector<unsigned char>* known = m_discExtents->Find(facts);
    std::optional<OpticalFileReader> reader;
    if (!known)
        reader.emplace(*engine, facts);
    emit ShowHideProgressTemp(true);
    emit SetProgressTemp(known ? 1ul : static_cast<unsigned long>(reader->SectorCount()));

    const QString name = SavingEntries::Name(*entry);
    m_strCurrentFolder = CurrentFolder().Path() + QLatin1Char('/');
    ShowFile(name);
    // The name asked about is the one written, extension included.
    QString target;
    const int fd = OpenTarget(audio ? name + QStringLiteral(".aiff") : name, &target, true);
    if (fd < 0)
        return false;

    // A bad sector is asked about unless an answer for all files stands:
    // Ignore (20, 21) ends the file, Continue (10, 11) keeps what was read.
    bool troubled = false;
    const OpticalFileReader::ReadError onError = [this, &troubled](uint32_t sector) {
        troubled = true;
        if (!m_nReadErrorForAll) {
            const QString message = tr("This file contains bad sectors.") + QLatin1Char('\n')
                                    + tr("Error reading sector: ") + QString::number(sector) + QLatin1Char('\n')
                                    + tr("Click 'Continue' to ignore bad sector and save file.") + QLatin1Char(' ')
                                    + tr("Click 'Ignore' to skip this file.");
            JobPause::Instance().Point();
            // The answer belongs to this question alone: one closed without a
            // button keeps what was read (Continue), never replaying an
            // earlier Ignore.
            m_nReadErrorAnswer = 10;
            emit ErrorInfoMsg(&m_nReadErrorAnswer, &m_nReadErrorForAll, message);
        }
        return m_nReadErrorAnswer != 20 && m_nReadErrorAnswer != 21;
    };
    // What is read of a keepable file is kept for the views after this one.
    const bool keep = !known && DiscExtentCache::Keepable(facts);
    std::vector<unsigned char> read;
    if (keep)
        read.reserve(static_cast<size_t>(facts.size));
    bool given = false;
    const PieceSource next = [&](const unsigned char** data, size_t* size) {
        if (known) {
            if (given)
                return false;
            given = true;
            *data = known->data();
            *size = known->size();
            return true;
        }
        if (!reader->Next(data, size, onError))
            return false;
        if (keep)
            read.insert(read.end(), *data, *data + *size);
        return true;
    };
    // An audio track keeps the time of its writing.
    const CopyResult copy =
        CopyPieces(fd, target, next, [this](size_t) { emit StepPrgTemp(); }, audio ? nullptr : entry);
    // A list shorter than the file, an "Ignore", a failed write or an abort
    // leave the file incomplete: it is not counted as saved.
    bool whole = given;
    if (reader) {
        m_report.unreadableSectors += reader->UnreadableSectors();
        whole = !reader->Ended() && reader->Complete();
        if (keep && whole && !troubled && !copy.aborted)
            m_discExtents->Keep(facts, std::move(read));
    }
    WriteFinderInfo(entry, target);
    FinishAbortAnswer(copy.lastAnswer);
    return copy.written && !copy.aborted && whole;
}
