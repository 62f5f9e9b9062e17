/*
 * Decodes NTFS run lists into tables or a linked list and returns or adds up the sectors they
 * cover. The reading loop is WalkRuns; the methods around it differ in where the runs go: the
 * application-wide buffer in pApp, a buffer of the caller, a heap chain, or the table for
 * compressed files. The tagRoffset is both input and output, since its position moves along the
 * list. A file whose runs are spread over several records is read by repeated calls with `append`
 * or `keep` set and the same counter, which is also the index of the next free entry.
 */
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/ntfs/NTFileSys.h"
#include "recovery/filesystems/ntfs/NtfsCompressedRuns.h"
#include "recovery/filesystems/ntfs/NtfsRecord.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The shared buffer grows by this many bytes at a time.
constexpr uint64_t kGrowStep = 0x100000;
// Bytes left unused behind the last entry of a table.
constexpr uint64_t kHeadroom = 36;

// Stopped means that the receiver refused a run, for lack of room or memory, while the list itself
// was still readable.
enum class ListEnd { Terminated, Malformed, Stopped };

// Walks the run list at the roffset's position, handing each run with its
// marker ('S' first, then 'M') to `store`, which may stop the walk. The
// position ends on the list's terminator.
template <typename Store>
ListEnd WalkRuns(const uint8_t* record, uint32_t limit, tagRoffset& r, Store&& store)
{
    uint32_t pos = r.wPosition;
    uint8_t marker = 'S';
    while (true) {
        // Tested before the byte is read; a list that reaches the limit without a terminator is
        // malformed.
        if (pos >= limit)
            return ListEnd::Malformed;
        if (record[pos] == 0) {
            r.wPosition = static_cast<uint16_t>(pos);
            return ListEnd::Terminated;
        }
        NtfsRecord::Run run;
        uint32_t next = 0;
        if (!NtfsRecord::RunAt(record, limit, pos, run, next))
            return ListEnd::Malformed;
        if (!store(run, marker))
            return ListEnd::Stopped;
        // Moved only once the run has been accepted, so after a stop the position is that of the
        // refused run.
        r.wPosition = static_cast<uint16_t>(next);
        pos = next;
        // Each call begins again with 'S', because the first offset of every record's list counts
        // from 0 and not from the run before.
        marker = 'M';
    }
}

tagNTRun MakeRun(const NtfsRecord::Run& run, uint8_t marker)
{
    // Cleared first, so pNext is null. The offset is stored as read from the list, not as an
    // absolute cluster; whoever reads the entry needs the width and marker to work out the start.
    tagNTRun entry{};
    entry.dwLength = run.length;
    entry.dwOffset = run.field;
    entry.bOffsetWidth = run.width;
    entry.bMarker = marker;
    return entry;
}

// `out` may be null; otherwise it must point to a tagRunTotals.
void FillTotals(void* out, uint64_t bufferSize, uint64_t total)
{
    if (!out)
        return;
    auto* totals = static_cast<tagRunTotals*>(out);
    totals->qwBufferSize = bufferSize;
    totals->qwTotal = total;
}

}  // namespace

unsigned long long NTFileSys::InterpretFat(unsigned char* record, void* roffset, unsigned long* runCount, bool append,
                                           void* out)
{
    // `out` has a second role: when it is given, Fixup is skipped, so the caller must already have
    // run it on this record.
    if (!record || !roffset || !runCount || (!out && !NtfsRecord::Fixup(record, RecordLimit())))
        return 0;
    auto& r = *static_cast<tagRoffset*>(roffset);
    const uint32_t limit = NtfsRecord::Limit(record, RecordLimit());
    // Position 0 is how a roffset says that there is no run list. These early returns leave
    // *runCount untouched, even without `append`.
    if (r.wPosition == 0 || r.wPosition >= limit || record[r.wPosition] == 0)
        return 0;
    if (!append)
        *runCount = 0;
    // A volume holds at most one run per cluster; the buffer never grows past that.
    const uint64_t clusters = static_cast<uint64_t>(m_nVolumeSectors) / (m_nSectorsPerCluster ? m_nSectorsPerCluster : 1);
    // With 8000 sectors at 8 per cluster there are 1000 clusters, so the ceiling is 1002 entries
    // plus one growth step.
    const uint64_t ceiling = (clusters + 2) * sizeof(tagNTRun) + kGrowStep;
    if (pApp.m_nMftRunBufferSize == 0)
        pApp.m_nMftRunBufferSize = ceiling < Ntfs::kRunBufferBytes ? ceiling : Ntfs::kRunBufferBytes;
    // The buffer outlives the call and is used again by the next one, so its contents hold only
    // until then.
    if (!pApp.m_pMftRunBuffer) {
        pApp.m_pMftRunBuffer = static_cast<unsigned char*>(std::calloc(1, pApp.m_nMftRunBufferSize));
        if (!pApp.m_pMftRunBuffer)
            return 0;
    }
    unsigned long long total = 0;
    const ListEnd end = WalkRuns(record, limit, r, [&](const NtfsRecord::Run& run, uint8_t marker) {
        // Counts the entry about to be written, so the test passes only if that entry and the
        // headroom both fit.
        if ((*runCount + 1) * sizeof(tagNTRun) + kHeadroom > pApp.m_nMftRunBufferSize) {
            const uint64_t grown = pApp.m_nMftRunBufferSize + kGrowStep;
            if (grown > ceiling)
                return false;
            // Kept in a second pointer, as realloc leaves the old block in place when it fails;
            // the runs stored so far are not lost.
            auto* bigger = static_cast<unsigned char*>(std::realloc(pApp.m_pMftRunBuffer, grown));
            if (!bigger)
                return false;
            // realloc does not clear what it adds, while the first block came zeroed from calloc.
            std::memset(bigger + pApp.m_nMftRunBufferSize, 0, kGrowStep);
            pApp.m_pMftRunBuffer = bigger;
            pApp.m_nMftRunBufferSize = grown;
        }
        const tagNTRun entry = MakeRun(run, marker);
        std::memcpy(pApp.m_pMftRunBuffer + *runCount * sizeof(tagNTRun), &entry, sizeof entry);
        ++*runCount;
        // Widened before the multiplication: 600000000 clusters of 8 sectors are 4800000000, too
        // many for 32 bits.
        total += static_cast<unsigned long long>(run.length) * m_nSectorsPerCluster;
        return true;
    });
    // A broken list voids a fresh table. When appending, the count and the runs read before the
    // break are kept, as the earlier records' entries share the table. A stopped walk also keeps
    // what it stored.
    if (end == ListEnd::Malformed && !append) {
        *runCount = 0;
        total = 0;
    }
    FillTotals(out, pApp.m_nMftRunBufferSize, total);
    return total;
}

// Does the same as InterpretFat without touching the buffer in pApp. A buffer passed in must hold
// Ntfs::kRunBufferBytes, because the bound is fixed and the table does not grow.
unsigned long long NTFileSys::InterpretFatPreview(unsigned char* buffer, unsigned char* record, void* roffset,
                                                  unsigned long* runCount, bool append, void* out)
{
    if (!record || !roffset || !runCount || (!out && !NtfsRecord::Fixup(record, RecordLimit())))
        return 0;
    auto& r = *static_cast<tagRoffset*>(roffset);
    const uint32_t limit = NtfsRecord::Limit(record, RecordLimit());
    if (r.wPosition == 0 || r.wPosition >= limit || record[r.wPosition] == 0)
        return 0;
    // Declared outside the branch so that a table made here lives until the walk is over.
    RunScratch own;
    if (!buffer) {
        own = NewRunScratch();
        buffer = own.get();
    }
    if (!append)
        *runCount = 0;
    unsigned long long total = 0;
    const ListEnd end = WalkRuns(record, limit, r, [&](const NtfsRecord::Run& run, uint8_t marker) {
        if ((*runCount + 1) * sizeof(tagNTRun) + kHeadroom > Ntfs::kRunBufferBytes - 1)
            return false;
        const tagNTRun entry = MakeRun(run, marker);
        std::memcpy(buffer + *runCount * sizeof(tagNTRun), &entry, sizeof entry);
        ++*runCount;
        total += static_cast<unsigned long long>(run.length) * m_nSectorsPerCluster;
        return true;
    });
    if (end == ListEnd::Malformed && !append) {
        *runCount = 0;
        total = 0;
    }
    FillTotals(out, Ntfs::kRunBufferBytes, total);
    return total;
}

// Returns one calloc node per run, in list order, and the caller owns the chain. Null covers an
// empty list as well as a failure.
tagNTRun* NTFileSys::InterpretFatReturnList(unsigned char* record, void* roffset, unsigned long* sectors)
{
    if (!record || !roffset || !NtfsRecord::Fixup(record, RecordLimit()))
        return nullptr;
    auto& r = *static_cast<tagRoffset*>(roffset);
    const uint32_t limit = NtfsRecord::Limit(record, RecordLimit());
    if (r.wPosition == 0 || r.wPosition >= limit || record[r.wPosition] == 0)
        return nullptr;
    tagNTRun* head = nullptr;
    tagNTRun* tail = nullptr;
    unsigned long long total = 0;
    const ListEnd end = WalkRuns(record, limit, r, [&](const NtfsRecord::Run& run, uint8_t marker) {
        auto* node = static_cast<tagNTRun*>(std::calloc(1, sizeof(tagNTRun)));
        if (!node)
            return false;
        *node = MakeRun(run, marker);
        node->pNext = nullptr;
        (tail ? tail->pNext : head) = node;
        tail = node;
        total += static_cast<unsigned long long>(run.length) * m_nSectorsPerCluster;
        return true;
    });
    // A partial chain is of no use here, so a malformed list and a failed allocation both drop the
    // nodes made so far.
    if (end != ListEnd::Terminated) {
        FreeChain(head);
        return nullptr;
    }
    // Added to the caller's value, not stored over it, so the variable needs a starting value and
    // can sum several records.
    if (sectors)
        *sectors += static_cast<unsigned long>(total);
    return head;
}

namespace {

// The runs of one record for the compressed-table builder, with absolute starts.
bool CompressedPlainRuns(const uint8_t* record, uint32_t limit, tagRoffset& r,
                         std::vector<NtfsCompressedRuns::PlainRun>& runs)
{
    // Carried across the whole list, since each NTFS offset is the difference from an earlier
    // start: 1000 and then +50 mean clusters 1000 and 1050.
    int64_t start = 0;
    const ListEnd end = WalkRuns(record, limit, r, [&](const NtfsRecord::Run& run, uint8_t marker) {
        NtfsCompressedRuns::PlainRun plain;
        plain.length = run.length;
        // A run stored without offset bytes has no place on disk; it is passed on with start 0,
        // while its length still counts.
        plain.sparse = run.width == 0;
        start = Ntfs::RunStart(start, run.field, run.width, marker);
        plain.start = plain.sparse ? 0 : start;
        runs.push_back(plain);
        return true;
    });
    return end == ListEnd::Terminated;
}

}  // namespace

unsigned long long NTFileSys::InterpretFatForCompressed(unsigned char* record, void* roffset, unsigned long* runCount,
                                                        bool append, void* out)
{
    if (!record || !roffset || !runCount || (!out && !NtfsRecord::Fixup(record, RecordLimit())))
        return 0;
    // The compressed table is bounded as the preview's own table is.
    if (pApp.m_pMftRunBuffer && pApp.m_nMftRunBufferSize < Ntfs::kRunBufferBytes) {
        // The builder assumes a full-size table, so a smaller buffer, as InterpretFat may make for
        // a small volume, is replaced and not used.
        std::free(pApp.m_pMftRunBuffer);
        pApp.m_pMftRunBuffer = nullptr;
    }
    if (!pApp.m_pMftRunBuffer) {
        pApp.m_nMftRunBufferSize = Ntfs::kRunBufferBytes;
        pApp.m_pMftRunBuffer = static_cast<unsigned char*>(std::calloc(1, pApp.m_nMftRunBufferSize));
        if (!pApp.m_pMftRunBuffer)
            return 0;
    }
    const unsigned long long total =
        InterpretFatForCompressedPreview(pApp.m_pMftRunBuffer, record, roffset, runCount, append, out);
    return total;
}

unsigned long long NTFileSys::InterpretFatForCompressedPreview(unsigned char* table, unsigned char* record,
                                                               void* roffset, unsigned long* count, bool keep,
                                                               void* out)
{
    // `table` is required here, unlike the buffer of InterpretFatPreview, and must hold
    // Ntfs::kRunBufferBytes.
    if (!record || !roffset || !count || !table || (!out && !NtfsRecord::Fixup(record, RecordLimit())))
        return 0;
    auto& r = *static_cast<tagRoffset*>(roffset);
    const uint32_t limit = NtfsRecord::Limit(record, RecordLimit());
    if (r.wPosition == 0 || r.wPosition >= limit || record[r.wPosition] == 0)
        return 0;
    if (!keep)
        *count = 0;
    std::vector<NtfsCompressedRuns::PlainRun> runs;
    const bool whole = CompressedPlainRuns(record, limit, r, runs);
    // When going on from earlier records, the runs read before the break are still added below.
    if (!whole && !keep) {
        *count = 0;
        FillTotals(out, Ntfs::kRunBufferBytes, 0);
        return 0;
    }
    // The headroom is taken off before dividing, so a table filled to the last entry still leaves
    // those bytes free.
    const size_t maxEntries = (Ntfs::kRunBufferBytes - kHeadroom) / sizeof(tagNTCompRun);
    if (*count > maxEntries)
        return 0;
    // The units go on from the records before: a record may start inside one.
    size_t entries = *count;
    // `entries` goes in as the number already in the table and comes back as the new number; the
    // result counts clusters, which are turned into sectors below.
    const long long clusters =
        NtfsCompressedRuns::Append(runs, reinterpret_cast<tagNTCompRun*>(table), &entries, maxEntries);
    *count = static_cast<unsigned long>(entries);
    const unsigned long long total = static_cast<unsigned long long>(clusters) * m_nSectorsPerCluster;
    FillTotals(out, Ntfs::kRunBufferBytes, total);
    return total;
}
