/*
 * Walks the RCRD pages of the NTFS log and keeps the transactions that changed the run list or the
 * sizes of a file in m_pDelFiles. InitRCRD() has to run first: it finds the page to begin with.
 * ProcessLogFileContents() goes from there to the end of the log and on from its start, calling
 * InitRCRD() again where the records stop making sense. Each whole record goes to TakeRecord(),
 * which puts copies into the undo, redo and size lists. Pages are read through the global NTFS
 * engine; without it they read as zeros.
 */
#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/ntfs/NTFSLog.h"
#include "recovery/filesystems/ntfs/NTFileSys.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint16_t kUpdateMappingPairs = 9;
constexpr uint16_t kSetNewAttributeSizes = 11;
// Client data up to the target LCN: what a record must hold to be compared.
constexpr uint32_t kClientFields = 88;

bool AllFF(const unsigned char* bytes)
{
    return bytes[0] == 0xFF && bytes[1] == 0xFF && bytes[2] == 0xFF && bytes[3] == 0xFF;
}

}  // namespace

NTFSLog::NTFSLog() : m_page(kPageBytes, 0)
{
    m_pPage = m_page.data();
}

NTFSLog::~NTFSLog()
{
    // CleanAll() leaves the results standing, so they need their own call.
    CleanAll();
    FreeDelFileData();
}

int NTFSLog::ReadCurrentSector(long long sector, unsigned char* buffer, unsigned long bytes)
{
    // The buffer is cleared before any early return, so callers that ignore the result, such as
    // ReadPage(), see zeros and not old data.
    std::memset(buffer, 0, bytes);
    NTFileSys* engine = pApp.m_pNTFileSys;
    if (!engine || sector < 0)
        return 0;
    if (!engine->ReadSector(sector, buffer, bytes)) {
        // Never look at what a failed read left behind.
        std::memset(buffer, 0, bytes);
        return 0;
    }
    return 1;
}

// Puts back the last two bytes of each 512-byte sector, which the log page keeps in an array from
// byte 42 on. For k = 1, bytes 44 and 45 go to 1022 and 1023. Records that cross a sector end are
// wrong until this has run.
void NTFSLog::SetRCRDSign(unsigned char* page)
{
    for (unsigned int k = 0; k < 8; ++k) {
        page[512 * k + 510] = page[42 + 2 * k];
        page[512 * k + 511] = page[43 + 2 * k];
    }
}

bool NTFSLog::ReadPage(long long sector, unsigned char* page)
{
    // The result can be ignored: a failed read leaves zeros, which fail the signature test.
    ReadCurrentSector(sector, page, kPageBytes);
    if (std::memcmp(page, "RCRD", 4) != 0)
        return false;
    SetRCRDSign(page);
    return true;
}

// Gives the first sector of the page after `page`, or -1 when the log has no more. Without a run
// list the log is taken as one piece. With 8 sectors per cluster and per page, a run of 2 clusters
// from cluster 100 covers sectors 800 to 815: page 800 leads to 808, and 808 to the start of the
// next run.
long long NTFSLog::NextPage(long long page) const
{
    if (!m_pLogRuns)
        return page + m_nSectorsPerPage;
    const long long spc = m_nSectorsPerCluster;
    for (const tagLogRun* run = m_pLogRuns; run; run = run->pNext) {
        const long long first = static_cast<long long>(run->dwFirst) * spc;
        const long long end = (static_cast<long long>(run->dwFirst) + run->dwCount) * spc;
        if (page < first || page >= end)
            continue;
        if (page + m_nSectorsPerPage < end)
            return page + m_nSectorsPerPage;
        return run->pNext ? static_cast<long long>(run->pNext->dwFirst) * spc : -1;
    }
    return -1;
}

bool NTFSLog::RecordEndsInPage(const unsigned char* page, uint32_t offset) const
{
    if (offset + kRecordHeader > kPageBytes)
        return false;
    // Held in 64 bits so that a huge length from a damaged page cannot wrap round and seem to fit.
    const uint64_t length = LoadLE32(page + offset + 24);
    return offset + kRecordHeader + length <= kPageBytes - 1;
}

// Sets m_nCurPage to the page where the walk starts or resumes. The second argument changes
// meaning: on the first call it is the length of the log in sectors, on later calls the sector
// where the walk ends. Only the first call looks for the oldest page and sets m_nWrapPage and
// m_nLogStart.
bool NTFSLog::InitRCRD(long long start, long long length)
{
    if (!m_bInitialised) {
        // The two restart pages and the two buffer pages come first.
        m_nFirstPage = start + 32;
        m_nEndPage = start + length;
    } else {
        m_nFirstPage = start;
        m_nEndPage = length;
    }
    // Pages a search may visit: every page of the log once.
    const long long budget = std::max<long long>(0, (m_nEndPage - m_nFirstPage) / m_nSectorsPerPage) + 1;
    std::vector<unsigned char> page(kPageBytes, 0);
    long long position = m_nFirstPage;
    if (!m_bInitialised) {
        // The oldest page: the first whose last LSN is below its predecessor's.
        uint64_t previous = 0;
        long long n = 0;
        // The budget ends the loop even if the run list leads back to pages already seen.
        for (long long p = m_nFirstPage; p >= 0 && p < m_nEndPage && n < budget; p = NextPage(p), ++n) {
            if (!ReadPage(p, page.data()))
                break;
            const uint64_t lsn = LoadLE64(page.data() + 8);
            if (n > 0 && lsn < previous) {
                position = p;
                break;
            }
            previous = lsn;
        }
    }

    ReadPage(position, page.data());
    const uint32_t last = LoadLE16(page.data() + 28);
    if (last > kPageBytes)
        return false;
    if (!(last >= 1 && last <= kPageBytes - kRecordHeader && RecordEndsInPage(page.data(), last))) {
        // Find a page whose records end inside it: the next page starts with a record.
        long long n = 0;
        for (long long p = position; p >= 0 && p < m_nEndPage && n < budget; p = NextPage(p), ++n) {
            if (!ReadPage(p, page.data()))
                break;
            if (!m_bInitialised)
                ++m_nPagesScanned;
            const uint32_t off = LoadLE16(page.data() + 28);
            if (off == kPageBytes) {
                // This can be -1 after the last page; ProcessLogFileContents() then stops at once.
                position = NextPage(p);
                break;
            }
            if (off + kRecordHeader > kPageBytes)
                continue;
            const uint64_t lsn = LoadLE64(page.data() + off);
            if (lsn == 0 || (lsn == LoadLE64(page.data() + 8) && RecordEndsInPage(page.data(), off))) {
                position = NextPage(p);
                break;
            }
        }
    }
    m_nCurPage = position;
    if (!m_bInitialised) {
        m_nWrapPage = position;
        m_nLogStart = m_nFirstPage;
        m_bInitialised = 1;
    }
    return true;
}

// LSNs advance in units of 8 bytes. A record of 160 bytes at LSN 1000 that runs past the page end
// gives 1000 + 20 + 8 = 1028. Where the space left cannot hold a record header, that space is
// skipped as well.
long long NTFSLog::FindNextTranLSN(long long lsn, int size, int end)
{
    if (end > static_cast<int>(kPageBytes))
        return lsn + size / 8 + 8;
    long long next = lsn + size / 8;
    const int left = static_cast<int>(kPageBytes) - end;
    if (left < static_cast<int>(kRecordHeader))
        next += left / 8 + 8;
    return next;
}

// Tells whether the walk may go on behind `page`: not at the end, and not when the next page
// begins with four FF bytes. A page that cannot be read comes back as zeros and counts as going
// on.
bool NTFSLog::GetContinue(long long page, long long end)
{
    if (page == end)
        return false;
    std::vector<unsigned char> next(kPageBytes, 0);
    ReadCurrentSector(page + m_nSectorsPerPage, next.data(), kPageBytes);
    return !AllFF(next.data());
}

unsigned long NTFSLog::GetDelFileCount() const
{
    unsigned long n = 0;
    for (const tagDelFile* f = m_pDelFiles; f; f = f->pNext)
        ++n;
    return n;
}

// The data is copied because the caller's page buffer is reused for the next page. The node
// belongs to the list, and `key` ties it to the file it was matched with.
void NTFSLog::Append(_MAIN_TRANSACTION*& head, _MAIN_TRANSACTION*& tail, const unsigned char* record, uint64_t key,
                     const unsigned char* data, uint16_t length, uint16_t attrOffset)
{
    auto* node = static_cast<_MAIN_TRANSACTION*>(std::calloc(1, sizeof(_MAIN_TRANSACTION)));
    if (!node)
        return;
    node->qwLsn = LoadLE64(record);
    node->qwKey = key;
    std::memcpy(node->abyClient, record + 24, 8);
    node->wAttrOffset = attrOffset;
    node->wDataLength = length;
    node->wClusterIndex = LoadLE16(record + 68);
    // At least one byte is allocated, so an empty transaction still has a pointer.
    node->pData = static_cast<uint8_t*>(std::calloc(1, length ? length : 1));
    if (node->pData && length)
        std::memcpy(node->pData, data, length);
    (tail ? tail->pNext : head) = node;
    tail = node;
}

void NTFSLog::TakeRecord(const unsigned char* record, uint32_t bytes)
{
    if (bytes < kClientFields)
        return;
    const uint16_t redoOp = LoadLE16(record + 48);
    const uint16_t undoOp = LoadLE16(record + 50);
    const bool pairs = redoOp == kUpdateMappingPairs && undoOp == kUpdateMappingPairs;
    const uint16_t attrOffset = LoadLE16(record + 66);
    const bool sizes = redoOp == kSetNewAttributeSizes && undoOp == kSetNewAttributeSizes && attrOffset == 0;
    if (!pairs && !sizes)
        return;
    // Redo and undo data must lie inside the record.
    const uint32_t redoAt = kRecordHeader + LoadLE16(record + 52), redoLength = LoadLE16(record + 54);
    const uint32_t undoAt = kRecordHeader + LoadLE16(record + 56), undoLength = LoadLE16(record + 58);
    const bool redoFits = redoAt + redoLength <= bytes;
    const bool undoFits = undoAt + undoLength <= bytes;
    const uint16_t recordOffset = LoadLE16(record + 64);
    const uint16_t clusterIndex = LoadLE16(record + 68);
    const uint64_t vcn = LoadLE64(record + 72);
    const uint64_t lcn = LoadLE64(record + 80);
    // A record belongs to a file when record offset, VCN, LCN and cluster index all agree. It is
    // filed once, under the first file that fits.
    for (const tagDelFile* f = m_pDelFiles; f; f = f->pNext) {
        if (f->wRecordOffset != recordOffset || f->qwVcn != vcn || f->qwLcn != lcn || f->wClusterIndex != clusterIndex)
            continue;
        if (pairs) {
            // An update may also begin one byte into the run list, leaving out the first header
            // byte; GetDataRun() puts such a byte back in front.
            if (attrOffset != f->wDataAttrOffset && attrOffset != f->wDataAttrOffset + 1)
                continue;
            // The undo data is what the list held before the change, so it is preferred. If it
            // begins with 0, the terminator, there was no run there and the redo data is kept
            // instead.
            if (undoFits && undoLength && record[undoAt] != 0)
                Append(m_pUndoRunHead, m_pUndoRunTail, record, f->qwKey, record + undoAt,
                       static_cast<uint16_t>(undoLength), attrOffset);
            else if (redoFits)
                Append(m_pRedoRunHead, m_pRedoRunTail, record, f->qwKey, record + redoAt,
                       static_cast<uint16_t>(redoLength), attrOffset);
        } else if (undoFits) {
            Append(m_pSizeHead, m_pSizeTail, record, f->qwKey, record + undoAt, static_cast<uint16_t>(undoLength),
                   attrOffset);
        }
        return;
    }
}

// Relies on the positions InitRCRD() has set. Returns 0 only when a later InitRCRD() call fails;
// running out of readable pages is a normal end.
unsigned char NTFSLog::ProcessLogFileContents()
{
    m_bResult = 1;
    long long page = m_nCurPage;
    long long end = m_nEndPage;
    // Every page of the log twice at most: a hostile log cannot keep the walk going.
    const long long logPages = std::max<long long>(0, (m_nEndPage - m_nLogStart) / m_nSectorsPerPage);
    long long visits = 2 * logPages + 16;
    unsigned char* buffer = m_pPage;
    std::vector<unsigned char> next(kPageBytes, 0);
    std::vector<unsigned char> record;
    uint32_t carry = 0;
    uint64_t previousPageLsn = 0;
    bool havePrevious = false;

    while (visits-- > 0) {
        if (page < 0 || page >= end || !ReadPage(page, buffer))
            break;
        const uint64_t pageLsn = LoadLE64(buffer + 8);
        // A page older than the one before it means the walk has left the run of consecutive
        // pages.
        bool stopped = havePrevious && pageLsn < previousPageLsn;
        uint32_t index = 0;
        while (!stopped) {
            // `carry` counts the bytes at the front of the page that finish a record from the page
            // before, `index` the whole records taken since.
            const uint32_t at = kPageHeader + carry + index;
            if (at + kRecordHeader > kPageBytes)
                break;
            const int64_t length = static_cast<int32_t>(LoadLE32(buffer + at + 24));
            if (length <= 0 || length > kMaxClientData) {
                stopped = true;
                break;
            }
            const uint32_t size = kRecordHeader + static_cast<uint32_t>(length);
            if (at + size <= kPageBytes) {
                TakeRecord(buffer + at, size);
                index += size;
                if (LoadLE64(buffer + at) == pageLsn && kPageBytes - (at + size) < kRecordHeader)
                    break;
                continue;
            }
            // A record running into the following pages: gathered from their data areas.
            record.assign(size, 0);
            // On a page of 4096 bytes, a record of 300 bytes at 4000 has 96 bytes here. The other
            // 204 come from the next page, where `carry` then becomes 204.
            uint32_t have = kPageBytes - at;
            std::memcpy(record.data(), buffer + at, have);
            long long q = page;
            uint32_t rest = 0;
            while (have < size) {
                q = NextPage(q);
                // A record may run over the end of the log into its first page, but this is
                // followed only once.
                if ((q < 0 || q >= end) && !m_bWrapped) {
                    m_bWrapped = 1;
                    q = m_nLogStart;
                }
                if (q < 0 || q >= m_nEndPage || !ReadPage(q, next.data())) {
                    stopped = true;
                    break;
                }
                rest = std::min(size - have, kPageData);
                std::memcpy(record.data() + have, next.data() + kPageHeader, rest);
                have += rest;
            }
            if (stopped)
                break;
            TakeRecord(record.data(), size);
            // The walk continues in the page that held the record's tail, so the buffer has to
            // change along with the position.
            page = q;
            std::memcpy(buffer, next.data(), kPageBytes);
            index = 0;
            carry = rest;
            if (rest >= kPageData - kRecordHeader + 1) {
                // No room for another record header: the walk goes on one page later.
                carry = 0;
                break;
            }
        }
        // Read again from the buffer, which may by now hold a later page than the one the round
        // began with.
        previousPageLsn = LoadLE64(buffer + 8);
        havePrevious = true;
        if (stopped) {
            if (page == end || !GetContinue(page, end))
                break;
            // The page that failed is passed over, except for the first page of the second pass,
            // which gets another try.
            const long long resume = m_bSecondPass && page == m_nLogStart ? page : page + m_nSectorsPerPage;
            if (!InitRCRD(resume, end)) {
                m_bResult = 0;
                break;
            }
            page = m_nCurPage;
            carry = 0;
            continue;
        }
        carry = 0;
        page = NextPage(page);
        if (page < 0 || page >= end) {
            if (m_bSecondPass)
                break;
            // The log wraps: its oldest pages follow from the start.
            m_bSecondPass = 1;
            page = m_nLogStart;
            // The second pass stops short of where the first began. With a wrap page at 1000, 8
            // sectors per page and 2 pages scanned, it ends at 1000 - 8 * 3 = 976.
            end = m_nWrapPage - static_cast<long long>(m_nSectorsPerPage) * static_cast<long long>(m_nPagesScanned + 1);
            carry = 0;
        }
    }
    return m_bResult;
}
