/*
 * Writes the data of one found entry to a new file in the preview folder and returns its path, or
 * an empty string when there is nothing to show. There is one entry point per file system, and
 * each sorts out camcorder movies, carved files and files of other volumes before using its own
 * engine. Readers are drained through WritePieces, while GetMacRawFile and
 * SaveHDMOVFiles_Removable copy from the medium themselves. The engines come from pApp, except the
 * FAT one given to the constructor, and must already be set up on the entry's volume.
 */
#include "recovery/preview/PreviewExtractor.h"

#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/FsCodes.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/apfs/QAPFS.h"
#include "recovery/filesystems/apfs/T2M1ChipEngine.h"
#include "recovery/filesystems/exfat/CexFAT.h"
#include "recovery/filesystems/fat/CDosPartition.h"
#include "recovery/filesystems/hfs/HfsExtentsOverflow.h"
#include "recovery/filesystems/hfs/MacFileSys.h"
#include "recovery/filesystems/ntfs/NTFileSys.h"
#include "recovery/preview/ExtractionName.h"
#include "recovery/preview/PreviewFolder.h"
#include "recovery/results/ScanResults.h"
#include "recovery/results/tagNTDIR.h"
#include "recovery/saving/CamcorderMovie.h"
#include "recovery/saving/ApfsFileReader.h"
#include "recovery/saving/FatClusterReader.h"
#include "recovery/saving/ForeignNtfsVolume.h"
#include "recovery/saving/MacForkReader.h"
#include "recovery/filesystems/ntfs/NtfsDataReader.h"
#include "recovery/saving/OpticalFileReader.h"
#include "recovery/saving/SafeName.h"
#include "recovery/saving/T2M1FileReaders.h"
#include "recovery/filesystems/optical/CDFilesys.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <optional>
#include <unistd.h>
#include <vector>

namespace {

// The step of GetMacRawFile in sectors of 512 bytes times the multiplier. It has to match the
// chunk size there: 2048 times 512 is 1048576, the chunk at multiplier 1.
constexpr long long kRawChunkSectors = 2048;

// Writes all of `length` bytes; false when the file system refuses.
bool WriteAll(int fd, const unsigned char* data, long long length)
{
    while (length > 0) {
        // write may take fewer bytes than offered, so the loop goes on with the rest. A result of
        // 0 counts as a refusal, as it would otherwise repeat for ever.
        const ssize_t written = ::write(fd, data, static_cast<size_t>(length));
        if (written <= 0)
            return false;
        data += written;
        length -= written;
    }
    return true;
}

// Two fields change their names here: mediaFlags becomes typeFlags and mediaKind becomes
// cameraModel. For optical entries the same two carry the data flags and the sector mode.
CamcorderEntry CamcorderFields(const PreviewEntry& entry)
{
    CamcorderEntry e;
    e.startCluster = entry.startCluster;
    e.foreignDataStart = entry.foreignDataStart;
    e.foreignClusterSectors = entry.foreignClusterSectors;
    e.entryFlags = entry.entryFlags;
    e.typeFlags = entry.mediaFlags;
    e.fsCode = entry.fsCode;
    e.cameraModel = entry.mediaKind;
    e.sectorOffset = entry.sectorOffset;
    return e;
}

// The name of a rebuilt movie: no ":", ",", "?" or "@", short names padded
// in front with zeros, all in lower case.
QString CamcorderName(const QString& name)
{
    QString result = name;
    result.remove(QRegularExpression(QStringLiteral("[:,?@]")));
    // Seven zeros are added whatever the length: "a.mov" becomes "0000000a.mov", and a name of 16
    // characters or more stays as it is.
    if (result.size() <= 15)
        result.prepend(QStringLiteral("0000000"));
    return SafeName(result.toLower());
}

// The deep scans parse the records they meet on the one NTFS engine: it
// cannot be turned to another volume under a running scan.
bool ScanUsesNtfsParser()
{
    return pApp.m_bThreadBusy != 0;
}

} // namespace

// `fat` may be null. The methods that use it test it first and then either return an empty path or
// take a road without it.
PreviewExtractor::PreviewExtractor(PreviewFolder& folder, CDosPartition* fat, QString sourcePath)
    : m_folder(folder)
    , m_fat(fat)
    , m_sourcePath(std::move(sourcePath))
{
}

// True only in edition 32, outside CD mode, for a current drive without a parent and of one of
// four disk types. GetFATFileSaving then reads carved files straight from the source instead of
// through the FAT engine.
bool PreviewExtractor::CarvedOnWholeDisk() const
{
    const tagDriveInfo* drive = pApp.m_pCurrentDrive;
    if (pApp.m_nEdition != 32 || pApp.m_bCDMode || !drive || drive->dwParentId != 0)
        return false;
    const uint32_t type = drive->dwDiskType;
    return type == 1 || type == 5 || type == 8 || type == 9;
}

// The order of the tests matters. Carved files on a whole disk go first to the raw copy, then
// those with a volume base to the former volume's reader, and the rest are read as one contiguous
// run. Only entries without the SecondarySource flag reach the tests for other engines and the
// normal cluster chain.
QString PreviewExtractor::GetFATFileSaving(const PreviewEntry& entry, long long size, const QString& name)
{
    if (CamcorderFields(entry).IsCamcorderMovie())
        return SaveHDMOVFiles_Removable(entry, size, name);
    const bool raw = (entry.entryFlags & EntryFlag::SecondarySource) != 0;
    if (raw && CarvedOnWholeDisk())
        return GetMacRawFile(entry, size, name);
    // A file of a former exFAT volume carries that volume's cluster base; a
    // carved file none.
    if (raw && entry.foreignDataStart != 0 && m_fat) {
        // A local pointer lets the lambda capture the engine alone instead of the whole extractor.
        CDosPartition* engine = m_fat;
        const auto read = [engine](long long sector, unsigned long count, void* buffer) {
            return engine->ReadSectors(sector, count, buffer, 0);
        };
        return WriteFormerFatFile(entry, size, name, engine->m_formerVolumes, read, engine->SectorBytes(),
                                  engine->m_nSectorMultiplier);
    }
    if (raw)
        return WriteClusters(entry, size, name, true);
    // NTFS records that the FAT deep scan met are read by the NTFS engine on
    // this volume; the files of a former HFS+ catalog by the HFS+ engine,
    // which was set up on that volume when they were found.
    if (entry.foreignDataStart == kNtfsRecordFromOtherEngine) {
        // The NTFS engine is shared with the scans, so while a thread is busy these records give
        // no preview. The engine has to be turned to this volume before GetNTFileSaving uses it.
        if (!m_fat || ScanUsesNtfsParser() || !GiveNtfsEngine(ForeignNtfsVolume::OfFat(*m_fat)))
            return QString();
        return GetNTFileSaving(entry, size, name, false);
    }
    if (entry.fsCode == static_cast<uint8_t>(EntryFsCode::HfsPlus))
        return GetMacForkFile(entry, size, name);
    // Deleting a file on FAT clears its cluster chain, so only the start cluster is left and the
    // data is taken as contiguous. Linking mode 2 asks for the same on every file.
    const bool deleted = (entry.entryFlags & EntryFlag::Deleted) != 0;
    return WriteClusters(entry, size, name, deleted || (m_fat && m_fat->m_nLinkingMode == 2));
}

QString PreviewExtractor::WriteClusters(const PreviewEntry& entry, long long size, const QString& name,
                                        bool contiguous)
{
    if (!m_fat)
        return QString();
    // The saver's reader: the same cluster list, retries and size limit.
    FatClusterReader reader(*m_fat, entry.startCluster, size, entry.sectorOffset, contiguous);
    // The source holds the local reader by reference. That works because WritePieces drains it
    // before it returns and does not keep it.
    return WritePieces(name, [&reader](const unsigned char** data, size_t* size) { return reader.Next(data, size); },
                       false);
}

// Unlike the FAT road, this one sorts by file system code and leaves the SecondarySource flag
// alone. Files with the FAT code go to the former volume's reader with this engine's sectors.
QString PreviewExtractor::GetExFATFileSaving(const PreviewEntry& entry, long long size, const QString& name)
{
    if (CamcorderFields(entry).IsCamcorderMovie())
        return SaveHDMOVFiles_Removable(entry, size, name);
    CexFAT* engine = pApp.m_pExFAT;
    if (!engine)
        return QString();
    // NTFS records that the exFAT deep scan met are read by the NTFS engine
    // on this volume; the files of a former HFS+ catalog by the HFS+ engine.
    if (entry.foreignDataStart == kNtfsRecordFromOtherEngine) {
        // Same rule as for FAT: no preview of these records while a scan may be using the NTFS
        // engine.
        if (ScanUsesNtfsParser() || !GiveNtfsEngine(ForeignNtfsVolume::OfExFat(*engine)))
            return QString();
        return GetNTFileSaving(entry, size, name, false);
    }
    if (entry.fsCode == static_cast<uint8_t>(EntryFsCode::HfsPlus))
        return GetMacForkFile(entry, size, name);
    if (entry.fsCode == static_cast<uint8_t>(EntryFsCode::Fat)) {
        const auto read = [engine](long long sector, unsigned long count, void* buffer) {
            return engine->ReadSectors(sector, count, buffer, 0);
        };
        return WriteFormerFatFile(entry, size, name, engine->m_formerVolumes, read, engine->SectorBytes(),
                                  engine->m_nSectorMultiplier);
    }
    std::optional<FatClusterReader> reader;
    // An empty file, or a code that is not exFAT here, gets no reader. The source then stays empty
    // and the result is the path of an empty file, not an empty string.
    if (size > 0 && entry.fsCode == static_cast<uint8_t>(EntryFsCode::ExFat)) {
        reader.emplace(*engine, entry.startCluster, size, entry.sectorOffset,
                       FatClusterReader::ReadsContiguous(*engine, entry.entryFlags, false));
    }
    PieceSource next;
    if (reader)
        next = [&reader](const unsigned char** data, size_t* size) { return reader->Next(data, size); };
    // Stoppable: once pApp's stop flag is set, no further piece is read and the part written so
    // far is kept.
    return WritePieces(name, next, true);
}

// Reads a file by the geometry of a volume that was there before. `read` is the current engine's
// sector reader and `volumes` its list of such volumes, so the FAT, exFAT, HFS+ and NTFS roads can
// share this method.
QString PreviewExtractor::WriteFormerFatFile(const PreviewEntry& entry, long long size, const QString& name,
                                             const FormerVolumes& volumes,
                                             const std::function<bool(long long, unsigned long, void*)>& read,
                                             unsigned int sectorBytes, unsigned int multiplier)
{
    // Nothing places a file without a cluster size: nothing is shown.
    if (entry.foreignClusterSectors == 0)
        return QString();
    std::optional<FatClusterReader> reader;
    // With RunListState the clusters are followed through the former volume's chain. Otherwise the
    // file is one run from the base plus cluster size times start cluster: base 1000, 8 sectors
    // per cluster and cluster 5 give sector 1040.
    if (entry.entryFlags & EntryFlag::RunListState)
        reader = FatClusterReader::FormerChain(volumes, read, sectorBytes, static_cast<long long>(entry.foreignDataStart),
                                               entry.foreignClusterSectors, entry.startCluster, size);
    else
        reader = FatClusterReader::SectorRun(
            read, sectorBytes, multiplier,
            static_cast<long long>(entry.foreignDataStart + uint64_t(entry.foreignClusterSectors) * entry.startCluster),
            size);
    // FormerChain can come back without a reader, so this is tested before the folder gets a file.
    if (!reader)
        return QString();
    return WritePieces(name, [&reader](const unsigned char** data, size_t* piece) { return reader->Next(data, piece); },
                       false);
}

// Creates the file, writes each piece the source hands out and closes it. The source returns false
// at its end, and an empty source is allowed. The caller owns the file behind the returned path.
QString PreviewExtractor::WritePieces(const QString& name, const PieceSource& next, bool stoppable)
{
    QString path;
    // The name is cleaned here, so the file on disk can be called differently from `name`; only
    // `path` tells where it is.
    const int fd = m_folder.CreateFile(SafeExtractionName(name), path);
    if (fd < 0)
        return QString();
    bool written = true;
    const unsigned char* data = nullptr;
    size_t piece = 0;
    // `written` is tested first, so after a refused write the source is not asked for another
    // piece. `data` belongs to the reader and is used up before the next call.
    while (written && next && !(stoppable && pApp.m_bStopProcess) && next(&data, &piece))
        written = WriteAll(fd, data, static_cast<long long>(piece));
    ::close(fd);
    // A file cut short by a refused write, such as on a full disk, is removed and not shown as a
    // complete one.
    if (!written) {
        QFile::remove(path);
        return QString();
    }
    return path;
}

// The camcorder test comes first and the former FAT files second. Their base may be 0, so the
// carved test below would claim them if it ran earlier.
QString PreviewExtractor::GetMacFileSaving(const PreviewEntry& entry, long long size, const QString& name)
{
    if (CamcorderFields(entry).IsCamcorderMovie())
        return SaveHDMOVFiles_Removable(entry, size, name);
    // NTFS records that the deep scan met are read by the NTFS engine on this
    // volume; the files of a former FAT or exFAT volume as the saver reads
    // them, from the cluster base they carry (which may be 0, as a carved
    // file's is).
    MacFileSys* engine = pApp.m_pMacFileSys;
    if (entry.fsCode == static_cast<uint8_t>(EntryFsCode::Fat) && engine) {
        const auto start = static_cast<long long>(engine->m_nStartSector);
        // The former volume's sectors count from the start of this volume, while the engine wants
        // them from the start of its source. With a start sector of 2048, sector 10 is read at
        // 2058.
        const auto read = [engine, start](long long sector, unsigned long count, void* buffer) {
            return engine->ReadSectors(start + sector, count, buffer);
        };
        return WriteFormerFatFile(entry, size, name, engine->m_formerVolumes, read, engine->SectorBytes(),
                                  engine->m_nSectorMultiplier);
    }
    // Ahead of the engine test on purpose: a carved file is copied from the source path and needs
    // no HFS+ engine.
    if (entry.entryFlags & EntryFlag::SecondarySource && entry.foreignDataStart == 0)
        return GetMacRawFile(entry, size, name);
    if (!engine)
        return QString();
    if (entry.foreignDataStart == kNtfsRecordFromOtherEngine) {
        // The shared NTFS engine is left alone while a scan is running, as on the FAT and exFAT
        // roads.
        if (ScanUsesNtfsParser() || !GiveNtfsEngine(ForeignNtfsVolume::OfMac(*engine)))
            return QString();
        return GetNTFileSaving(entry, size, name, false);
    }
    // A base from some other volume that none of the branches above took has no reader here. Only
    // HFS+ files may carry one and go on.
    if (entry.foreignDataStart != 0 && entry.fsCode != static_cast<uint8_t>(EntryFsCode::HfsPlus))
        return QString();
    return GetMacForkFile(entry, size, name);
}

QString PreviewExtractor::GetMacForkFile(const PreviewEntry& entry, long long size, const QString& name)
{
    // The saver's reader: the data fork through the catalog's extents and the
    // extents-overflow records.
    MacFileSys* engine = pApp.m_pMacFileSys;
    if (!engine || name.contains(QLatin1String(".DS_Store")))
        return QString();
    // Points into the entry's own copy of the catalog facts, so the entry has to outlive the
    // reader. Null when the entry has none.
    const HFSCatalogInfo* info = entry.hfsForkInfo ? &*entry.hfsForkInfo : nullptr;
    // A negative size becomes 0 before the cast, which would otherwise turn it into a huge
    // unsigned length.
    MacForkReader reader(*engine, entry.entryId, static_cast<uint64_t>(qMax<long long>(size, 0)), info, kDataFork);
    // Tested before WritePieces, so that a file without any extents leaves no empty file behind.
    if (!reader.HasRuns())
        return QString();
    return WritePieces(name, [&reader](const unsigned char** data, size_t* size) { return reader.Next(data, size); },
                       false);
}

QString PreviewExtractor::GetAPFSFileSaving(const PreviewEntry& entry, long long size, const QString& name)
{
    // Carved files need only the source path, so they are handled before the engine is looked at.
    if (entry.entryFlags & EntryFlag::SecondarySource)
        return GetMacRawFile(entry, size, name);
    const QAPFS* engine = pApp.m_pAPFSEngine;
    if (!engine || name.contains(QLatin1String(".DS_Store")))
        return QString();
    ApfsFileReader reader(*engine, entry.entryId, static_cast<uint64_t>(qMax<long long>(size, 0)), m_sourcePath);
    // An entry whose id leads to no extents ends here, before a file is created.
    if (!reader.HasExtents())
        return QString();
    return WritePieces(name, [&reader](const unsigned char** data, size_t* size) { return reader.Next(data, size); },
                       false);
}

// Serves three kinds of entry: carved ones by a raw copy, files still present on the mounted
// volume by opening them there, and the others through their extents.
QString PreviewExtractor::GetT2M1ChipFileSaving(const PreviewEntry& entry, long long size, const QString& name)
{
    if (entry.entryFlags & EntryFlag::SecondarySource)
        return GetMacRawFile(entry, size, name);
    const T2M1ChipEngine* engine = pApp.m_pT2M1ChipEngine;
    if (!engine || name.contains(QLatin1String(".DS_Store")))
        return QString();
    const uint64_t bytes = static_cast<uint64_t>(qMax<long long>(size, 0));
    if (entry.existingFile == 1) {
        // The running preview gives the full path; an opened item its name.
        const bool byPath = !entry.existingPath.isEmpty();
        // Without a full path in the entry, the place is worked out from the parent id, the code
        // and the name.
        const QString path = byPath ? entry.existingPath
                                    : ScanResults::GetExistingFilePath(entry.parentId, entry.fsCode, name);
        ExistingFileReader reader(path, bytes, engine->m_nSectorMultiplier);
        if (!reader.IsOpen())
            return QString();
        // When the entry brought its own path, the file name is cut from it. Otherwise the cleaned
        // name would hold the whole path with its slashes turned into "-".
        return WritePieces(byPath ? QFileInfo(path).fileName() : name,
                           [&reader](const unsigned char** data, size_t* size) { return reader.Next(data, size); },
                           false);
    }
    const std::unique_ptr<ApfsExtentReader> reader = T2M1ExtentReader(*engine, entry.entryId, bytes, m_sourcePath);
    if (!reader->HasExtents())
        return QString();
    return WritePieces(name, [&reader](const unsigned char** data, size_t* size) { return reader->Next(data, size); },
                       false);
}

// Copies `size` bytes in one run from the start sector of the source, without any file system
// structure. In this method startCluster is used as a sector number.
QString PreviewExtractor::GetMacRawFile(const PreviewEntry& entry, long long size, const QString& name)
{
    unsigned int multiplier = 1;
    // The multiplier scales sectors of 512 bytes to those the engine works with. A code not named
    // here, or one whose engine is missing, keeps 1.
    if (entry.fsCode == static_cast<uint8_t>(EntryFsCode::Fat) && m_fat)
        multiplier = m_fat->m_nSectorMultiplier;
    else if (entry.fsCode == static_cast<uint8_t>(EntryFsCode::HfsPlus) && pApp.m_pMacFileSys)
        multiplier = pApp.m_pMacFileSys->m_nSectorMultiplier;
    else if (entry.fsCode == static_cast<uint8_t>(EntryFsCode::Apfs) && pApp.m_pAPFSEngine)
        multiplier = pApp.m_pAPFSEngine->m_nSectorMultiplier;
    else if (entry.fsCode == static_cast<uint8_t>(EntryFsCode::T2M1) && pApp.m_pT2M1ChipEngine)
        multiplier = pApp.m_pT2M1ChipEngine->m_nSectorMultiplier;
    // A multiplier of 0 would make the chunk empty, and no data would be copied.
    if (multiplier == 0)
        multiplier = 1;

    QString path;
    const int fd = m_folder.CreateFile(SafeExtractionName(name), path);
    if (fd < 0)
        return QString();

    // One megabyte times the multiplier. At multiplier 8 that is 8388608 bytes, which is 2048
    // sectors of 4096 bytes, so the fixed sector step fits here too.
    const unsigned int chunk = multiplier * 1048576u;
    std::vector<unsigned char> buffer(chunk);
    long long sector = static_cast<long long>(entry.startCluster);
    long long remaining = size;
    bool written = true;
    const int source = OpenDisk(m_sourcePath);
    while (remaining > 0 && source >= 0 && written) {
        // Cleared before every read, because the write below takes a full piece whatever `got`
        // says. After a short read the rest is then zeros and not bytes of the previous chunk.
        std::fill(buffer.begin(), buffer.end(), 0);
        // An unlocked encrypted volume's sectors come deciphered, as the saver reads them.
        const int got = _ReadDisk(multiplier, true, m_sourcePath, sector, buffer.data(), chunk, source);
        // A failed read ends the copy but not the preview: what has been written is kept and its
        // path returned.
        if (got <= 0)
            break;
        // The last piece is cut to the file's size. At multiplier 1, 1500000 bytes go out as
        // 1048576 and then 451424.
        const long long piece = qMin<long long>(chunk, remaining);
        written = WriteAll(fd, buffer.data(), piece);
        remaining -= piece;
        sector += kRawChunkSectors;
    }
    if (source >= 0)
        CloseDisk(source);
    ::close(fd);
    // Only a refused write removes the file; a read that ended early does not.
    if (!written) {
        QFile::remove(path);
        return QString();
    }
    return path;
}

// The other roads come here too, after turning the engine to their volume, and pass false for
// runningPreview. The flag goes on to the data reader unchanged.
QString PreviewExtractor::GetNTFileSaving(const PreviewEntry& entry, long long size, const QString& name,
                                          bool runningPreview)
{
    if (CamcorderFields(entry).IsCamcorderMovie())
        return SaveHDMOVFiles_Removable(entry, size, name);
    // The files of a former HFS+ catalog that the NTFS deep scan met are read
    // by the HFS+ engine, set up on that volume when they were found.
    if (entry.fsCode == static_cast<uint8_t>(EntryFsCode::HfsPlus))
        return GetMacForkFile(entry, size, name);
    NTFileSys* engine = pApp.m_pNTFileSys;
    if (!engine)
        return QString();
    if (entry.fsCode == static_cast<uint8_t>(EntryFsCode::Fat)) {
        // Volume sectors are passed on as they are; unlike the HFS+ road, no start sector is added
        // here.
        const auto read = [engine](long long sector, unsigned long count, void* buffer) {
            return engine->ReadVolume(sector, count, static_cast<unsigned char*>(buffer));
        };
        return WriteFormerFatFile(entry, size, name, engine->m_formerVolumes, read, engine->SectorBytes(),
                                  engine->m_nSectorMultiplier);
    }
    // The engine reads the record of the copy, never of the found entry itself.
    tagNTDIR record{};
    // The record starts zeroed and takes only the fields below. Its name pointer stays null, so
    // nothing in it refers to the memory of the found entry.
    record.llFileSize = entry.fileSize;
    record.qwStartLocation = entry.startCluster;
    record.qwEntryId = entry.entryId;
    record.qwParentId = entry.parentId;
    record.bEntryFlags = entry.entryFlags;
    record.qwDataAreaStart = entry.foreignDataStart;
    record.bSectorsPerCluster = entry.foreignClusterSectors;
    record.bAttributes = entry.attributes;
    record.bFileSystem = entry.fsCode;
    record.wSectorInCluster = entry.sectorOffset;
    record.bRecordSlot = entry.recordSlot;
    // `size` is how much to read and may differ from the file size stored in the record.
    NtfsDataReader reader(*engine, record, size, runningPreview);
    const QString path = WritePieces(
        name, [&reader](const unsigned char** data, size_t* piece) { return reader.Next(data, piece); }, false);
    // A record that gives nothing for a file with a size has nothing to show.
    if (!path.isEmpty() && reader.Empty() && size > 0) {
        QFile::remove(path);
        return QString();
    }
    return path;
}

QString PreviewExtractor::GetCDDVDFileSaving(const PreviewEntry& entry, long long size, const QString& name)
{
    CDFilesys* engine = pApp.m_pCDFileSys;
    if (!engine)
        return QString();
    OpticalFileFacts facts;
    facts.start = entry.startCluster;
    facts.dataOffset = entry.dataOffset;
    // A negative size is treated as an empty file.
    facts.size = std::max<long long>(size, 0);
    facts.attributes = entry.attributes;
    facts.typeFlags = entry.mediaFlags;
    // For optical entries mediaKind is the sector mode of the track; on the camcorder road the
    // same field is the camera model.
    facts.sectorMode = entry.mediaKind;
    OpticalFileReader reader(*engine, facts);
    // A sector that cannot be read shows as zeros: nothing is asked.
    return WritePieces(name, [&reader](const unsigned char** data, size_t* piece) { return reader.Next(data, piece); },
                       true);
}

// Rebuilds a movie whose header and media data lie apart on the card. The header part is written
// first and the media data behind it. If the media data is not found, or its length is 0, a second
// file takes the recorded length from the header on. Positions on the card are in bytes from here
// on.
QString PreviewExtractor::SaveHDMOVFiles_Removable(const PreviewEntry& entry, long long size, const QString& name)
{
    // The lengths come from the movie's own header and the card, not from the entry.
    Q_UNUSED(size)
    const CamcorderEntry movie = CamcorderFields(entry);
    // Without a known start there is nothing to read, so the method gives up before creating a
    // file.
    const CamcorderPlace place = CamcorderMovieStart(movie);
    if (!place.known)
        return QString();
    const QString fileName = CamcorderName(name);
    const CamcorderCard card(m_sourcePath, place.multiplier);
    // The start is a sector number and becomes a byte position. The product is 64 bits wide, since
    // a card can be larger than 4 GB.
    const unsigned long long start = static_cast<unsigned long long>(place.start) * card.SectorBytes();
    unsigned char first[CamcorderCard::kBlock];
    // Read before the file is created, so an unreadable header leaves nothing behind.
    if (card.Read(start, first, sizeof first) == 0)
        return QString();

    // Writes `length` bytes from `from` into the open file; false when the
    // file system refused them (a failed read only ends that copy).
    bool written = true;
    // `written` is shared by all copies through the reference. Each copy returns it, so the result
    // tells about writing only.
    auto copy = [&card, &written](int fd, unsigned long long from, unsigned long long length, bool followSkip) {
        card.Copy(from, length, followSkip, [fd, &written](const unsigned char* data, size_t piece, unsigned long long) {
            written = WriteAll(fd, data, static_cast<long long>(piece));
            return written;
        });
        return written;
    };

    QString path;
    int fd = m_folder.CreateFile(fileName, path);
    if (fd < 0)
        return QString();
    // The four bytes at offset 24 are a big-endian length: 00 01 00 00 means 65536.
    const uint32_t movieAtom = CamcorderBigEndian(first + 24);
    const uint32_t recorded = card.RecordedLength(movie.cameraModel, first, start);
    // The length does not count the 24 bytes in front of it, so 65536 gives a copy of 65560 bytes.
    // The sum is made in 64 bits because a length near 4 GB would wrap in 32.
    bool ok = copy(fd, start, uint64_t(movieAtom) + 24, false);

    unsigned long long candidate = 0;
    unsigned long long media = 0;
    CamcorderCard::Probe probe = CamcorderCard::Probe::NotFound;
    // The search runs only from a valid candidate. Without one the probe stays NotFound, which
    // leads to the second file and not to a failure.
    if (ok && CamcorderCard::FirstMediaCandidate(start, movieAtom, recorded, &candidate))
        probe = card.FindMedia(candidate, &media);
    uint32_t mediaSize = 0;
    if (ok && probe == CamcorderCard::Probe::Found) {
        unsigned char head[CamcorderCard::kBlock];
        // Fewer than 8 bytes do not make up an atom's length and type, so the rebuild counts as
        // failed.
        if (card.Read(media, head, sizeof head) < 8)
            ok = false;
        mediaSize = CamcorderBigEndian(head);
    }
    // mediaSize is set only after a successful probe, so a length other than 0 also means the
    // media data was found.
    if (ok && probe != CamcorderCard::Probe::ReadFailed && mediaSize != 0) {
        // The media data is copied with followSkip set, unlike the header and the fallback.
        ok = copy(fd, media, mediaSize, true);
        ::close(fd);
        if (ok)
            return path;
        QFile::remove(path);
        return QString();
    }
    // The caller can only remove the file it is given: a partial rebuild
    // does not stay behind.
    ::close(fd);
    QFile::remove(path);
    // A failed read or write ends the preview here. Only media data that is absent or has length 0
    // goes on to the second attempt.
    if (!ok || probe == CamcorderCard::Probe::ReadFailed)
        return QString();

    // Media data not found: the recorded length from the header on.
    fd = m_folder.CreateFile(QStringLiteral("-") + fileName, path);
    if (fd < 0)
        return QString();
    // A plain copy from the start of the movie, with the header in its place and no search for the
    // media data.
    ok = copy(fd, start, recorded, false);
    ::close(fd);
    if (!ok) {
        QFile::remove(path);
        return QString();
    }
    return path;
}
