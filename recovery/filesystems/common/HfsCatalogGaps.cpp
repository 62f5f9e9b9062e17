/*
 * Narrows down which parents may have lost catalog records, using the readable leaves next to each
 * unreadable one. NoteLeaf and NoteUnreadable gather the evidence, and the two range methods
 * compute their answer afresh from whatever has been noted by then, so the walk should be finished
 * first. Ranges finds neighbours through their links, while RangesByPlace finds them by adjacent
 * numbers and uses the links only as a check.
 */
#include "recovery/filesystems/common/HfsCatalogGaps.h"

#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/filesystems/common/HfsBTreeNode.h"

#include <set>

void HfsCatalogGaps::Clear()
{
    m_spans.clear();
    m_unreadable.clear();
}

void HfsCatalogGaps::NoteLeaf(uint32_t number, const unsigned char* node, uint32_t nodeSize)
{
    BTreeNodeDescriptor descriptor;
    if (!ReadNodeDescriptor(node, nodeSize, descriptor) || descriptor.kind != kLeafNode || descriptor.records == 0)
        return;
    // A record's key starts with its length, then the parent's id, in HFS
    // and in HFS+ alike.
    const auto parentOf = [&](uint32_t index, uint32_t* parent) {
        const uint32_t at = RecordOffset(node, nodeSize, index);
        // The id takes four bytes after the two skipped here, so six must lie inside the node.
        if (at == 0 || at + 6u > nodeSize)
            return false;
        *parent = LoadBE32(node + at + 2);
        return true;
    };
    LeafSpan span;
    span.forward = descriptor.forwardLink;
    span.backward = descriptor.backwardLink;
    // A leaf is kept only when both its end keys could be read; noting the same number again
    // replaces the earlier span.
    if (parentOf(0, &span.firstParent) && parentOf(descriptor.records - 1u, &span.lastParent))
        m_spans.insert(number, span);
}

std::vector<std::pair<uint32_t, uint32_t>> HfsCatalogGaps::Ranges() const
{
    std::vector<std::pair<uint32_t, uint32_t>> ranges;
    for (uint32_t lost : m_unreadable) {
        // Its keys lie between the last key before it and the first key after it.
        const LeafSpan* before = nullptr;
        const LeafSpan* after = nullptr;
        for (auto it = m_spans.cbegin(); it != m_spans.cend(); ++it) {
            // A leaf linked to itself can't serve as its own neighbour.
            if (it->forward == lost && it.key() != lost)
                before = &it.value();
            if (it->backward == lost && it.key() != lost)
                after = &it.value();
        }
        if (!before && !after)
            continue;
        // With neighbours ending at parent 20 and starting at 25 the range is 20 to 25; with only
        // the first of them it shrinks to 20 to 20.
        ranges.emplace_back(before ? before->lastParent : after->firstParent,
                            after ? after->firstParent : before->lastParent);
    }
    return ranges;
}

std::vector<std::pair<uint32_t, uint32_t>> HfsCatalogGaps::RangesByPlace() const
{
    std::vector<std::pair<uint32_t, uint32_t>> ranges;
    // The set sorts the places and drops duplicates, which finding runs of consecutive numbers
    // depends on.
    const std::set<uint32_t> lost(m_unreadable.begin(), m_unreadable.end());
    for (auto it = lost.begin(); it != lost.end();) {
        const uint32_t first = *it;
        uint32_t last = first;
        while (++it != lost.end() && *it == last + 1)
            last = *it;
        const auto before = m_spans.constFind(first - 1);
        const auto after = m_spans.constFind(last + 1);
        // Suppose places 101 and 102 are lost, the leaf at 100 links forward to 41 and the one at
        // 103 back to 42: 42 - 41 equals 102 - 101, so the run fits. The iterator tests must come
        // before the links are read.
        if (first == 0 || before == m_spans.cend() || after == m_spans.cend() || before->forward == 0
            || after->backward < before->forward || after->backward - before->forward != last - first)
            continue;
        ranges.emplace_back(before->lastParent, after->firstParent);
    }
    return ranges;
}
