/*
 * Turns the transactions taken from the log into one result per deleted file: a cluster chain, a
 * decoded run buffer and a size. ProcessTransactions() drives it once the log has been walked:
 * transactions are grouped by file key, run lists are rebuilt from their pieces, and a run list is
 * trusted with a size when its clusters add up to a logged allocated size. m_pCurrent names the
 * result being filled, and AppendResult() moves it on. Groups, chains and results own copies of
 * what they hold, so each list can be freed by itself.
 */
#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/ntfs/NTFSLog.h"
#include "recovery/filesystems/ntfs/NTFileSys.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The run buffer a decoding starts with.
constexpr unsigned long long kDecodeBufferBytes = 2 * 1024 * 1024;
// Where the mapping pairs sit in the scratch record handed to the engine's decoders.
constexpr uint16_t kPairsAt = 64;

// Frees the nodes alone. It suits types such as Clist that own nothing; nodes with a pData need
// the functions that free that as well.
template <typename Node>
void FreeNodes(Node* head)
{
    while (head) {
        Node* next = head->pNext;
        std::free(head);
        head = next;
    }
}

// The zero fill matters: callers rely on pNext, the other pointers and the flags starting at 0.
// The memory comes from calloc and has to go back through std::free.
template <typename Node>
Node* NewNode()
{
    return static_cast<Node*>(std::calloc(1, sizeof(Node)));
}

// Appends in constant time. `tail` has to be null whenever `head` is, or the node would be hung on
// to freed memory.
template <typename Node>
void Link(Node*& head, Node*& tail, Node* node)
{
    (tail ? tail->pNext : head) = node;
    tail = node;
}

// A mapping-pairs list as a cluster chain: each header byte gives the widths
// of a length (unsigned) and an offset (signed, added to the previous LCN).
// A field reaching past the list ends it.
Clist* DecodePairs(const unsigned char* runs, int length, uint64_t* total)
{
    Clist* head = nullptr;
    Clist* tail = nullptr;
    int64_t lcn = 0;
    uint64_t sum = 0;
    for (int pos = 0; runs && pos < length;) {
        const unsigned char header = runs[pos];
        // 0 is the list's terminator; FF is no usable header and ends the list too.
        if (header == 0 || header == 0xFF)
            break;
        const int lengthWidth = header & 0x0F, offsetWidth = header >> 4;
        // Checked before a field is read, so that a cut-off list gives the runs before the cut.
        if (pos + 1 + lengthWidth + offsetWidth > length)
            break;
        uint64_t count = 0;
        // A length field of more than 4 bytes yields no node, but its bytes are still stepped
        // over.
        if (lengthWidth >= 1 && lengthWidth <= 4)
            for (int i = lengthWidth - 1; i >= 0; --i)
                count = (count << 8) | runs[pos + 1 + i];
        int64_t offset = 0;
        if (offsetWidth >= 1 && offsetWidth <= 4) {
            const unsigned char* field = runs + pos + 1 + lengthWidth;
            uint64_t value = 0;
            for (int i = offsetWidth - 1; i >= 0; --i)
                value = (value << 8) | field[i];
            const unsigned bits = 8u * static_cast<unsigned>(offsetWidth);
            // Sign extension by hand. The bytes 21 18 34 56 give 0x18 = 24 clusters at 0x5634 =
            // 22068; a following 11 08 F0 gives 8 clusters at offset 240 - 256 = -16, so at 22052.
            offset = (value >> (bits - 1)) & 1 ? static_cast<int64_t>(value) - (int64_t{1} << bits)
                                               : static_cast<int64_t>(value);
        }
        lcn += offset;
        if (lengthWidth >= 1 && lengthWidth <= 4) {
            Clist* node = NewNode<Clist>();
            if (!node)
                break;
            node->dwFirst = static_cast<uint32_t>(lcn);
            node->dwCount = static_cast<uint32_t>(count);
            Link(head, tail, node);
            sum += count;
        }
        pos += 1 + lengthWidth + offsetWidth;
    }
    if (total)
        *total = sum;
    return head;
}

// Gives the caller a chain of its own to free. If memory runs out, the copy ends early.
Clist* CopyChain(const Clist* chain)
{
    Clist* head = nullptr;
    Clist* tail = nullptr;
    for (; chain; chain = chain->pNext) {
        Clist* node = NewNode<Clist>();
        if (!node)
            break;
        node->dwFirst = chain->dwFirst;
        node->dwCount = chain->dwCount;
        Link(head, tail, node);
    }
    return head;
}

uint64_t ChainTotal(const Clist* chain)
{
    uint64_t total = 0;
    for (; chain; chain = chain->pNext)
        total += chain->dwCount;
    return total;
}

_MAIN_TRANSACTION* CopyTransaction(const _MAIN_TRANSACTION* t)
{
    auto* copy = NewNode<_MAIN_TRANSACTION>();
    if (!copy)
        return nullptr;
    *copy = *t;
    // The structure copy has taken over the source's pointers. Both have to be replaced, or source
    // and copy would free the same data.
    copy->pNext = nullptr;
    copy->pData = static_cast<uint8_t*>(std::calloc(1, t->wDataLength ? t->wDataLength : 1));
    if (copy->pData && t->pData && t->wDataLength)
        std::memcpy(copy->pData, t->pData, t->wDataLength);
    return copy;
}

// The LSN is left out on purpose of the comparison: the same change logged twice under different
// LSNs counts as one.
bool SameTransaction(const _MAIN_TRANSACTION* a, const _MAIN_TRANSACTION* b)
{
    return a->wAttrOffset == b->wAttrOffset && a->wClusterIndex == b->wClusterIndex
           && std::memcmp(a->abyClient, b->abyClient, 8) == 0 && a->qwKey == b->qwKey
           && a->wDataLength == b->wDataLength
           && (a->wDataLength == 0 || std::memcmp(a->pData, b->pData, a->wDataLength) == 0);
}

// The three sizes of a SetNewAttributeSizes transaction: allocated, data, initialised.
bool Sizes(const _MAIN_TRANSACTION* t, uint64_t* allocated, uint64_t* initialised)
{
    // Three 64-bit values take 24 bytes; the middle one is not used. On false the outputs stay as
    // they were.
    if (!t->pData || t->wDataLength < 24)
        return false;
    *allocated = LoadLE64(t->pData);
    *initialised = LoadLE64(t->pData + 16);
    return true;
}

// Counts 512-byte sectors: 8 sectors per cluster give 4096 bytes.
uint64_t ClusterBytes(unsigned short sectorsPerCluster)
{
    return static_cast<uint64_t>(sectorsPerCluster) * 512u;
}

// Returns 0 when the size is unknown. Callers refuse any size that is not below this value, so no
// logged size is accepted then.
uint64_t VolumeBytes()
{
    const NTFileSys* engine = pApp.m_pNTFileSys;
    return engine && engine->m_nVolumeSectors > 0 ? static_cast<uint64_t>(engine->m_nVolumeSectors) * 512u : 0;
}

}  // namespace

// Stores the decoded chain with the first deleted file, replacing the one it had. Without a
// deleted file the chain is freed, as nobody else would own it.
void NTFSLog::GetCluster(unsigned char* runs, int length)
{
    Clist* chain = DecodePairs(runs, length, nullptr);
    if (!m_pDelFiles) {
        DeleteClusterChain(chain);
        return;
    }
    DeleteClusterChain(m_pDelFiles->pChain);
    m_pDelFiles->pChain = chain;
}

// Has the engine decode a run list and moves the finished run buffer into `result`, whose earlier
// buffer is freed. The compressed flag of the result chooses the decoder, so it must be set
// before.
void NTFSLog::DecodeRunBuffer(tagDelFileData* result, const unsigned char* runs, int length)
{
    NTFileSys* engine = pApp.m_pNTFileSys;
    if (!engine || !result || length <= 0)
        return;
    // The engine's decoders read a run list inside a record: the pairs go into a
    // scratch record, always followed by a terminator.
    const unsigned int limit = std::max(engine->RecordLimit(), 1024u);
    std::vector<unsigned char> record(limit, 0);
    // With a limit of 1024 this leaves 1024 - 64 - 1 = 959 bytes for the pairs. The last byte
    // stays 0 and ends the list even when it is cut.
    const int room = static_cast<int>(limit) - kPairsAt - 1;
    std::memcpy(record.data() + kPairsAt, runs, static_cast<size_t>(std::min(length, room)));
    tagRoffset roffset{};
    roffset.wPosition = kPairsAt;
    roffset.bKind = 0x20;
    // The decoders work with the global run buffer, so a fresh one is put there first and whatever
    // it held is freed.
    std::free(pApp.m_pMftRunBuffer);
    pApp.m_nMftRunBufferSize = kDecodeBufferBytes;
    pApp.m_pMftRunBuffer = static_cast<unsigned char*>(std::calloc(1, kDecodeBufferBytes));
    unsigned long count = 0;
    tagRunTotals totals{};
    const unsigned long long sectors =
        result->bCompressed ? engine->InterpretFatForCompressed(record.data(), &roffset, &count, false, &totals)
                            : engine->InterpretFat(record.data(), &roffset, &count, false, &totals);
    std::free(result->pRunBuffer);
    result->pRunBuffer = pApp.m_pMftRunBuffer;
    result->qwRunBufferSize = totals.qwBufferSize;
    result->qwRunSectors = sectors;
    // The buffer now belongs to the result. Leaving the global pointer set would let the next call
    // free it a second time.
    pApp.m_pMftRunBuffer = nullptr;
    pApp.m_nMftRunBufferSize = 0;
}

// Compares each node with all those behind it and keeps the earliest of equal ones.
void NTFSLog::EraseDuplicate(_MAIN_TRANSACTION* list)
{
    for (_MAIN_TRANSACTION* a = list; a; a = a->pNext) {
        _MAIN_TRANSACTION* before = a;
        while (before->pNext) {
            _MAIN_TRANSACTION* b = before->pNext;
            if (!SameTransaction(a, b)) {
                before = b;
                continue;
            }
            before->pNext = b->pNext;
            // If the last undo transaction goes, the member tail has to step back, or a later
            // Append() would write to freed memory.
            if (m_pUndoRunTail == b)
                m_pUndoRunTail = before;
            std::free(b->pData);
            std::free(b);
        }
    }
}

// Returns a new list ordered by attribute offset and frees the one passed in, so the caller has to
// replace its pointer with the result.
_MAIN_TRANSACTION* NTFSLog::SortList(_MAIN_TRANSACTION* list)
{
    std::vector<_MAIN_TRANSACTION*> copies;
    for (const _MAIN_TRANSACTION* t = list; t; t = t->pNext)
        if (_MAIN_TRANSACTION* copy = CopyTransaction(t))
            copies.push_back(copy);
    // The sort is stable: transactions at the same offset stay in log order, which GetDataRun()
    // depends on when it picks the later of two equals.
    std::stable_sort(copies.begin(), copies.end(),
                     [](const _MAIN_TRANSACTION* a, const _MAIN_TRANSACTION* b) { return a->wAttrOffset < b->wAttrOffset; });
    DeleteMainTransList(list);
    // Written as i + 1 < size because size - 1 would wrap round for an empty vector.
    for (size_t i = 0; i + 1 < copies.size(); ++i)
        copies[i]->pNext = copies[i + 1];
    return copies.empty() ? nullptr : copies.front();
}

// Builds one group per deleted file, in the order of m_pDelFiles, from copies of the matching
// transactions. With files A, B and C and transactions for B alone, A gets no group, B a filled
// one and C an empty one. An empty group carries its file's key only if `writeKey` is set, and 0
// otherwise.
void NTFSLog::Group(_MAIN_TRANSACTION* list, _TRANSACTIONLIST*& head, _TRANSACTIONLIST*& tail, bool writeKey)
{
    unsigned int files = 0;
    for (const tagDelFile* f = m_pDelFiles; f && files < m_nDelFileCount; f = f->pNext, ++files) {
        _MAIN_TRANSACTION* first = nullptr;
        _MAIN_TRANSACTION* last = nullptr;
        for (const _MAIN_TRANSACTION* t = list; t; t = t->pNext)
            if (t->qwKey == f->qwKey)
                if (_MAIN_TRANSACTION* copy = CopyTransaction(t))
                    Link(first, last, copy);
        if (!first && !head)
            continue;
        auto* group = NewNode<_TRANSACTIONLIST>();
        if (!group) {
            DeleteMainTransList(first);
            return;
        }
        group->qwKey = first || writeKey ? f->qwKey : 0;
        group->pTrans = first;
        Link(head, tail, group);
    }
}

void NTFSLog::GroupingSizeTrans()
{
    Group(m_pSizeHead, m_pSizeGroupHead, m_pSizeGroupTail, false);
}

void NTFSLog::GroupingDataRunTrans()
{
    // Duplicates go before the grouping, so that they are not copied into the groups.
    EraseDuplicate(m_pUndoRunHead);
    Group(m_pUndoRunHead, m_pRunGroupHead, m_pRunGroupTail, true);
}

// Adds an empty result and makes it m_pCurrent, which MapWithSize() and SetClusterChain() write
// to. The list owns the result.
tagDelFileData* NTFSLog::AppendResult(uint64_t key)
{
    auto* result = NewNode<tagDelFileData>();
    if (!result)
        return nullptr;
    result->qwKey = key;
    // Taken over here because DecodeRunBuffer() needs it to choose its decoder.
    if (const tagDelFile* f = DelFileOf(key))
        result->bCompressed = f->bCompressed;
    Link(m_pDelDataHead, m_pDelDataTail, result);
    m_pCurrent = result;
    return result;
}

const tagDelFile* NTFSLog::DelFileOf(uint64_t key) const
{
    for (const tagDelFile* f = m_pDelFiles; f; f = f->pNext)
        if (f->qwKey == key)
            return f;
    return nullptr;
}

// Groups without transactions are passed over, so a group that is returned has at least one.
const _TRANSACTIONLIST* NTFSLog::SizeGroupOf(uint64_t key) const
{
    for (const _TRANSACTIONLIST* g = m_pSizeGroupHead; g; g = g->pNext)
        if (g->qwKey == key && g->pTrans)
            return g;
    return nullptr;
}

// Rebuilds the run list of each group. An empty group gives an empty result, a single transaction
// is used as it stands or extended from the redo list, and several are sorted and pieced together.
// The pieced lists also go to the read chains, from which SetFileSize() takes the longest if no
// size confirms one here.
void NTFSLog::GetDataRun()
{
    for (_TRANSACTIONLIST* group = m_pRunGroupHead; group; group = group->pNext) {
        tagDelFileData* result = AppendResult(group->qwKey);
        if (!result)
            return;
        if (!group->pTrans) {
            // Marked as done so that SetFileSize() does not look for a chain.
            result->bDone = 1;
            continue;
        }
        if (!group->pTrans->pNext) {
            // One transaction: a longer new run list of the same file completes it.
            const _MAIN_TRANSACTION* t = group->pTrans;
            std::vector<unsigned char> runs(t->pData, t->pData + t->wDataLength);
            for (const _MAIN_TRANSACTION* r = m_pRedoRunHead; r; r = r->pNext) {
                // Only a longer list replaces the current one, so `runs` grows with every
                // replacement.
                if (r->wDataLength <= runs.size())
                    continue;
                const std::vector<unsigned char> longer(r->pData, r->pData + r->wDataLength);
                if (r->wAttrOffset <= t->wAttrOffset) {
                    runs = longer;
                } else {
                    // The gap before the longer list is filled from the front of the current one.
                    const size_t gap = r->wAttrOffset - t->wAttrOffset;
                    std::vector<unsigned char> joined(gap, 0);
                    std::copy_n(runs.begin(), std::min(gap, runs.size()), joined.begin());
                    joined.insert(joined.end(), longer.begin(), longer.end());
                    runs = joined;
                }
            }
            const int length = static_cast<int>(runs.size());
            DecodeRunBuffer(result, runs.data(), length);
            DeleteClusterChain(result->pChain);
            result->pChain = DecodePairs(runs.data(), length, &result->qwTotal);
            continue;
        }

        EraseDuplicate(group->pTrans);
        group->pTrans = SortList(group->pTrans);
        // Head pieces: the transactions at the first attribute offset. Each gives
        // the bytes before the next offset; the largest first byte among them is
        // the run header the following pieces continue.
        const _MAIN_TRANSACTION* firstTail = group->pTrans;
        // The list is sorted by now, so the transactions at the lowest offset stand together at
        // its front.
        while (firstTail->pNext && firstTail->pNext->wAttrOffset == group->pTrans->wAttrOffset)
            firstTail = firstTail->pNext;
        const _MAIN_TRANSACTION* following = firstTail->pNext;
        _BUFFER_LIST* pieces = nullptr;
        _BUFFER_LIST* piecesTail = nullptr;
        unsigned char largest = 0;
        for (const _MAIN_TRANSACTION* t = group->pTrans; t != following; t = t->pNext) {
            // With head pieces at offset 64 and the next transaction at 65, each piece is cut to 1
            // byte, the run header alone. With nothing following, the whole data is the piece.
            const uint32_t span = following ? static_cast<uint32_t>(following->wAttrOffset - t->wAttrOffset) : t->wDataLength;
            const uint32_t bytes = std::min<uint32_t>(span, t->wDataLength);
            auto* piece = NewNode<_BUFFER_LIST>();
            if (!piece)
                break;
            piece->pData = static_cast<uint8_t*>(std::calloc(1, bytes ? bytes : 1));
            if (piece->pData && bytes)
                std::memcpy(piece->pData, t->pData, bytes);
            piece->dwLength = bytes;
            Link(pieces, piecesTail, piece);
            if (bytes && t->pData[0] > largest)
                largest = t->pData[0];
        }
        const _BUFFER_LIST* chosen = FindCorrectValue(pieces, largest);
        // The byte is copied out before the pieces are freed. It is 0 if no piece has data, and
        // the lists built with it then decode to nothing.
        const unsigned char header = chosen && chosen->dwLength ? chosen->pData[0] : 0;
        FreeBufferList(pieces);

        bool anyChain = false;
        for (const _MAIN_TRANSACTION* t = following; t; t = t->pNext) {
            // The following data begins behind the header byte, so it can be decoded only with
            // that byte in front.
            std::vector<unsigned char> runs(1, header);
            runs.insert(runs.end(), t->pData, t->pData + t->wDataLength);
            auto* chain = NewNode<TRANS_READ_CHAIN>();
            if (!chain)
                break;
            chain->qwKey = group->qwKey;
            chain->pChain = DecodePairs(runs.data(), static_cast<int>(runs.size()), &chain->qwTotal);
            Link(m_pReadChainHead, m_pReadChainTail, chain);
            anyChain = true;
            MapWithSize(chain, runs.data(), static_cast<int>(runs.size()));
            if (result->bDone && !t->pNext)
                break;
        }
        if (!anyChain) {
            const _MAIN_TRANSACTION* longest = group->pTrans;
            // All transactions share one offset here. >= lets the later one win among equally long
            // lists.
            for (const _MAIN_TRANSACTION* t = group->pTrans; t; t = t->pNext)
                if (t->wDataLength >= longest->wDataLength)
                    longest = t;
            DecodeRunBuffer(result, longest->pData, longest->wDataLength);
            DeleteClusterChain(result->pChain);
            result->pChain = DecodePairs(longest->pData, longest->wDataLength, &result->qwTotal);
        }
    }
}

// Looks for a logged allocated size equal to the clusters of `chain`: 24 clusters of 8 sectors
// need 24 * 4096 = 98304 bytes. On a match the current result gets the chain, the run buffer and
// the initialised size. The search goes on after a match, so the last one stands.
void NTFSLog::MapWithSize(TRANS_READ_CHAIN* chain, unsigned char* runs, int length)
{
    tagDelFileData* result = m_pCurrent;
    if (!chain || !result)
        return;
    const uint64_t volume = VolumeBytes();
    for (const _TRANSACTIONLIST* g = m_pSizeGroupHead; g; g = g->pNext) {
        for (const _MAIN_TRANSACTION* s = g->pTrans; s; s = s->pNext) {
            uint64_t allocated = 0, initialised = 0;
            if (!Sizes(s, &allocated, &initialised) || allocated != chain->qwTotal * ClusterBytes(m_nSectorsPerCluster))
                continue;
            if (initialised == 0 || initialised >= volume)
                continue;
            // Stores a copy, because the read chain itself is freed by FreeGetChain() later on.
            SetClusterChain(chain->pChain);
            result->qwTotal = chain->qwTotal;
            DecodeRunBuffer(result, runs, length);
            result->qwSize = initialised;
            result->bDone = 1;
        }
    }
}

// Tries the run lists in `list` that carry the result's key. One is accepted when its clusters
// equal a logged allocated size that is also the largest logged for the file, and the initialised
// size is neither 0 nor as large as the volume. Returns true at the first match.
bool NTFSLog::TakeSizedChain(tagDelFileData* result, _MAIN_TRANSACTION* list)
{
    const uint64_t largest = FindMaxSize(static_cast<unsigned long>(result->qwKey));
    const uint64_t clusterBytes = ClusterBytes(m_nSectorsPerCluster);
    const uint64_t volume = VolumeBytes();
    for (const _MAIN_TRANSACTION* t = list; t; t = t->pNext) {
        if (t->qwKey != result->qwKey)
            continue;
        uint64_t total = 0;
        Clist* chain = DecodePairs(t->pData, t->wDataLength, &total);
        for (const _MAIN_TRANSACTION* s = m_pSizeHead; s; s = s->pNext) {
            uint64_t allocated = 0, initialised = 0;
            if (s->qwKey != result->qwKey || !Sizes(s, &allocated, &initialised))
                continue;
            if (allocated != total * clusterBytes || allocated != largest || initialised == 0 || initialised >= volume)
                continue;
            // The result already has a longer chain: that one stays, with its full cluster length
            // as the size, and the new chain is dropped.
            if (total < result->qwTotal) {
                result->qwSize = result->qwTotal * clusterBytes;
                DeleteClusterChain(chain);
            } else {
                DeleteClusterChain(result->pChain);
                // The result takes over the chain here, so this path must not free it.
                result->pChain = chain;
                DecodeRunBuffer(result, t->pData, t->wDataLength);
                result->qwSize = initialised;
                result->qwTotal = total;
                result->bDone = 1;
            }
            return true;
        }
        DeleteClusterChain(chain);
    }
    return false;
}

// Only results without a size are tried, so what an earlier call found is not overwritten by a
// later one with another list.
void NTFSLog::CheckFileSize(_MAIN_TRANSACTION* list)
{
    for (tagDelFileData* result = m_pDelDataHead; result; result = result->pNext)
        if (result->qwSize == 0)
            TakeSizedChain(result, list);
}

// The last resort for results that no logged size confirmed. The first loop gives them the longest
// read chain of their file; the second sets any size still missing to the full length of the
// clusters, which can exceed the real end of the file by part of a cluster.
void NTFSLog::SetFileSize()
{
    for (tagDelFileData* result = m_pDelDataHead; result; result = result->pNext) {
        if (result->bDone)
            continue;
        // A file that no read chain describes keeps what its own transaction gave.
        if (Clist* chain = GetMaxClusterValue(static_cast<unsigned long>(result->qwKey))) {
            DeleteClusterChain(result->pChain);
            result->pChain = chain;
            result->qwTotal = ChainTotal(chain);
        }
        result->bDone = 1;
    }
    for (tagDelFileData* result = m_pDelDataHead; result; result = result->pNext)
        if (result->qwTotal && result->qwSize == 0)
            result->qwSize = result->qwTotal * ClusterBytes(m_nSectorsPerCluster);
}

// The largest allocated size logged for the file, or 0 if there is none.
uint64_t NTFSLog::FindMaxSize(unsigned long key) const
{
    uint64_t largest = 0;
    if (const _TRANSACTIONLIST* group = SizeGroupOf(key)) {
        for (const _MAIN_TRANSACTION* s = group->pTrans; s; s = s->pNext) {
            uint64_t allocated = 0, initialised = 0;
            if (Sizes(s, &allocated, &initialised))
                largest = std::max(largest, allocated);
        }
    }
    return largest;
}

// Returns a copy of the file's longest read chain, which the caller has to free, or null. Between
// equally long chains the first one wins.
Clist* NTFSLog::GetMaxClusterValue(unsigned long key) const
{
    const TRANS_READ_CHAIN* best = nullptr;
    for (const TRANS_READ_CHAIN* c = m_pReadChainHead; c; c = c->pNext)
        if (c->qwKey == key && (!best || c->qwTotal > best->qwTotal))
            best = c;
    return best ? CopyChain(best->pChain) : nullptr;
}

// Besides returning the sum, it stores it as the total of the current result.
uint64_t NTFSLog::TotalClusterToRead(unsigned long, Clist* chain)
{
    const uint64_t total = ChainTotal(chain);
    if (m_pCurrent)
        m_pCurrent->qwTotal = total;
    return total;
}

// Copies `chain` into the current result. It must not be the chain that result already holds, as
// that one is freed before the copy is made.
void NTFSLog::SetClusterChain(Clist* chain)
{
    if (!m_pCurrent)
        return;
    DeleteClusterChain(m_pCurrent->pChain);
    m_pCurrent->pChain = CopyChain(chain);
}

// Returns the last piece that begins with `value`, or null. The piece still belongs to the list
// and is gone once that is freed.
_BUFFER_LIST* NTFSLog::FindCorrectValue(_BUFFER_LIST* list, unsigned char value)
{
    _BUFFER_LIST* found = nullptr;
    for (; list; list = list->pNext)
        if (list->dwLength && list->pData[0] == value)
            found = list;
    return found;
}

unsigned long NTFSLog::GetTranscationCount(_MAIN_TRANSACTION* list)
{
    unsigned long n = 0;
    for (; list; list = list->pNext)
        ++n;
    return n;
}

void NTFSLog::ToHex(unsigned int value, char* out)
{
    const unsigned int nibbles[2] = {value & 0x0F, (value >> 4) & 0x0F};
    for (int i = 0; i < 2; ++i)
        out[i] = static_cast<char>(nibbles[i] < 10 ? nibbles[i] : 'A' + (nibbles[i] - 10));
}

void NTFSLog::ProcessTransactions()
{
    // The size groups have to exist before the run lists are decoded, since MapWithSize() and
    // FindMaxSize() look the sizes up there.
    if (m_pSizeHead)
        GroupingSizeTrans();
    if (m_pUndoRunHead) {
        GroupingDataRunTrans();
        GetDataRun();
        // Redo lists are tried before undo lists, and the first fit stays. SetFileSize() comes
        // after both, and before FreeGetChain(), because it still reads the read chains.
        CheckFileSize(m_pRedoRunHead);
        CheckFileSize(m_pUndoRunHead);
        SetFileSize();
        FreeGetChain();
    } else {
        // Without undo data there is nothing to group: each deleted file gets an empty result, and
        // the redo lists alone have to fill them.
        bool anyKey = false;
        for (const tagDelFile* f = m_pDelFiles; f; f = f->pNext) {
            AppendResult(f->qwKey);
            anyKey = anyKey || f->qwKey != 0;
        }
        CheckFileSize(m_pRedoRunHead);
        if (anyKey && m_pRedoRunTail && m_pDelDataTail) {
            // The newest run list the log holds describes the last file.
            tagDelFileData* result = m_pDelDataTail;
            const _MAIN_TRANSACTION* last = m_pRedoRunTail;
            DeleteClusterChain(result->pChain);
            result->pChain = DecodePairs(last->pData, last->wDataLength, &result->qwTotal);
            DecodeRunBuffer(result, last->pData, last->wDataLength);
            result->qwSize = result->qwTotal * ClusterBytes(m_nSectorsPerCluster);
            result->bDone = 1;
        }
    }
    // Stays 0 when there are no results.
    m_nFirstFileSize = m_pDelDataHead ? static_cast<long long>(m_pDelDataHead->qwSize) : 0;
}

void NTFSLog::FreeGetChain()
{
    while (m_pReadChainHead) {
        TRANS_READ_CHAIN* next = m_pReadChainHead->pNext;
        DeleteClusterChain(m_pReadChainHead->pChain);
        std::free(m_pReadChainHead);
        m_pReadChainHead = next;
    }
    // Link() appends to the tail if there is one, so it must not keep pointing at a freed node.
    m_pReadChainTail = nullptr;
}

void NTFSLog::DeleteClusterChain(Clist* chain)
{
    FreeNodes(chain);
}

void NTFSLog::FreeBufferList(_BUFFER_LIST* list)
{
    while (list) {
        _BUFFER_LIST* next = list->pNext;
        std::free(list->pData);
        std::free(list);
        list = next;
    }
}

void NTFSLog::DeleteMainTransList(_MAIN_TRANSACTION* list)
{
    while (list) {
        _MAIN_TRANSACTION* next = list->pNext;
        std::free(list->pData);
        std::free(list);
        list = next;
    }
}

// The transactions in a group are copies made by Group(), so freeing them leaves the undo and size
// lists intact.
void NTFSLog::FreeGroupingList(_TRANSACTIONLIST* list)
{
    while (list) {
        _TRANSACTIONLIST* next = list->pNext;
        DeleteMainTransList(list->pTrans);
        std::free(list);
        list = next;
    }
}

// Frees the results with their chains and run buffers. A caller that still needs a run buffer has
// to take it out of the result first.
void NTFSLog::FreeDelFileData()
{
    while (m_pDelDataHead) {
        tagDelFileData* next = m_pDelDataHead->pNext;
        DeleteClusterChain(m_pDelDataHead->pChain);
        std::free(m_pDelDataHead->pRunBuffer);
        std::free(m_pDelDataHead);
        m_pDelDataHead = next;
    }
    m_pDelDataTail = nullptr;
    // m_pCurrent points into the list just freed.
    m_pCurrent = nullptr;
}

// Frees what was collected and worked out along the way, but keeps the results for the caller;
// those go with FreeDelFileData().
void NTFSLog::CleanAll()
{
    DeleteMainTransList(m_pUndoRunHead);
    DeleteMainTransList(m_pRedoRunHead);
    DeleteMainTransList(m_pSizeHead);
    // Heads and tails are cleared together, so that the lists can be filled again.
    m_pUndoRunHead = m_pUndoRunTail = m_pRedoRunHead = m_pRedoRunTail = m_pSizeHead = m_pSizeTail = nullptr;
    FreeGroupingList(m_pRunGroupHead);
    FreeGroupingList(m_pSizeGroupHead);
    m_pRunGroupHead = m_pRunGroupTail = m_pSizeGroupHead = m_pSizeGroupTail = nullptr;
    FreeGetChain();
    // The entries for the deleted files stay in place and lose only their chains. The pointer is
    // cleared because a second call, such as the destructor's, would otherwise free the chain
    // again.
    for (tagDelFile* f = m_pDelFiles; f; f = f->pNext) {
        DeleteClusterChain(f->pChain);
        f->pChain = nullptr;
    }
}
