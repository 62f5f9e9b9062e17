/*
 * Reads the exFAT allocation table and turns it into cluster lists. LoadFat keeps the entries of
 * the chosen FAT copy in memory, SetLinkingMode switches copies and reloads, and the
 * GetClusterList overloads follow those entries or count up a contiguous run. FindErrorsInFat
 * reads the first copy from disk by itself, and VerifyClusterForDirEntry judges from raw bytes
 * whether a cluster is a directory. Chains depend on a loaded FAT; without one they shrink to the
 * first cluster.
 */
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/exfat/CexFAT.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

namespace {

constexpr unsigned long kSectorsPerRead = 256;

void ProcessEventsWhenAsked()
{
    if (pApp.m_bProcessEvents)
        QCoreApplication::processEvents();
}

// Gives the caller a malloc'd array to free. The length is in bytes, so three clusters give 12; an
// empty list or a failed allocation gives null and 0.
uint32_t* CopyList(const std::vector<uint32_t>& list, unsigned long& length)
{
    length = 0;
    if (list.empty())
        return nullptr;
    auto* copy = static_cast<uint32_t*>(std::malloc(list.size() * sizeof(uint32_t)));
    if (!copy)
        return nullptr;
    std::memcpy(copy, list.data(), list.size() * sizeof(uint32_t));
    length = static_cast<unsigned long>(list.size() * sizeof(uint32_t));
    return copy;
}

}  // namespace

unsigned long CexFAT::FindErrorsInFat()
{
    emit ProcessInfo(tr("Verify FAT"));
    emit StopProcess(0);
    emit SetMaxProgressValue(static_cast<unsigned long>(m_nFatLength));
    pApp.m_nProgressCount = 1;
    emit SetProgressValue(1);
    const unsigned long long limit = m_nClusterCount + 1;
    unsigned long errors = 0;
    std::vector<unsigned char> buffer(kSectorsPerRead * SectorBytes());
    for (unsigned long long s = 0; s < m_nFatLength && !pApp.m_bStopProcess; s += kSectorsPerRead) {
        const unsigned long n = static_cast<unsigned long>(std::min<unsigned long long>(kSectorsPerRead, m_nFatLength - s));
        if (!ReadSectors(m_nFatOffset + static_cast<long long>(s), n, buffer.data(), 0)) {
            errors += n;
            continue;
        }
        for (size_t i = 0; i + 4 <= n * SectorBytes(); i += 4) {
            uint32_t value;
            std::memcpy(&value, buffer.data() + i, 4);
            // Entries 0 and 1 pass, as do links up to count + 1; the three exempt values are the
            // end-of-chain mark, the bad-cluster mark and the media value of the first entry.
            if (value != 0xFFFFFFFF && value > limit && value != 0xFFFFFFF7 && value != 0xFFFFFFF8)
                ++errors;
        }
        pApp.m_nProgressCount += n;
        emit SetProgressValue(pApp.m_nProgressCount);
    }
    emit StopProcess(1);
    return errors;
}

bool CexFAT::LoadFat()
{
    m_fat.clear();
    // Only the entries of the volume's clusters are kept, and never more
    // than the FAT on the volume holds.
    const unsigned long long fatEntries = m_nFatLength * SectorBytes() / 4;
    const unsigned long long entries = std::min(fatEntries, m_nClusterCount + 2);
    if (entries == 0 || m_nLinkingMode == 2)
        return false;
    const long long first = m_nFatOffset + (m_nLinkingMode == 1 ? static_cast<long long>(m_nFatLength) : 0);
    // Rounded up to whole sectors: 1000 entries are 4000 bytes, so 8 sectors of 512 bytes are read
    // into room for 1024 entries, which the later resize cuts back to 1000.
    const unsigned long long sectors = (entries * 4 + SectorBytes() - 1) / SectorBytes();
    if (!pApp.m_bScanInfoSaved) {
        emit ProcessInfo(tr("Loading FAT"));
        emit SetMaxProgressValue(static_cast<unsigned long>(sectors));
        pApp.m_nProgressCount = 1;
        emit SetProgressValue(1);
    }
    emit StopProcess(0);
    emit PhaseMsgStart(2);
    // The zero filling matters when the load is stopped: entries not yet read stay 0 and end the
    // chains that reach them, while the method still returns true.
    m_fat.assign(sectors * SectorBytes() / 4, 0);
    auto* bytes = reinterpret_cast<unsigned char*>(m_fat.data());
    for (unsigned long long s = 0; s < sectors && !pApp.m_bStopProcess; s += kSectorsPerRead) {
        const unsigned long n = static_cast<unsigned long>(std::min<unsigned long long>(kSectorsPerRead, sectors - s));
        unsigned char* target = bytes + s * SectorBytes();
        // An unreadable part ends the chains that pass through it.
        if (!ReadSectors(first + static_cast<long long>(s), n, target, 0))
            std::memset(target, 0, n * SectorBytes());
        pApp.m_nProgressCount += n;
        emit SetProgressValue(pApp.m_nProgressCount);
    }
    m_fat.resize(entries);
    emit StopProcess(1);
    emit PhaseMsgEnd();
    return true;
}

bool CexFAT::SetLinkingMode(unsigned char mode)
{
    m_nLinkingMode = mode;
    return LoadFat();
}

uint32_t* CexFAT::GetClusterList(unsigned long first, unsigned long& length, long long size, bool contiguous)
{
    // The bool in third place picks the other overload, which follows the FAT without using the
    // size. With linking mode 2 there is no FAT to follow, so even a chained file is taken as one
    // contiguous run.
    if (!contiguous && m_nLinkingMode != 2)
        return GetClusterList(first, length, false, 0);
    length = 0;
    const unsigned long long clusterBytes = ClusterBytes();
    if (size <= 0 || clusterBytes == 0 || first < 2)
        return nullptr;
    // Rounded up: 10000 bytes in clusters of 4096 need 3, so a run from cluster 10 is 10, 11, 12.
    unsigned long long n = (static_cast<unsigned long long>(size) + clusterBytes - 1) / clusterBytes;
    // A size field cannot make the run longer than the volume's clusters.
    const unsigned long long end = m_nClusterCount + 2;
    n = std::min(n, end > first ? end - first : 0);
    std::vector<uint32_t> list;
    list.reserve(n);
    for (unsigned long long i = 0; i < n; ++i) {
        list.push_back(static_cast<uint32_t>(first + i));
        if (i % 256 == 255)
            ProcessEventsWhenAsked();
    }
    return CopyList(list, length);
}

uint32_t* CexFAT::GetClusterList(unsigned long first, unsigned long& length, bool bounded, long long size)
{
    std::vector<uint32_t> chain;
    if (m_nLinkingMode == 2 || m_fat.empty()) {
        if (first >= 2 && first < m_nClusterCount + 2)
            chain.push_back(static_cast<uint32_t>(first));
        return CopyList(chain, length);
    }
    std::unordered_set<uint32_t> visited;
    unsigned long long c = first;
    long long remaining = size;
    for (unsigned long long step = 1;; ++step) {
        if (step % 256 == 0)
            ProcessEventsWhenAsked();
        // Valid clusters are 2 to count + 1; anything else ends the chain.
        if (c < 2 || c >= m_nClusterCount + 2 || (bounded && remaining <= 0))
            break;
        if (!visited.insert(static_cast<uint32_t>(c)).second)
            break;   // a loop in the chain
        chain.push_back(static_cast<uint32_t>(c));
        if (bounded)
            remaining -= static_cast<long long>(ClusterBytes());
        // A cluster beyond the loaded entries still belongs to the list, but its successor is
        // unknown.
        if (c >= m_fat.size())
            break;
        c = m_fat[c];
    }
    return CopyList(chain, length);
}

bool CexFAT::VerifyClusterForDirEntry(const unsigned char* cluster) const
{
    const unsigned long long bytes = ClusterBytes();
    if (bytes == 0)
        return false;
    bool anyUsed = false;
    bool streamOrName = false;
    bool otherTypes = false;
    for (unsigned long long p = 0; p + 32 <= bytes; p += 32) {
        // The first byte of a 32-byte entry is its type, and a cleared top bit marks it as not in
        // use: 0x85 becomes 0x05 for a deleted file. A zero type does not end the search, so
        // entries behind a gap count too.
        switch (cluster[p]) {
        case 0x40:
        case 0x41:
        case 0xC0:
        case 0xC1:
            streamOrName = true;
            anyUsed = true;
            break;
        case 0x05:
        case 0x81:
        case 0x82:
        case 0x83:
        case 0x85:
            anyUsed = true;
            break;
        case 0x00:
            break;
        default:
            otherTypes = true;
            break;
        }
    }
    // With known types alone, a stream or name entry must be present; a zeroed cluster, or one
    // with just bitmap, up-case or label entries, fails.
    if (!otherTypes)
        return anyUsed && streamOrName;
    // Entries of other types (not in use, of later versions, damaged) are
    // met in real directories too; such a cluster is one when an entry set
    // in it still holds its checksum, which data seldom does by chance.
    for (unsigned long long p = 0; p + 32 <= bytes; p += 32)
        if ((cluster[p] == exfat::kFileEntry || cluster[p] == exfat::kDeletedFileEntry)
            && exfat::SetChecksumHolds(cluster, static_cast<size_t>(bytes), static_cast<size_t>(p)))
            return true;
    return false;
}
