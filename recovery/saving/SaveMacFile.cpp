// The saver of files found by the HFS/HFS+ engine: the data fork as the
// saved file, the Finder type and creator and the resource fork in an
// AppleDouble file "._name" beside it.
#include "recovery/core/FsCodes.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/filesystems/apfs/DecmpfsReader.h"
#include "recovery/filesystems/hfs/HfsExtentsOverflow.h"
#include "recovery/filesystems/hfs/MacFileSys.h"
#include "recovery/saving/AppleDouble.h"
#include "recovery/saving/FatClusterReader.h"
#include "recovery/saving/MacForkReader.h"
#include "recovery/saving/QSavingFilesThread.h"
#include "recovery/saving/SafeName.h"
#include "recovery/saving/SavingEntries.h"

#include <cstring>
#include <memory>

#include <unistd.h>

namespace {

// The longest path a link may hold on Linux, its end mark included.
constexpr unsigned long long kMaxLinkBytes = 4096;

// The saving progress of a copy: the share of the file's `size` its source
// has given so far.
template <class Source>
auto ProgressOf(QSavingFilesThread* saver, const Source& data, uint64_t size)
{
    return [saver, &data, size](size_t) {
        const auto percent = static_cast<unsigned long>(static_cast<double>(size - data.BytesLeft()) * 100 / size);
        if (percent != 0)
            emit saver->SavingProgress(percent);
    };
}

} // namespace

bool QSavingFilesThread::SaveMacFile(tagNTDIR* entry, unsigned char parentDeleted)
{
    const bool placed = entry->bEntryFlags & EntryFlag::SecondarySource;
    m_lastOutcome = Outcome::NotSupported;
    // Camcorder movies of removable media are rebuilt from their two pieces.
    if (CamcorderMovie(*entry))
        return SaveHDMOVFiles_Removable(entry, 0);
    // NTFS records met by the deep scan are read by the NTFS engine.
    if (entry->qwDataAreaStart == kNtfsRecordFromOtherEngine) {
        if (!pApp.m_pMacFileSys)
            return false;
        return SaveForeignNtfsRecord(entry, parentDeleted, ForeignNtfsVolume::OfMac(*pApp.m_pMacFileSys));
    }
    // Files of a former FAT or exFAT volume met by the deep scan are counted
    // from the cluster base they carry (which may be 0, as a carved file's is).
    if (entry->bFileSystem == static_cast<uint8_t>(EntryFsCode::Fat)) {
        MacFileSys* engine = pApp.m_pMacFileSys;
        if (!engine)
            return false;
        // The HFS+ engine reads absolute sectors of its source.
        const auto start = static_cast<long long>(engine->m_nStartSector);
        const auto read = [engine, start](long long sector, unsigned long count, void* buffer) {
            return engine->ReadSectors(start + sector, count, buffer);
        };
        return SaveFormerFatFile(entry, engine->m_formerVolumes, read, engine->SectorBytes(),
                                 engine->m_nSectorMultiplier);
    }
    if (placed && entry->qwDataAreaStart == 0)
        return SaveMacRawFile(entry, 0);
    // The files of a former catalog that another engine's deep scan met
    // carry that engine's data start, and are read through the fork extents
    // like any other.
    if (entry->qwDataAreaStart != 0 && entry->bFileSystem != static_cast<uint8_t>(EntryFsCode::HfsPlus))
        return false;

    m_lastOutcome = Outcome::Failed;
    emit StepPrgValue();
    MacFileSys* engine = pApp.m_pMacFileSys;
    if (!engine || pApp.m_bStopProcess)
        return false;
    // Its blocks would be read from a guessed place: another file's bytes,
    // or zeros, under its name.
    if (engine->m_bStartUnproved) {
        m_strFailReason = tr("its volume's headers are gone and its files do not prove where the volume began");
        return false;
    }
    const QString name = SavingEntries::Name(*entry);
    m_strCurrentFolder = CurrentFolder().Path() + QLatin1Char('/');
    emit ShowHideProgressTemp(true);
    ShowFile(name);
    // The Finder's own folder settings are not the user's data.
    if (name.contains(QLatin1String(".DS_Store"))) {
        m_lastOutcome = Outcome::Saved;
        return true;
    }

    const uint64_t size = static_cast<uint64_t>(SavingEntries::Size(*entry));
    // Ids of a former catalog recovered for another engine are not this
    // volume's: its attributes tree does not know them.
    const bool ownId = entry->qwEntryId < MacFileSys::kForeignIdBase;
    const QByteArray compression =
        ownId ? engine->CompressionAttribute(static_cast<uint32_t>(entry->qwEntryId)) : QByteArray();
    if (!compression.isEmpty())
        return SaveMacCompressedFile(entry, name, compression);
    // A file its catalog marks compressed whose attribute is not known (a
    // former catalog met by another engine, a volume without its header):
    // its forks are not its bytes, and nothing is created.
    if (entry->bEntryFlags & EntryFlag::MacCompressed) {
        m_strFailReason = tr("it is compressed and its compression attribute cannot be read");
        return false;
    }
    MacForkReader data(*engine, entry->qwEntryId, size, entry->pHfsExtra, kDataFork);
    // Bytes without a run to read them from: nothing is created.
    if (!data.HasRuns())
        return false;

    QString target;
    // A file held for the writers brings no more than its data fork and its
    // Finder type and creator, which its writer writes and dates; links and
    // resource forks are made here.
    const int fd = OpenTarget(name, &target, true);
    if (fd < 0)
        return false;
    const bool held = fd == kHeldTarget;
    if (IsMacSymbolicLink(entry)) {
        ::close(fd);
        return SaveMacLink(entry, target, data);
    }

    emit SetProgressTemp(100);
    const CopyResult copy = CopyPieces(
        fd, target, [&data](const unsigned char** piece, size_t* length) { return data.Next(piece, length); },
        ProgressOf(this, data, size),
        held ? entry : nullptr);
    m_report.unreadableSectors += data.UnreadableSectors();
    // "Abort Immediately": no resource fork and no dates for a partial file.
    if (copy.aborted)
        return false;
    if (held) {
        const bool whole = copy.written && data.BytesLeft() == 0;
        if (whole)
            WriteFinderInfo(entry, target);
        FinishAbortAnswer(copy.lastAnswer);
        return whole;
    }

    int lastAnswer = copy.lastAnswer;
    bool complete = copy.written && data.BytesLeft() == 0;
    if (complete)
        complete = WriteMacSidecar(entry, target, &lastAnswer);
    if (ownId)
        KeepAttributes(target, engine->ExtendedAttributes(static_cast<uint32_t>(entry->qwEntryId)));
    ChageDateTimeOfSavedFile(entry, target);
    FinishAbortAnswer(lastAnswer);
    // Runs that end before the size or a failed write leave the file
    // incomplete: it is not counted as saved.
    return complete;
}

bool QSavingFilesThread::SaveMacCompressedFile(tagNTDIR* entry, const QString& name, const QByteArray& attribute)
{
    MacFileSys* engine = pApp.m_pMacFileSys;
    const HFSCatalogInfo* info = entry->pHfsExtra;
    const auto* bytes = reinterpret_cast<const unsigned char*>(attribute.constData());
    Decmpfs::Header header;
    // An attribute without its header says nothing of the file's bytes, and
    // its forks do not hold them as they are.
    if (!Decmpfs::ReadHeader(bytes, static_cast<size_t>(attribute.size()), &header)) {
        m_strFailReason = tr("its compression attribute is damaged");
        return false;
    }
    if (!Decmpfs::Supported(header.kind)) {
        m_strFailReason = tr("compressed by a method this program cannot decode (type %1)").arg(header.kind);
        return false;
    }
    const bool inFork = Decmpfs::InResourceFork(header.kind);
    const uint64_t forkLength = inFork && info ? info->qwResourceSize : 0;
    const uint64_t dataSize = static_cast<uint64_t>(SavingEntries::Size(*entry));
    std::unique_ptr<MacForkReader> fork;
    unsigned long long earlierUnreadable = 0;
    DecmpfsReader data(
        bytes, static_cast<size_t>(attribute.size()), forkLength,
        [&] {
            if (fork)
                earlierUnreadable += fork->UnreadableSectors();
            fork = std::make_unique<MacForkReader>(*engine, entry->qwEntryId, dataSize, info, kResourceFork);
        },
        [&fork](const unsigned char** piece, size_t* length) { return fork->Next(piece, length); });
    // Compressed data that cannot be read or decoded: nothing is created.
    if (!data.Readable() || (inFork && (!fork->HasRuns() || (forkLength == 0 && header.size != 0)))) {
        m_strFailReason = tr("its compressed data cannot be read");
        return false;
    }

    QString target;
    const int fd = OpenTarget(name, &target);
    if (fd < 0)
        return false;
    emit SetProgressTemp(100);
    const uint64_t size = header.size;
    const CopyResult copy = CopyPieces(
        fd, target, [&data](const unsigned char** piece, size_t* length) { return data.Next(piece, length); },
        ProgressOf(this, data, size),
        nullptr);
    m_report.unreadableSectors += earlierUnreadable + (fork ? fork->UnreadableSectors() : 0);
    if (copy.aborted)
        return false;
    int lastAnswer = copy.lastAnswer;
    bool complete = copy.written && data.BytesLeft() == 0;
    if (!complete && copy.written)
        m_strFailReason = tr("its compressed data does not decode");
    // The resource fork of a file compressed into it holds the compressed
    // bytes, not the user's resources: only the Finder's type and creator go
    // beside it.
    if (complete) {
        if (inFork)
            WriteFinderInfo(entry, target);
        else
            complete = WriteMacSidecar(entry, target, &lastAnswer);
    }
    KeepAttributes(target, engine->ExtendedAttributes(static_cast<uint32_t>(entry->qwEntryId)));
    ChageDateTimeOfSavedFile(entry, target);
    FinishAbortAnswer(lastAnswer);
    return complete;
}

bool QSavingFilesThread::IsMacSymbolicLink(const tagNTDIR* entry)
{
    // HFS+ keeps a symbolic link as a file of type "slnk" and creator "rhap"
    // whose data fork is the path it leads to.
    const HFSCatalogInfo* info = entry->pHfsExtra;
    return info && std::memcmp(info->abyFinderInfo, "slnkrhap", 8) == 0;
}

bool QSavingFilesThread::SaveMacLink(const tagNTDIR* entry, const QString& target, MacForkReader& data)
{
    if (data.ForkSize() == 0 || data.ForkSize() >= kMaxLinkBytes)
        return false;
    QByteArray path;
    const unsigned char* piece = nullptr;
    size_t length = 0;
    while (data.Next(&piece, &length))
        path.append(reinterpret_cast<const char*>(piece), static_cast<int>(length));
    m_report.unreadableSectors += data.UnreadableSectors();
    path.truncate(static_cast<int>(data.ForkSize()));
    // A fork that cannot be read whole leads nowhere.
    return PlaceLink(entry, target, data.BytesLeft() == 0 ? path : QByteArray());
}

bool QSavingFilesThread::PlaceLink(const tagNTDIR* entry, const QString& target, const QByteArray& path)
{
    // The empty file OpenTarget made holds the name the link takes; an empty
    // path or one with a zero byte cannot be a link's target.
    const bool usable = !path.isEmpty() && path.size() < static_cast<int>(kMaxLinkBytes) && !path.contains('\0');
    if (!CurrentFolder().RemoveFile(target) || !usable || !CurrentFolder().CreateLink(target, path))
        return false;
    ChageDateTimeOfSavedFile(entry, target);
    return true;
}

bool QSavingFilesThread::SaveLink(const tagNTDIR* entry, const QString& name, const QByteArray& path)
{
    QString target;
    const int fd = OpenTarget(name, &target);
    if (fd < 0)
        return false;
    ::close(fd);
    return PlaceLink(entry, target, path);
}

bool QSavingFilesThread::WriteMacSidecar(const tagNTDIR* entry, const QString& target, int* lastAnswer)
{
    MacFileSys* engine = pApp.m_pMacFileSys;
    const HFSCatalogInfo* info = entry->pHfsExtra;
    const uint64_t resourceSize = info ? info->qwResourceSize : 0;
    if (resourceSize == 0 || !engine) {
        WriteFinderInfo(entry, target);
        return true;
    }
    // The AppleDouble entry length is 32-bit: a larger fork cannot be kept.
    if (resourceSize > 0xFFFFFFFFull)
        return false;
    MacForkReader resource(*engine, entry->qwEntryId, static_cast<uint64_t>(SavingEntries::Size(*entry)), info,
                           kResourceFork);
    if (!resource.HasRuns())
        return false;
    const bool whole = WriteAppleDouble(
        entry, target, info->abyFinderInfo, resourceSize,
        [&resource](const unsigned char** piece, size_t* length) { return resource.Next(piece, length); }, lastAnswer);
    m_report.unreadableSectors += resource.UnreadableSectors();
    return whole && resource.BytesLeft() == 0;
}
