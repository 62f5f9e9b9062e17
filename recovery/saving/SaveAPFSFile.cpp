// The saver of files found by the APFS engine: the file's bytes in the order
// of the extents the engine kept for it, a symbolic link as a link; carved
// files go to the raw saver.
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/apfs/ApfsRecords.h"
#include "recovery/filesystems/apfs/QAPFS.h"
#include "recovery/results/tagNTDIR.h"
#include "recovery/saving/ApfsFileReader.h"
#include "recovery/saving/QSavingFilesThread.h"
#include "recovery/saving/SavingEntries.h"

bool QSavingFilesThread::BeginVolumeFile(tagNTDIR* entry, bool engineReady, QString* name, bool* answer)
{
    m_lastOutcome = Outcome::Failed;
    *name = SavingEntries::Name(*entry);
    m_strCurrentFolder = CurrentFolder().Path() + QLatin1Char('/');
    m_strCurrentFile = *name;
    if (entry->bEntryFlags & EntryFlag::SecondarySource) {
        *answer = SaveMacRawFile(entry, 0);
        return false;
    }
    emit StepPrgValue();
    *answer = false;
    if (!engineReady || pApp.m_bStopProcess)
        return false;
    emit ShowHideProgressTemp(true);
    ShowFile(*name);
    // The Finder's own folder settings are not the user's data.
    if (name->contains(QLatin1String(".DS_Store"))) {
        m_lastOutcome = Outcome::Saved;
        *answer = true;
        return false;
    }
    return true;
}

bool QSavingFilesThread::CopyVolumeFile(tagNTDIR* entry, const QString& name, uint64_t size, const PieceSource& next,
                                        const std::function<uint64_t()>& bytesLeft, QString* savedAs)
{
    QString target;
    const int fd = OpenTarget(name, &target, true);
    if (fd < 0)
        return false;
    if (savedAs)
        *savedAs = target;

    emit SetProgressTemp(100);
    // A file cut short is dated again when it is settled.
    const CopyResult copy = CopyPieces(
        fd, target, next,
        [this, &bytesLeft, size](size_t) {
            const auto percent = static_cast<unsigned long>(static_cast<double>(size - bytesLeft()) * 100 / size);
            if (percent != 0)
                emit SavingProgress(percent);
        },
        entry);
    FinishAbortAnswer(copy.lastAnswer);
    // Extents that end before the size, a failed write or an abort in the
    // middle leave the file incomplete: it is not counted as saved.
    return copy.written && !copy.aborted && bytesLeft() == 0;
}

bool QSavingFilesThread::SaveAPFSFile(tagNTDIR* entry, unsigned char parentDeleted)
{
    Q_UNUSED(parentDeleted)
    const QAPFS* engine = pApp.m_pAPFSEngine;
    QString name;
    bool answer = false;
    if (!BeginVolumeFile(entry, engine != nullptr, &name, &answer))
        return answer;

    // A scan an earlier version saved kept nothing a save makes beside a
    // file's bytes: the summary says so once.
    if (pApp.m_bScanInfoLoaded && engine->m_bReopenedWithoutKeptBeside)
        m_report.withoutKeptBeside = true;
    // A symbolic link is saved as a link to the path it keeps.
    const _APFSExtentsOfFile* kept = pApp.m_hashExtentsById.value(static_cast<uint32_t>(entry->qwEntryId), nullptr);
    if (kept && kept->pLinkTarget)
        return SaveLink(entry, name, QByteArray(kept->pLinkTarget, static_cast<int>(kept->dwLinkTargetLength)));

    const uint64_t size = static_cast<uint64_t>(SavingEntries::Size(*entry));
    ApfsFileReader data(*engine, entry->qwEntryId, size, pApp.m_strSaveSourcePath);
    // Bytes without an extent to read them from, or compressed in a way not
    // decoded here: nothing is created.
    if (!data.HasExtents()) {
        if (data.UnknownCompression() != 0)
            m_strFailReason =
                tr("compressed by a method this program cannot decode (type %1)").arg(data.UnknownCompression());
        return false;
    }
    QString target;
    bool whole = CopyVolumeFile(
        entry, name, size, [&data](const unsigned char** piece, size_t* length) { return data.Next(piece, length); },
        [&data] { return data.BytesLeft(); }, &target);
    m_report.unreadableSectors += data.UnreadableSectors();
    // The resource fork and attributes go with a file saved whole.
    if (whole && kept && kept->pAttributes) {
        int lastAnswer = -1;
        whole = SaveApfsAttributes(entry, *engine, *kept->pAttributes, target, &lastAnswer);
        FinishAbortAnswer(lastAnswer);
    }
    return whole;
}
