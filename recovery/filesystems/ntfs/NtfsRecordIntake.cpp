/*
 * Turns FILE records into found entries, tree folders and rows of m_pSearchedMftTable for the deep
 * scan. Records come from the MFT's runs, from buffers passed to WalkRecordUnits, or from the
 * quick scan's pool. The first two go through TakeInRecord, which parses the bytes; pool rows are
 * already parsed. Both ways fill a RecordFacts and end in TakeFacts. Records whose attribute list
 * cannot be followed yet wait in m_deferredRecords until TakeDeferredRecords. m_recordLock guards
 * parsing and the table, and must be released before AppendSearchedRow, which takes it itself.
 */
#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/ntfs/NTFileSys.h"
#include "recovery/filesystems/ntfs/NtfsRecord.h"
#include "recovery/results/tagNTDIR.h"
#include "recovery/core/UnitText.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// The row table grows in steps of this size, 2 MiB, so that realloc is not called for every row.
constexpr unsigned long long kGrowBytes = 2ull << 20;
constexpr unsigned long long kTailRoom = 48;

// What the intake needs of one FILE record, from the record itself or from
// the quick scan's pool.
struct RecordFacts
{
    unsigned long record = 0;
    // 0 means that no parent is known.
    unsigned long parent = 0;
    bool folder = false;
    uint8_t flags = 0;
    unsigned long createHi = 0, createLo = 0, modHi = 0, modLo = 0;
    long long size = 0;
    QString name;          // empty: none
    bool named = false;    // false: the record has no usable name
    std::vector<NtfsLink> links;   // the file's further hard links, each with its entry's id
    long long unitSector = 0;
    unsigned int slot = 0;
};

// Both takings-in of the MFT's records count them under the same text: the
// progress count against the MFT's read units.
void ReportExistingFiles(NTFileSys& engine, const QString& total)
{
    emit engine.SetProgressValue(static_cast<unsigned long>(pApp.m_nProgressCount));
    emit engine.ProcessInfo(NTFileSys::tr("Processing existing files ") + QString::number(pApp.m_nProgressCount)
                            + NTFileSys::tr(" of ") + total);
}

// An extension record lists nothing itself; its row lets its base record's
// data and names be found again.
tagSearchedMft ExtensionRow(long long unitSector, uint16_t offset, uint32_t record)
{
    // The row starts zeroed, so its id and parent stay 0. It is marked as neither a folder nor
    // placed under a parent.
    tagSearchedMft row{};
    row.qwSector = static_cast<uint64_t>(unitSector);
    row.wOffset = offset;
    row.dwRecord = record;
    row.bNotFolder = 1;
    row.bOrphan = 1;
    return row;
}

// False also when the walk breaks off at a malformed attribute before reaching a list.
bool HasAttributeList(const unsigned char* rec, uint32_t limit)
{
    NtfsRecord::AttributeWalker walker(rec, NtfsRecord::Limit(rec, limit));
    NtfsRecord::Attribute a;
    while (walker.Next(a))
        if (a.type == Ntfs::kAttributeList)
            return true;
    return false;
}

}  // namespace

unsigned long NTFileSys::_FindInNewDirList(unsigned long key, unsigned char kind) const
{
    return m_tree.FindInNewDirList(key, kind);
}

bool NTFileSys::IfAlreadyParent(unsigned long id, unsigned char kind) const
{
    return m_tree.IfAlreadyParent(id, kind);
}

// Adds a row at the end, growing the table when needed. If it cannot grow, the row is dropped
// without notice and the rows already there stay valid.
void NTFileSys::AppendSearchedRow(const tagSearchedMft& row)
{
    QMutexLocker locker(&m_recordLock);
    const unsigned long long used = m_nSearchedMftCount * sizeof(tagSearchedMft);
    if (used + sizeof(tagSearchedMft) + kTailRoom > m_nSearchedCapacityBytes) {
        // One row per record slot of the volume at most.
        const unsigned long long bound =
            (static_cast<unsigned long long>(m_nVolumeSectors) * SectorBytes() / 512 + 1) * sizeof(tagSearchedMft)
            + kGrowBytes;
        const unsigned long long grown = m_nSearchedCapacityBytes + kGrowBytes;
        if (grown > bound)
            return;
        // The result goes to a separate pointer because realloc leaves the old block in place when
        // it fails; overwriting the member would lose the table.
        auto* bigger = static_cast<tagSearchedMft*>(std::realloc(m_pSearchedMftTable, grown));
        if (!bigger)
            return;
        // realloc does not clear what it adds, so the new part is zeroed before it can be read.
        std::memset(reinterpret_cast<unsigned char*>(bigger) + m_nSearchedCapacityBytes, 0, kGrowBytes);
        m_pSearchedMftTable = bigger;
        m_nSearchedCapacityBytes = grown;
    }
    m_pSearchedMftTable[m_nSearchedMftCount++] = row;
}

namespace {

// The folder and file steps shared by the direct intake and the pool
// conversion: a folder record, or a found entry, and the record's row.
template <typename Engine>
void TakeFacts(Engine& engine, const RecordFacts& facts, unsigned long long id, bool volumeSearch)
{
    tagSearchedMft row{};
    row.qwSector = static_cast<uint64_t>(facts.unitSector);
    row.wOffset = static_cast<uint16_t>(facts.slot * engine.m_nRecordBytes);
    // Rows hold 32-bit ids, so the id is cut to its low half here and in the entry below.
    row.dwId = static_cast<uint32_t>(id);
    row.dwParent = static_cast<uint32_t>(facts.parent);
    row.dwRecord = static_cast<uint32_t>(facts.record);
    row.bNotFolder = facts.folder ? 0 : 1;
    // Folders met in a volume search are marked like rows without a parent, even if the record
    // names one.
    row.bOrphan = facts.parent == 0 || (volumeSearch && facts.folder) ? 1 : 0;
    QString text = facts.name;
    // The quick scan uses the record number as a substitute name; here it is the id given during
    // this scan.
    if (text.isEmpty() || text.size() >= 260)
        text = QString::number(static_cast<unsigned long>(id & 0xFFFFFFFF));

    if (facts.folder && facts.parent != 0) {
        // A folder that is already in the tree, or has no usable name, leaves neither a folder nor
        // a row.
        if (engine._FindInNewDirList(facts.record, 2) != 0 || !facts.named)
            return;
        FolderDates dates{facts.createHi, facts.createLo, facts.modHi, facts.modLo};
        engine.m_tree.AddFolder(NewFolderRecord(id, facts.record, facts.parent, dates, facts.flags, text, 2));
        engine.AppendSearchedRow(row);
        return;
    }
    // Reached by files and by folders without a parent, which are listed as entries since they
    // have no place in the tree.
    if (facts.named) {
        tagNTDIR entry;
        std::memset(&entry, 0, sizeof entry);
        entry.llFileSize = facts.size;
        // The sector of the record, which together with bRecordSlot tells where it can be read
        // again.
        entry.qwStartLocation = static_cast<uint64_t>(facts.unitSector);
        entry.qwEntryId = id & 0xFFFFFFFF;
        entry.qwParentId = facts.parent;
        entry.bEntryFlags = facts.flags;
        entry.qwModifyDate = facts.modHi;
        entry.qwCreateDate = facts.createHi;
        entry.qwModifyTime = facts.modLo;
        entry.qwCreateTime = facts.createLo;
        entry.bAttributes = 0x20;
        entry.bFileSystem = 2;
        entry.bRecordSlot = static_cast<uint8_t>(facts.slot);
        // Taken before AddFilesEntry can change the entry, so that the links start from the same
        // values.
        const tagNTDIR linked = entry;
        engine.AddFilesEntry(&entry, text.data());
        // Each further hard link is listed in its own folder, read from the same record.
        for (const NtfsLink& link : facts.links) {
            tagNTDIR other = linked;
            other.qwEntryId = link.id & 0xFFFFFFFF;
            other.qwParentId = link.parent;
            QString linkName = link.name;
            engine.AddFilesEntry(&other, linkName.data());
        }
    }
    // A file gets its row even if it was not listed. A folder that comes this far has no parent
    // and gets none.
    if (!facts.folder)
        engine.AppendSearchedRow(row);
}

}  // namespace

// Parses one record and passes on what it yields. `rec` is repaired in place, so the buffer must
// be writable; a torn record is skipped.
void NTFileSys::TakeInRecord(unsigned char* rec, long long unitSector, unsigned int slot, bool volumeSearch)
{
    if (!NtfsRecord::IsFileRecord(rec) || !NtfsRecord::Fixup(rec, RecordLimit()))
        return;
    QMutexLocker locker(&m_recordLock);
    if (LoadLE32(rec + 0x20) != 0) {
        // AppendSearchedRow locks the same mutex, so it is let go first.
        locker.unlock();
        AppendSearchedRow(ExtensionRow(unitSector, static_cast<uint16_t>(slot * m_nRecordBytes), LoadLE32(rec + 0x2C)));
        return;
    }
    RecordFacts facts;
    facts.record = LoadLE32(rec + 0x2C);
    facts.unitSector = unitSector;
    facts.slot = slot;
    // Remembers the number of the first base record met while the table is still empty. In a
    // volume search this is done only when the MFT's run table is missing.
    if (m_nSearchedFirstRecord == 0 && m_nSearchedMftCount == 0 && (!volumeSearch || !m_pMftRunTable))
        m_nSearchedFirstRecord = facts.record;
    // m_bTakingDeferred keeps a record from being put off a second time. The record gets no id
    // now; it takes one when it comes back.
    if (!m_pMftRunTable && !m_bTakingDeferred && HasAttributeList(rec, RecordLimit())) {
        // Without the MFT its extension records are found only among the
        // rows, and those after this record are not met yet.
        m_deferredRecords.push_back({unitSector, slot, volumeSearch});
        return;
    }
    const uint8_t f = rec[0x16];
    // Ignores the in-use bit: 2 and 3 are folders.
    facts.folder = (f & 0xFE) == 2;
    const bool named = RecordNameAndParent(rec, &facts.name, &facts.parent, facts.folder ? nullptr : &facts.links);
    // Taken before the checks below, so skipped records use up ids too and the ids of listed
    // entries can have gaps.
    const unsigned long long id = NextFreeId();
    // True for 0 and 2, a file or folder whose in-use bit is clear. A value of 1 or 3 gives 3 and
    // is not deleted.
    const bool deleted = (f | 2) == 2;
    if (IsVolumeOwn(facts.record, facts.parent, facts.folder))
        return;
    FindDateTimeBytes(rec, &facts.createHi, &facts.createLo, &facts.modHi, &facts.modLo);
    tagRoffset r{};
    // Only a folder with a parent is read as a folder. One without a parent goes the way of a
    // file, size included.
    const bool folderSteps = facts.folder && facts.parent != 0;
    bool usable = folderSteps ? CalculateRoffsetOfDir(rec, &r) : CalculateRoffset(rec, &r);
    if (!folderSteps && usable && !RecordFileSize(rec, r, &facts.size)) {
        // A size beyond the volume drops the record altogether.
        return;
    }
    FlagsFromCompression(r.bCompression, facts.flags);
    if (deleted)
        facts.flags |= EntryFlag::Deleted;
    // When neither holds, facts.named stays false: nothing is listed, but a file still leaves its
    // row in TakeFacts.
    if (usable || folderSteps) {
        facts.named = named;
        if (folderSteps && !usable) {
            // An unreadable folder record is listed under its id.
            facts.name.clear();
            facts.named = true;
        }
        if (!facts.named && !folderSteps)
            return;   // a file without a name leaves no trace
    }
    // Links are dropped when they will not be listed, so that ListedLinks hands out no ids for
    // them.
    if (facts.folder || !facts.named)
        facts.links.clear();
    ListedLinks(facts.record, facts.links);
    // TakeFacts appends rows, which needs the lock, so it must be free by then.
    locker.unlock();
    TakeFacts(*this, facts, id, volumeSearch);
}

// Second pass over the records put off by TakeInRecord, to be run once the extension rows have
// been collected. Their bytes were not kept, so each is read from the volume again.
void NTFileSys::TakeDeferredRecords()
{
    std::vector<unsigned char> unit(UnitBytes());
    // While this is set TakeInRecord adds nothing to m_deferredRecords, so the list does not
    // change under the loop.
    m_bTakingDeferred = true;
    // Also after a stop: a stopped search still shows what it met.
    for (const DeferredRecord& d : m_deferredRecords) {
        const size_t at = static_cast<size_t>(d.slot) * m_nRecordBytes;
        // The slot must lie wholly within the unit that was read; otherwise, or if the read fails,
        // the record is skipped.
        if (at + m_nRecordBytes <= unit.size() && ReadVolume(d.unitSector, UnitSectors(), unit.data()))
            TakeInRecord(unit.data() + at, d.unitSector, d.slot, d.volumeSearch);
    }
    m_bTakingDeferred = false;
    m_deferredRecords.clear();
}

// Takes in consecutive records from a buffer already read; `sector` is the volume sector of its
// first byte. Units cut off by the buffer's end are not examined.
void NTFileSys::WalkRecordUnits(unsigned char* buffer, unsigned long sectors, long long sector, bool volumeSearch)
{
    const unsigned int unitSectors = UnitSectors();
    const unsigned int slotCount = m_nRecordsPerSector ? m_nRecordsPerSector : 1;
    for (unsigned long s = 0; s + unitSectors <= sectors && !pApp.m_bStopProcess; s += unitSectors) {
        unsigned char* unit = buffer + static_cast<size_t>(s) * SectorBytes();
        for (unsigned int slot = 0; slot < slotCount; ++slot) {
            unsigned char* rec = unit + static_cast<size_t>(slot) * m_nRecordBytes;
            // The first slot without a FILE signature ends the whole walk, not just this unit: the
            // records are expected to lie without gaps.
            if (!NtfsRecord::IsFileRecord(rec))
                return;
            TakeInRecord(rec, sector + static_cast<long long>(s), slot, volumeSearch);
        }
    }
}

// Takes in the existing files by reading the MFT itself. The steps match the quick scan's walk,
// but the records go to TakeInRecord, which finds out their numbers from their own bytes.
void NTFileSys::_ConvertMftTableToSearchedMftHandle(unsigned long* capacity)
{
    m_nNextFreeId = Ntfs::kFirstMadeUpId;
    const unsigned int h = UnitSectors();
    const unsigned long long units = m_nMftSectors / h;
    emit ProcessInfo(tr("Searching MetaData"));
    emit SetMaxProgressValue(static_cast<unsigned long>(units));
    emit StopProcess(1);
    const QString total = QString::number(units);
    const unsigned long chunk = WindowSectors();
    // Every read fills the window whole (zeros where it fails): no need to clear it first.
    const std::unique_ptr<unsigned char[]> window(new unsigned char[static_cast<size_t>(chunk) * SectorBytes()]);
    unsigned char* const buffer = window.get();
    // The records are met where they lie in the MFT as one stream: a run
    // of an odd number of sectors leaves the next run's records off the
    // boundary of its own first sector, and a record split between two
    // runs is read on its own.
    const unsigned long long sectorBytes = SectorBytes();
    std::vector<unsigned char> spill(UnitBytes());
    unsigned long long streamPos = 0;
    ForEachMftRun(false, [&](long long runSector, unsigned long long runSectors) {
        if (pApp.m_bStopProcess)
            return false;
        // A run with nothing to read still moves the stream position, which the numbers for
        // ReadMftRecord depend on.
        if (runSector < 0) {
            streamPos += runSectors * sectorBytes;
            return true;
        }
        for (unsigned long long off = 0; off < runSectors && !pApp.m_bStopProcess; off += chunk) {
            const auto n = static_cast<unsigned long>(std::min<unsigned long long>(chunk, runSectors - off));
            ReadVolume(runSector + static_cast<long long>(off), n, buffer);
            const unsigned long long chunkPos = streamPos + off * sectorBytes;
            const unsigned long long chunkEnd = chunkPos + static_cast<unsigned long long>(n) * sectorBytes;
            // Starts at the first record that begins in this window. With 1024-byte records and a
            // window at byte 2560 that is record 3, at 3072; the rest of record 2 was dealt with
            // by the window before.
            for (unsigned long long R = (chunkPos + m_nRecordBytes - 1) / m_nRecordBytes;
                 R * m_nRecordBytes < chunkEnd && !pApp.m_bStopProcess; ++R) {
                const unsigned long long recPos = R * m_nRecordBytes - chunkPos;
                const long long unitSector = runSector + static_cast<long long>(off + recPos / sectorBytes);
                const auto slot = static_cast<unsigned int>((recPos % sectorBytes) / m_nRecordBytes);
                // Counts read units, not records: with four records in a sector, just the one in
                // slot 0 advances the count.
                if (slot == 0 && ++pApp.m_nProgressCount % 512 == 0)
                    ReportExistingFiles(*this, total);
                if (recPos + m_nRecordBytes <= static_cast<unsigned long long>(n) * sectorBytes) {
                    unsigned char* rec = buffer + recPos;
                    if (NtfsRecord::IsFileRecord(rec))
                        TakeInRecord(rec, unitSector, slot, false);
                    continue;
                }
                // Split between two windows or two runs: read on its own.
                unsigned int offset = 0;
                if (ReadMftRecord(static_cast<unsigned long>(R), spill.data(), &offset, false)
                    && NtfsRecord::IsFileRecord(spill.data() + offset))
                    TakeInRecord(spill.data() + offset, unitSector, slot, false);
            }
        }
        streamPos += runSectors * sectorBytes;
        return true;
    });
    // Reports the size of the row table in MiB.
    if (capacity)
        *capacity = static_cast<unsigned long>(m_nSearchedCapacityBytes >> 20);
}

// Does the same from the quick scan's pool instead of the disk: names, dates and sizes are taken
// from the rows, with no parsing and no deferring.
void NTFileSys::ConvertMftTableToSearchedMftHandle()
{
    m_nNextFreeId = Ntfs::kFirstMadeUpId;
    const unsigned long long units = m_nMftSectors / UnitSectors();
    emit ProcessInfo(tr("Searching MetaData"));
    emit SetMaxProgressValue(static_cast<unsigned long>(units));
    emit StopProcess(1);
    const QString total = QString::number(units);
    for (unsigned long long w = 0; w < m_nMftHandleCount && !pApp.m_bStopProcess; ++w) {
        const tagMftHandle& h = m_pMftHandleTable[w];
        ++pApp.m_nProgressCount;
        if (w % SectorBytes() == 0)
            ReportExistingFiles(*this, total);
        if (h.bExtension) {
            AppendSearchedRow(
                ExtensionRow(static_cast<long long>(h.qwSector), h.wOffset, static_cast<uint32_t>(h.qwRecord)));
            continue;
        }
        RecordFacts facts;
        facts.record = static_cast<unsigned long>(h.qwRecord & 0xFFFFFFFF);
        facts.parent = static_cast<unsigned long>(h.qwParent & 0xFFFFFFFF);
        facts.folder = !(h.bIsFile & 1);
        facts.flags = h.bFlags;
        facts.createHi = h.qwCreateHi;
        facts.createLo = h.qwCreateLo;
        facts.modHi = h.qwModHi;
        facts.modLo = h.qwModLo;
        facts.size = h.llSize;
        facts.unitSector = static_cast<long long>(h.qwSector);
        // Reverses the pool's offset: 3072 with 1024-byte records is slot 3.
        facts.slot = h.wOffset / m_nRecordBytes;
        if (h.pName)
            facts.name = UnitText(h.pName);
        // A row without a name block has an empty name and still counts as named; TakeFacts then
        // lists it under its id.
        facts.named = facts.name != QLatin1String(".");
        if (m_nSearchedFirstRecord == 0 && m_nSearchedMftCount == 0)
            m_nSearchedFirstRecord = facts.record;
        const unsigned long long id = NextFreeId();
        // IsVolumeOwn comes first so that its folders are remembered for the rows that follow.
        // Files without a parent are skipped, while folders without one go on.
        if (IsVolumeOwn(facts.record, facts.parent, facts.folder) || (!facts.folder && facts.parent == 0))
            continue;
        if (!facts.folder && facts.named) {
            // The stored links carry ids from the quick scan. Numbering began anew above, so
            // ListedLinks gives them fresh ones.
            facts.links = m_poolLinks.value(facts.record);
            ListedLinks(facts.record, facts.links);
        }
        TakeFacts(*this, facts, id, false);
    }
    // Called last because the loop reads the pool's rows by reference.
    CleanHandle();
}
