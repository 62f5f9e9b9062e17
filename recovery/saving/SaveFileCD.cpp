// The saver of files found on optical discs and disc images: ISO 9660,
// Joliet, Rock Ridge, UDF and HFS files, whole tracks, and audio tracks,
// which are written as AIFF sound files.
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/optical/CDFilesys.h"
#include "recovery/core/JobPause.h"
#include "recovery/results/tagNTDIR.h"
#include "recovery/saving/OpticalFileReader.h"
#include "recovery/saving/QSavingFilesThread.h"
#include "recovery/saving/SavingEntries.h"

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
    OpticalFileReader reader(*engine, OpticalFactsOf(*entry));
    if (!reader.HasList())
        return false;
    emit ShowHideProgressTemp(true);
    emit SetProgressTemp(static_cast<unsigned long>(reader.SectorCount()));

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
    const OpticalFileReader::ReadError onError = [this](uint32_t sector) {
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
    const PieceSource next = [&reader, &onError](const unsigned char** data, size_t* size) {
        return reader.Next(data, size, onError);
    };
    // An audio track keeps the time of its writing.
    const CopyResult copy =
        CopyPieces(fd, target, next, [this](size_t) { emit StepPrgTemp(); }, audio ? nullptr : entry);
    m_report.unreadableSectors += reader.UnreadableSectors();
    WriteFinderInfo(entry, target);
    FinishAbortAnswer(copy.lastAnswer);
    // A list shorter than the file, an "Ignore", a failed write or an abort
    // leave the file incomplete: it is not counted as saved.
    return copy.written && !copy.aborted && !reader.Ended() && reader.Complete();
}
