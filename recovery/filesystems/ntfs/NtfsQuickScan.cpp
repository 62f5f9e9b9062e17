/*
 * Lists a volume's files and folders by reading the MFT's FILE records in order, and turns to a
 * deep scan when that finds nothing. _SearchDirsStandard settles the cluster size and the MFT's
 * position, then _GenerateBigPoolOfFilesDirFromMFT cuts the MFT's runs into records for
 * TakeQuickRecord. That method lists the entry and, while there is room, keeps a row in
 * m_pMftHandleTable for a later deep scan. A record's number comes from its place in the MFT
 * stream, so holes count too. Parsing a record shares member state such as m_wDataAttrPos and
 * m_volumeFolders, and is done under m_recordLock.
 */
#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/ntfs/NTFileSys.h"
#include "recovery/filesystems/ntfs/NtfsRecord.h"
#include "recovery/results/FoundEntryName.h"
#include "recovery/results/ScanResults.h"
#include "recovery/results/tagNTDIR.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

// Adds to the flags already in `flags` rather than replacing them. State 2 leaves RunListState as
// it was; a state other than 1 or 2 clears it.
void NTFileSys::FlagsFromCompression(uint8_t state, uint8_t& flags) const
{
    if (state == 2)
        flags |= EntryFlag::Encrypted;
    else if (state == 1)
        flags |= EntryFlag::RunListState;
    else
        flags &= static_cast<uint8_t>(~EntryFlag::RunListState);
}

// Tries the sources of a size in turn: the resident content, the record's own data attribute, its
// extension records, and last the length of the run list. False means the size is negative or
// larger than the volume, and callers then drop the record.
bool NTFileSys::RecordFileSize(unsigned char* rec, const tagRoffset& roffset, long long* size)
{
    *size = 0;
    // Resident data lies inside the record, so its length needs no check against the volume.
    // Content that does not fit in its attribute leaves the size at 0, and the result is still
    // true.
    if (roffset.bResident && roffset.bKind == 0x20) {
        NtfsRecord::Attribute a;
        a.pos = roffset.wPosition;
        a.length = LoadLE32(rec + a.pos + 4);
        a.resident = true;
        uint32_t length = 0;
        if (NtfsRecord::ResidentContent(rec, NtfsRecord::Limit(rec, RecordLimit()), a, &length))
            *size = length;
        return true;
    }
    // Copied on entry so that the base record's value can be put back once the extension records
    // have been examined.
    const unsigned char list = m_bHasAttributeList;
    *size = DataAttributeLength(rec);
    if (*size == 0 && list) {
        // The data lies in extension records: the one that starts the data
        // (lowest cluster 0) holds its size.
        tagExtensionRef* refs = FindFileRefrenceOfBreakMft(rec);
        // Older records keep no number of their own. The base is then kUnknownNumber and BelongsTo
        // accepts whichever record the reference leads to.
        const uint32_t base = NtfsRecord::OwnNumber(rec);
        std::vector<unsigned char> unit(UnitBytes());
        // Stops at the first extension record that yields a size. One that cannot be read, is torn
        // or belongs to another file is passed over.
        for (tagExtensionRef* ref = refs; ref && *size == 0; ref = ref->pNext) {
            unsigned int offset = 0;
            const bool read = ReadRecordByNumber(ref->dwRecord, unit.data(), &offset);
            unsigned char* extension = unit.data() + offset;
            if (read && NtfsRecord::Fixup(extension, RecordLimit())
                && NtfsRecord::BelongsTo(extension, ref->dwRecord, base)) {
                *size = DataAttributeLength(extension);
                // m_wDataAttrPos is read after DataAttributeLength has run on this extension
                // record. The field at +16 is the attribute's lowest cluster number: a piece
                // starting at cluster 500, for example, is a continuation, so its size is thrown
                // away and the search goes on.
                if (m_wDataAttrPos == 0 || LoadLE64(extension + m_wDataAttrPos + 16) != 0)
                    *size = 0;
            }
        }
        FreeChain(refs);
        m_bHasAttributeList = list;
        if (*size == 0)
            GetSizeInSpecialCase(rec, size);
    } else if (*size == 0 && roffset.wPosition != 0) {
        // The run walk takes a pointer to its position, so it gets a copy and the caller's roffset
        // stays as it was. The sectors it counts, times the sector size, stand in for the missing
        // size, which rounds it up to whole sectors.
        tagRoffset walk = roffset;
        const auto runs = NewRunScratch();
        unsigned long count = 0;
        *size = static_cast<long long>(InterpretFatPreview(runs.get(), rec, &walk, &count, false, nullptr)
                                       * SectorBytes());
    }
    // Upper bound for a believable size: a damaged record can claim more bytes than the volume
    // holds.
    const long long volumeBytes = static_cast<long long>(SectorBytes()) * m_nVolumeSectors;
    return *size >= 0 && *size <= volumeBytes;
}

// Tells whether a record belongs to the file system itself and must not be listed. It also has a
// side effect: a folder found to be such is remembered, so that what lies in it is recognised
// later.
bool NTFileSys::IsVolumeOwn(unsigned long record, unsigned long parent, bool folder)
{
    if (record < Ntfs::kFirstUserRecord)
        return true;
    // A folder counts if its parent is the extend record or an already remembered folder. If
    // folder 40 lies in the extend record, a file with parent 40 is caught too, provided folder 40
    // was met first.
    if (parent != Ntfs::kExtendRecord && !m_volumeFolders.contains(parent))
        return false;
    if (folder)
        m_volumeFolders.insert(record);
    return true;
}

// Drops the links that lie in the volume's own folders, then numbers the rest. This order keeps
// dropped links from using up ids. Passing false for `folder` leaves m_volumeFolders unchanged.
void NTFileSys::ListedLinks(unsigned long record, std::vector<NtfsLink>& links)
{
    links.erase(std::remove_if(links.begin(), links.end(),
                               [&](const NtfsLink& link) { return IsVolumeOwn(record, link.parent, false); }),
                links.end());
    for (NtfsLink& link : links)
        link.id = NextFreeId();
}

// Reads name, parent and, if `links` is given, the further hard links. `parent` can be set even
// when the result is false, so callers test it separately. `links` is emptied first and stays
// empty on failure.
bool NTFileSys::RecordNameAndParent(unsigned char* rec, QString* name, unsigned long* parent,
                                    std::vector<NtfsLink>* links)
{
    if (links)
        links->clear();
    GetParentId(rec, parent);
    unsigned char* source = rec;
    // Declared outside the block below because `source` may point into it until the end of the
    // method.
    std::vector<unsigned char> unit;
    if (*parent == 0) {
        // A record with many attributes may keep its names in an extension record.
        const unsigned long other = NameRecordOf(rec);
        // The other record is used if its base reference at 0x20 equals this record's own number
        // at 0x2C. Otherwise the name is looked for in the record passed in, with the parent still
        // 0.
        unsigned int offset = 0;
        unit.resize(UnitBytes());
        if (other && ReadRecordByNumber(other, unit.data(), &offset) && NtfsRecord::IsFileRecord(unit.data() + offset)
            && LoadLE32(unit.data() + offset + 0x20) == LoadLE32(rec + 0x2C)) {
            source = unit.data() + offset;
            GetParentId(source, parent);
        }
    }
    // The root folder names itself ".", which is no usable name for a listed entry.
    if (!RecordName(source, name) || *name == QLatin1String("."))
        return false;
    if (links)
        HardLinks(source, *parent, *name, *links);
    return true;
}

// Lists one MFT record and adds it to the pool. `record` is its number by position in the MFT,
// `unitSector` the sector where it starts, and `slot` its index within that sector when several
// records share one.
void NTFileSys::TakeQuickRecord(unsigned long record, unsigned char* rec, long long unitSector, unsigned int slot)
{
    if (!NtfsRecord::IsFileRecord(rec))
        return;
    // Extension records belong to their base record's file. The pool keeps
    // where they lie: a deep scan that takes the pool over finds them there,
    // without the MFT's run list.
    if (LoadLE32(rec + 0x20) != 0) {
        // A full pool costs only the row. The table comes zeroed from calloc, so the fields not
        // set here, the name pointer among them, stay 0.
        if (m_nMftHandleCount < m_nMftHandleCapacity) {
            tagMftHandle& h = m_pMftHandleTable[m_nMftHandleCount++];
            h.qwSector = static_cast<uint64_t>(unitSector);
            h.wOffset = static_cast<uint16_t>(slot * m_nRecordBytes);
            h.qwRecord = record;
            h.bExtension = 1;
        }
        return;
    }
    if (record < Ntfs::kFirstUserRecord)
        return;
    // Held from here because reading names, sizes and links uses and changes members such as
    // m_wDataAttrPos, m_volumeFolders and the free id counter.
    QMutexLocker locker(&m_recordLock);
    unsigned long parent = 0;
    QString text;
    const uint8_t flagsByte = rec[22];
    // Bit 1 marks a folder and bit 0 a record in use, so 2 is a deleted folder and 3 an existing
    // one. A byte with higher bits set is handled as a file.
    const bool folder = flagsByte == 2 || flagsByte == 3;
    std::vector<NtfsLink> links;
    const bool named = RecordNameAndParent(rec, &text, &parent, folder ? nullptr : &links);
    // Without a parent the entry has no place in the tree. IsVolumeOwn runs before the check on
    // the name, so a system folder is remembered even if its name could not be read.
    if (parent == 0 || IsVolumeOwn(record, parent, folder))
        return;
    unsigned long createHi = 0, createLo = 0, modHi = 0, modLo = 0;
    FindDateTimeBytes(rec, &createHi, &createLo, &modHi, &modLo);
    tagRoffset r{};
    uint8_t flags = 0;
    long long size = 0;

    if (!folder) {
        // A file whose data cannot be located, or whose size is impossible, is left out of both
        // the list and the pool.
        if (!CalculateRoffset(rec, &r) || !RecordFileSize(rec, r, &size))
            return;
    } else {
        // The tree already holds a folder for this record number; a second one would duplicate it.
        if (_FindInNewDirList(record, 2) != 0)
            return;
        // The result is ignored: a folder is listed even if its index cannot be located, since its
        // name and parent are known.
        CalculateRoffsetOfDir(rec, &r);
    }
    FlagsFromCompression(r.bCompression, flags);
    if ((flagsByte & 1) == 0)
        flags |= EntryFlag::Deleted;
    if (!named)
        return;
    // A name that is empty or has 260 or more characters is replaced by the record number, so
    // record 1234 is listed as "1234".
    if (text.isEmpty() || text.size() >= 260)
        text = QString::number(record);
    // Each further link is an entry of its own, with an id past the records'
    // numbers; its data is the record's.
    ListedLinks(record, links);
    // Decided once and used again below, so that links are stored just for a record that also gets
    // a pool row.
    const bool pooled = m_nMftHandleCount < m_nMftHandleCapacity;
    if (pooled && !links.empty())
        m_poolLinks.insert(record, links);
    locker.unlock();

    if (folder) {
        FolderDates dates{createHi, createLo, modHi, modLo};
        m_tree.AddFolder(NewFolderRecord(record, record, parent, dates, flags, text, 2));
    } else {
        // The entry is zeroed first, so fields not set below hold 0. qwStartLocation holds the
        // record number here, whereas the deep scan's intake stores a sector in the same field.
        tagNTDIR entry;
        std::memset(&entry, 0, sizeof entry);
        entry.llFileSize = size;
        entry.qwStartLocation = record;
        entry.qwEntryId = record;
        entry.qwParentId = parent;
        entry.bRecordSlot = static_cast<uint8_t>(slot);
        entry.bFileSystem = 2;
        entry.bAttributes = 0x20;
        entry.bEntryFlags = flags;
        entry.qwCreateDate = createHi;
        entry.qwCreateTime = createLo;
        entry.qwModifyDate = modHi;
        entry.qwModifyTime = modLo;
        // Copied before AddFilesEntry receives a pointer to the entry, so that the links start
        // from the values set above.
        const tagNTDIR linked = entry;
        AddFilesEntry(&entry, text.data());
        for (NtfsLink& link : links) {
            tagNTDIR other = linked;
            other.qwEntryId = link.id;
            other.qwParentId = link.parent;
            AddFilesEntry(&other, link.name.data());
        }
    }
    if (pooled) {
        // The row carries all that ConvertMftTableToSearchedMftHandle needs to list the record
        // without reading it from disk again.
        tagMftHandle& h = m_pMftHandleTable[m_nMftHandleCount++];
        h.qwSector = static_cast<uint64_t>(unitSector);
        // Byte offset within the sector: slot 3 of 1024-byte records gives 3072. The conversion
        // divides by the record size to get the slot back.
        h.wOffset = static_cast<uint16_t>(slot * m_nRecordBytes);
        h.qwParent = parent;
        h.qwRecord = record;
        h.bIsFile = folder ? 0 : 1;
        h.qwModHi = modHi;
        h.qwModLo = modLo;
        h.qwCreateHi = createHi;
        h.qwCreateLo = createLo;
        h.llSize = folder ? 0 : size;
        h.bFlags = flags;
        h.pName = FoundEntryName::NewBlock(text);
    }
}

// Walks the MFT run by run, a window at a time, and hands the records to TakeQuickRecord. A stop
// ends the reading early, but the tree is still built from what was met.
bool NTFileSys::_GenerateBigPoolOfFilesDirFromMFT()
{
    const unsigned int sectorBytes = SectorBytes();
    const unsigned long chunk = WindowSectors();
    // Whole records in the MFT: 2048 sectors of 512 bytes with 1024-byte records give 1024.
    const unsigned long long records = m_nMftSectors * sectorBytes / m_nRecordBytes;
    pApp.m_pResultsWindow = pApp.m_pScanResults;
    emit SetMaxProgressValue(static_cast<unsigned long>(records));
    CleanHandle();
    // What the pool is read from, for a deep scan that would take it over.
    m_nPoolMftSector = m_nMftSector;
    m_nPoolRecordBytes = m_nRecordBytes;
    m_nPoolSectorMultiplier = m_nSectorMultiplier;
    m_poolVolumeMark = VolumeMark(m_nMftSector, m_nRecordBytes);
    // The entries of further hard links take ids past every record's number.
    m_nNextFreeId = std::max<unsigned long long>(records, Ntfs::kFirstMadeUpId);
    // The pool never holds more records than the volume has room for.
    const unsigned long long bound = static_cast<unsigned long long>(m_nVolumeSectors) * sectorBytes / m_nRecordBytes;
    // If the MFT claims 1000 records but the volume has room for 800, the table gets 900 rows.
    // This keeps a damaged MFT size from asking for an enormous allocation.
    m_nMftHandleCapacity = std::min(records, bound) + 100;
    m_pMftHandleTable = static_cast<tagMftHandle*>(std::calloc(m_nMftHandleCapacity, sizeof(tagMftHandle)));
    // With a capacity of 0 the scan still lists entries; it just keeps no pool.
    if (!m_pMftHandleTable)
        m_nMftHandleCapacity = 0;

    // Every read fills the window whole (zeros where it fails): no need to clear it first.
    const std::unique_ptr<unsigned char[]> window(new unsigned char[static_cast<size_t>(chunk) * sectorBytes]);
    unsigned char* buffer = window.get();
    std::vector<unsigned char> spill(UnitBytes());
    // Byte position in the MFT of the current run's start. Record numbers are derived from it, so
    // it must advance over every run, read or not.
    unsigned long long streamPos = 0;
    QSet<unsigned long> unreadableRecords;
    const unsigned long progressStep = m_nSectorMultiplier * 512;
    ForEachMftRun(false, [&](long long runSector, unsigned long long runSectors) {
        if (pApp.m_bStopProcess)
            return false;
        // A negative sector marks a run with nothing to read. Its length still counts, or the
        // records after it would get numbers that are too low.
        if (runSector < 0) {
            streamPos += runSectors * sectorBytes;
            return true;
        }
        for (unsigned long long off = 0; off < runSectors && !pApp.m_bStopProcess; off += chunk) {
            const unsigned long n = static_cast<unsigned long>(std::min<unsigned long long>(chunk, runSectors - off));
            const unsigned long long chunkPos = streamPos + off * sectorBytes;
            const unsigned long long chunkEnd = chunkPos + static_cast<unsigned long long>(n) * sectorBytes;
            // The first record that starts in this window, rounded up. With 1024-byte records and
            // a window starting at byte 1536, that is (1536 + 1023) / 1024 = 2, which starts 512
            // bytes into the window. The tail of record 1 belongs to the window before.
            const unsigned long long firstRecord = (chunkPos + m_nRecordBytes - 1) / m_nRecordBytes;
            ReadMftWindow(runSector + static_cast<long long>(off), n, buffer, firstRecord,
                          firstRecord * m_nRecordBytes - chunkPos, unreadableRecords);
            for (unsigned long long R = (chunkPos + m_nRecordBytes - 1) / m_nRecordBytes;
                 R * m_nRecordBytes < chunkEnd && R < records; ++R) {
                if (R % progressStep == 0) {
                    emit ProcessInfo(tr("Processing METADATA ") + QString::number(R) + tr(" of ")
                                     + QString::number(records));
                    emit SetProgressValue(static_cast<unsigned long>(R));
                }
                if (pApp.m_bStopProcess)
                    break;
                const unsigned long long recPos = R * m_nRecordBytes - chunkPos;
                // Splits the position into a sector and a slot. With 4096-byte sectors and
                // 1024-byte records, recPos 5120 is the window's second sector, slot 1. Where
                // records are at least as large as a sector, slot is 0.
                const long long unitSector = runSector + static_cast<long long>(off + recPos / sectorBytes);
                const auto slot = static_cast<unsigned int>((recPos % sectorBytes) / m_nRecordBytes);
                if (recPos + m_nRecordBytes <= static_cast<unsigned long long>(n) * sectorBytes) {
                    TakeQuickRecord(static_cast<unsigned long>(R), buffer + recPos, unitSector, slot);
                } else {
                    // A record split between two runs is read on its own.
                    unsigned int offset = 0;
                    // unitSector still names the sector where the record begins, even though its
                    // remainder lies elsewhere.
                    if (ReadMftRecord(static_cast<unsigned long>(R), spill.data(), &offset, false))
                        TakeQuickRecord(static_cast<unsigned long>(R), spill.data() + offset, unitSector, slot);
                }
            }
        }
        streamPos += runSectors * sectorBytes;
        return true;
    });
    // After a stop the pool covers just part of the MFT, so it is not marked as whole.
    m_bMftHandlesWhole = !pApp.m_bStopProcess;
    // The volume's own files are not listed; slots past the records the MFT
    // holds are no files.
    for (auto it = unreadableRecords.begin(); it != unreadableRecords.end();)
        it = *it < Ntfs::kFirstUserRecord || *it >= records ? unreadableRecords.erase(it) : std::next(it);
    NameFoldersListing(unreadableRecords);
    SetPhase(tr("Phase 2 of 2"), 2);
    _MakeTreeFromSearchedMFT(false);
    return true;
}

// Entry point of the quick scan. It goes through the MFT if that can be found, otherwise through
// _SearchDirsAdvance, and makes a last attempt with the deep scan if neither listed an entry.
void NTFileSys::_SearchDirsStandard()
{
    if (ClustersTooSmallToRead())
        return;
    const tagDriveInfo* drive = pApp.m_pCurrentDrive;
    // The drive's values are converted to the engine's sector size. With no drive known both
    // become 0, which sends the scan to GetSpcAndMftPos below.
    m_nSectorsPerCluster = drive ? static_cast<unsigned short>(InEngineSectors(drive->wSectorsPerCluster)) : 0;
    m_nMftSector = drive ? InEngineSectors(static_cast<long long>(drive->llMFTSector)) : 0;
    m_hDevice = m_bFromImage ? 0 : OpenDisk(pApp.m_strSourcePath);
    pApp.m_bScanStopped = 0;
    if (!ValidClusterSize(m_nSectorsPerCluster) || m_nMftSector == 0) {
        // Reached when the drive's values are unusable. If this search fails as well there is no
        // MFT to read, and only the deep scan remains, unless the scan was stopped.
        if (!GetSpcAndMftPos()) {
            if (!pApp.m_bStopProcess)
                SwitchToDeepScan();
            return;
        }
    }
    SetPhase(tr("Phase 1 of 2"), 5);
    if (GetMasterMftHandle())
        _GenerateBigPoolOfFilesDirFromMFT();
    else
        _SearchDirsAdvance();
    // Nothing found: the deep scan follows, unless the person stopped the scan.
    if (pApp.m_nEntriesFound == 0 && !pApp.m_bStopProcess && !pApp.m_bScanStopped)
        SwitchToDeepScan();
}

// Changes the running scan into a deep one: sets the mode flags, resets the engine, gives it back
// its source and range, and runs the search in the same call.
void NTFileSys::SwitchToDeepScan()
{
    // The notice is posted and the scan goes straight on.
    pApp.m_bQuickScan = 0;
    pApp.m_bDeepScan = 1;
    pApp.m_pResultsWindow = pApp.m_pScanResults;
    if (ScanResults* results = pApp.m_pScanResults) {
        results->SwitchToDeepScanMode(false);
        results->SwitchToDeepScanModeClose();
    }
    // Source and range are copied before the engine is cleaned and initialised again, because
    // SetParameters needs them afterwards.
    const QString path = pApp.m_strSourcePath;
    const long long start = m_nOrigStart;
    const long long end = m_nOrigEnd;
    const unsigned char fromImage = m_bFromImage;
    CleanUp();
    CleanHandle();
    OnInit();
    SetParameters(start, end, path, fromImage);
    // Set after the reset and before the search starts, so that the search runs with the flag on.
    pApp.m_bDeepSearchRunning = 1;
    _SearchDirsAdvance();
}
