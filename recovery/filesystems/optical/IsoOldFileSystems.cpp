/*
 * Reads tables of older file systems and lists the volumes they describe as further views of the
 * disc. A walk keeps copies of the records it meets in the list from m_pOldHead to m_pOldTail,
 * hands volume descriptors to FillOldPVDSVD and recurses into the tables other records lead to.
 * The recursion shares m_oldTables, so tables that lead to each other cannot loop. The views are
 * built in the last session's records, so without m_pSessionTail none appear.
 */
#include "recovery/filesystems/optical/CDFilesys.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/optical/IsoBytes.h"
#include "recovery/filesystems/optical/OpticalViewTitle.h"
#include "recovery/results/ScanResults.h"
#include "recovery/results/tagNTDIR.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kSector = 2048;
constexpr int kDeepestTable = 64;
constexpr uint32_t kLongestTable = 4096;   // sectors of one table stream

} // namespace

void CDFilesys::ReadOldFileSystem(uint32_t sector)
{
    WalkOldTable(sector, 0);
}

// Walks one table as a stream of records over consecutive sectors. It ends at
// a zero record length, at a sector that cannot be read, at a descriptor of
// another kind, at its own length limit or on a stop request; a further
// table is followed only once.
bool CDFilesys::WalkOldTable(uint32_t sector, int depth)
{
    // The first table has depth 0, so tables up to 64 links below it are still walked.
    if (depth > kDeepestTable || m_oldTables.contains(sector))
        return true;
    m_oldTables.insert(sector);
    std::vector<unsigned char> stream(2 * 2352);
    uint32_t loaded = 0;   // sectors of the table in `stream`
    auto ensure = [&](uint64_t end) {
        while (uint64_t(loaded) * kSector < end) {
            if (loaded >= kLongestTable)
                return false;
            // Sectors are packed 2048 bytes apart, with room for 2352 behind the last. Resizing
            // may move the buffer, so `r` has to be taken again after ensure.
            stream.resize(size_t(loaded + 2) * 2352);
            if (!ReadIso(uint64_t(sector) + loaded, 1, stream.data() + size_t(loaded) * kSector))
                return false;
            ++loaded;
        }
        return true;
    };
    uint64_t at = 0;
    while (!Stopped()) {
        if (!ensure(at + 16))
            return false;
        const unsigned char* r = stream.data() + at;
        const uint16_t length = IsoLe16(r + 8);
        if (length == 0)
            return true;
        const bool descriptor = r[5] == 'C' && r[6] == 'E' && r[7] == 'S';
        // A descriptor needs its 16-byte header and a whole sector behind it, whatever length it
        // states. Another record of length 10 still needs 16 bytes, one of length 40 needs 40.
        const uint64_t need = descriptor ? at + 16 + kSector : at + std::max<uint64_t>(length, 16);
        if (!ensure(need))
            return false;
        r = stream.data() + at;
        auto* node = static_cast<_OLD_FS_RECORD*>(std::calloc(1, sizeof(_OLD_FS_RECORD)));
        if (!node)
            return false;
        std::memcpy(node->abyRecord, r, std::min<size_t>(88, size_t(need - at)));
        (m_pOldTail ? m_pOldTail->pNext : m_pOldHead) = node;
        m_pOldTail = node;
        const uint32_t value = IsoLe32(r + 12);
        if (descriptor) {
            if (value != 15) {
                const unsigned char* d = r + 16;
                // The sector where the record starts: offset 5000 in a table at sector 300 gives
                // 302.
                const uint32_t where = sector + uint32_t(at / kSector);
                if (std::memcmp(d + 1, "CD0", 3) == 0 && (d[0] == 1 || d[0] == 2))
                    FillOldPVDSVD(where, d, d[0]);
                else
                    return true;
            }
        } else if (value >= 16 && !m_oldTables.contains(value)) {
            node->dwLeadsTo = value;
            // The result is ignored, so a further table that cannot be read does not end this one.
            WalkOldTable(value, depth + 1);
        }
        at += length;
    }
    return true;
}

void CDFilesys::FillOldPVDSVD(uint32_t sector, const unsigned char* descriptor, unsigned char type)
{
    _CD_SESSION_SCAN_RECORD* scan = m_pSessionTail;
    if (Stopped() || !scan)
        return;
    _VOL_DESCRIPTOR_RECORDS* record = type == 2 ? &scan->svd : &scan->pvd;
    CopyDescriptor(descriptor, record);
    // Set after CopyDescriptor, which zeroes the whole record.
    record->dwOld = 1;
    QString name;
    if (type == 2) {
        if (scan->session.dwPrimaryRoot == scan->session.dwSupplementaryRoot)
            return;
        name = IsoUcs2Name(descriptor + 40, 32).trimmed();
    } else {
        name = QString::fromLatin1(record->szVolume).trimmed();
    }
    AddRoot(OpticalViewTitle(name, type == 2 ? QStringLiteral("Joliet") : QStringLiteral("ISO 9660"), QString())
                + QStringLiteral(" [Old]"),
            type, sector);
    FillRootDirAndPathTables(record, 0);
}
