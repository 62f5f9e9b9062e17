#include "recovery/filesystems/apfs/QAPFS.h"

#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/filesystems/apfs/ApfsTreeWalk.h"
#include "recovery/core/BackgroundFree.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/RecordList.h"
#include "recovery/filetypes/MultiHash.h"
#include "recovery/core/UnitText.h"

#include <algorithm>
#include <vector>

namespace {

constexpr uint16_t kBackupRole = 0x0180;
// Leaf nodes read at once when they follow each other on the disk.
constexpr uint32_t kLeavesPerRead = 64;
// The most records the indexes are made ready for before the scan meets them.
constexpr uint64_t kMostReservedRecords = 1u << 22;

} // namespace

ApfsNodeRead QAPFS::NodeRead(bool decrypt)
{
    return [this, decrypt](uint64_t block, unsigned char* node) {
        return ReadBlock(block, node, NodeBytes(), decrypt) > 0;
    };
}

bool QAPFS::ValidateIntermediateBlock(long long block)
{
    return WalkObjectMap(
        NodeRead(false), NodeBytes(), static_cast<uint64_t>(block),
        [this](uint64_t oid, uint64_t xid, uint64_t physical) {
            auto* entry = NewListRecord<_ObjectMapNode>();
            if (!entry)
                return false;
            entry->llObjectId = static_cast<long long>(oid);
            entry->llTransactionId = static_cast<long long>(xid);
            entry->llPhysicalBlock = static_cast<long long>(physical);
            AppendListRecord(m_pOmapHead, m_pOmapTail, entry);
            MultiInsert(pApp.m_hashObjectMap, entry->llObjectId, entry);
            return true;
        },
        [] { return pApp.m_bStopProcess != 0; });
}

QList<long long> QAPFS::GetRootNodeChildPosition(long long oid) const
{
    const QList<_ObjectMapNode*> versions = MultiValues(pApp.m_hashObjectMap, oid);
    QList<long long> blocks;
    if (versions.isEmpty())
        return blocks;
    if (m_wRole == kBackupRole) {
        for (const _ObjectMapNode* v : versions)
            blocks.append(v->llPhysicalBlock);
        return blocks;
    }
    const _ObjectMapNode* newest = versions.first();
    for (const _ObjectMapNode* v : versions) {
        if (v->llTransactionId > newest->llTransactionId)
            newest = v;
    }
    blocks.append(newest->llPhysicalBlock);
    return blocks;
}

void QAPFS::SearchRootNode()
{
    ApfsTreeVisitor visitor;
    visitor.versions = [this](uint64_t oid) {
        std::vector<uint64_t> blocks;
        for (const long long block : GetRootNodeChildPosition(static_cast<long long>(oid)))
            blocks.push_back(static_cast<uint64_t>(block));
        return blocks;
    };
    visitor.onlyLeaf = [this](uint64_t block, const unsigned char* node, uint64_t sequence) {
        if (auto* record = NewListRecord<_LeafNodeSequence>()) {
            record->llObjectId = m_nRootTreeOid;
            record->llTransactionId = static_cast<long long>(LoadLE64(node + 16));
            record->llPhysicalBlock = static_cast<long long>(block);
            record->qwSequence = sequence;
            AppendListRecord(m_pLeafSeqHead, m_pLeafSeqTail, record);
        }
    };
    visitor.leaf = [this](uint64_t oid, uint64_t sequence) { CreateLeafNodeSequence(static_cast<long long>(oid), sequence); };
    visitor.stopped = [] { return pApp.m_bStopProcess != 0; };
    const bool rooted = !GetRootNodeChildPosition(m_nRootTreeOid).isEmpty();
    WalkFileSystemTree(NodeRead(true), NodeBytes(), static_cast<uint64_t>(m_nRootTreeOid), m_nLeafSeq, visitor);
    if (rooted) {
        // Tens of thousands of small blocks, freed on the freeing thread
        // while the leaves are read; the leaves' records take their room.
        FreeInBackground([head = m_pOmapHead, tail = m_pOmapTail]() mutable { FreeList(head, tail); },
                         FreedPages::Kept);
        m_pOmapHead = m_pOmapTail = nullptr;
        FreeContentsInBackground(FreedPages::Kept, pApp.m_hashObjectMap);
    }
}

void QAPFS::CreateLeafNodeSequence(long long leafOid, uint64_t sequence)
{
    for (const _ObjectMapNode* version : MultiValues(pApp.m_hashObjectMap, leafOid)) {
        auto* record = NewListRecord<_LeafNodeSequence>();
        if (!record)
            return;
        record->llObjectId = leafOid;
        record->llTransactionId = version->llTransactionId;
        record->llPhysicalBlock = version->llPhysicalBlock;
        record->qwSequence = sequence;
        AppendListRecord(m_pLeafSeqHead, m_pLeafSeqTail, record);
    }
}

_KeyValueLocation* QAPFS::LocationsOf(const unsigned char* block, uint32_t blockSize)
{
    // One array, kept from leaf to leaf, instead of a heap block per record:
    // a volume of many files has hundreds of thousands of records.
    LeafRecordLocations(block, blockSize, m_locations);
    for (size_t j = 0; j + 1 < m_locations.size(); ++j)
        m_locations[j].pNext = &m_locations[j + 1];
    return m_locations.empty() ? nullptr : m_locations.data();
}

void QAPFS::CollectLeaf(const unsigned char* block, uint32_t blockSize)
{
    FillEntries(block, LocationsOf(block, blockSize));
}

QString QAPFS::RecordName(const _APFSTempList* record)
{
    return record->pName ? UnitText(record->pName, record->wNameLength) : QString();
}

bool QAPFS::NameKeptAsIs(const _APFSTempList* record)
{
    return record->pName && record->wNameLength != 0;
}

void QAPFS::ScanDataInLeafNode()
{
    if (pApp.m_bDeepScan) {
        emit ProcessInfo(tr("Gathering files and folders information..."));
        pApp.m_strPhaseText = tr("Phase 2 of 4");
        pApp.m_nPhaseCode = 1;
    } else if (pApp.m_bQuickScan) {
        emit ProcessInfo(tr("Scanning file system records..."));
        pApp.m_strPhaseText = tr("Phase 1 of 3");
        pApp.m_nPhaseCode = 1;
    }
    unsigned long count = 0;
    for (const _LeafNodeSequence* r = m_pLeafSeqHead; r; r = r->pNext)
        ++count;
    emit SetMaxProgress(count);
    const uint32_t nodeBytes = NodeBytes();
    std::vector<unsigned char> run(static_cast<size_t>(kLeavesPerRead) * nodeBytes, 0);
    unsigned long index = 0;
    m_lostLeaves.Clear();
    const _LeafNodeSequence* r = m_pLeafSeqHead;
    while (r && !pApp.m_bStopProcess) {
        // Leaves that lie one after the other on the disk are read together:
        // a tree written in one go reads in a few large reads instead of one
        // per node.
        const _LeafNodeSequence* end = r->pNext;
        uint32_t blocks = 1;
        while (end && blocks < kLeavesPerRead && end->llPhysicalBlock == r->llPhysicalBlock + blocks) {
            end = end->pNext;
            ++blocks;
        }
        const unsigned int runBytes = blocks * nodeBytes;
        const bool whole = blocks > 1
                           && ReadBlock(static_cast<uint64_t>(r->llPhysicalBlock), run.data(), runBytes, true)
                                  == static_cast<int>(runBytes);
        for (uint32_t b = 0; r != end && !pApp.m_bStopProcess; r = r->pNext, ++b, ++index) {
            emit SetProgress(index);
            unsigned char* block = run.data() + (whole ? static_cast<size_t>(b) * nodeBytes : 0);
            // A run that could not be read whole is read node by node, as
            // a single node is.
            if (!whole) {
                std::fill(block, block + nodeBytes, 0);
                if (ReadBlock(static_cast<uint64_t>(r->llPhysicalBlock), block, nodeBytes, true) < 1) {
                    m_lostLeaves.Lost(r->qwSequence);
                    continue;
                }
            }
            if (LoadLE16(block + 34) != 0 || static_cast<long long>(LoadLE64(block + 8)) != r->llObjectId) {
                m_lostLeaves.Lost(r->qwSequence);
                continue;
            }
            CollectLeaf(block, nodeBytes);
            NoteLeafRead(r->qwSequence, block, nodeBytes);
        }
    }
    if (pApp.m_bStopProcess) {
        pApp.m_bScanStopped = 1;
        pApp.m_bStopProcess = 0;
    }
}

void QAPFS::ReserveRecordIndexes()
{
    const tagDriveInfo* drive = pApp.m_pCurrentDrive;
    if (!drive)
        return;
    // The volume states how many files and folders it holds: the indexes of
    // their records are made that large at once rather than rehashed a dozen
    // times on the way. A damaged count takes no more than a bounded amount.
    // Copied out of the packed drive record before they are compared.
    const uint64_t statedFiles = drive->APFSVolumeEntry.qwNumFiles;
    const uint64_t statedFolders = drive->APFSVolumeEntry.qwNumDirectories;
    const uint64_t files = std::min(statedFiles, kMostReservedRecords);
    const uint64_t folders = std::min(statedFolders, kMostReservedRecords);
    const int records = static_cast<int>(std::min<uint64_t>(files + folders, kMostReservedRecords));
    m_hashTempByOid.reserve(records);
}

void QAPFS::SearchDirsStandard()
{
    emit PhaseMsgStart(1);
    if (ValidateIntermediateBlock(m_nVolumeOmapBlock))
        SearchRootNode();
    emit PhaseMsgEnd();
    if (m_pLeafSeqHead) {
        ReserveRecordIndexes();
        ScanDataInLeafNode();
        FillExtentsOfCloneData();
        if (m_pTempHead) {
            bool sized = false;
            for (const _APFSTempList* r = m_pTempHead; r && !sized; r = r->pNext)
                sized = r->wKind == 8 && r->qwSize != 0;
            // A Stop ends the scan with what was found; it never starts the deep scan.
            const bool stopped = pApp.m_bStopProcess || pApp.m_bScanStopped;
            if (!stopped && !sized) {
                SwitchToDeepScan(true);
                return;
            }
            // Named while the records still hold their names.
            NameFoldersOfLostLeaves();
            AddFilesFoldersFoundInList();
            if (!m_hashWantedParents.isEmpty())
                MarkSpecificFolder();
            // Files at the root of a volume without folders are placed there too.
            if (!pApp.m_hashFoldersByParent.isEmpty() || !m_listParentIds.isEmpty())
                InsertFoldersInTreeSequentially();
            IndexFilesByParent();
            if (pApp.m_bStopProcess || pApp.m_nEntriesFound != 0)
                return;
        }
    }
    if (pApp.m_nEntriesFound != 0 || pApp.m_bStopProcess || pApp.m_bScanStopped)
        return;
    SwitchToDeepScan(false);
}
