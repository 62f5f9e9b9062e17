// Catalog leaves that could not be read: the folders whose records they may
// have held are named at the scan's end, since files in them may be missing.
#include "recovery/filesystems/hfs/MacFileSys.h"

#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/filesystems/common/HfsBTreeNode.h"

namespace {

constexpr unsigned long kRootFolderId = 2;

}  // namespace

void MacFileSys::NoteLeafSpan(uint32_t number, const unsigned char* node)
{
    const uint32_t nodeSize = m_nCatalogNodeSize;
    BTreeNodeDescriptor descriptor;
    if (!ReadNodeDescriptor(node, nodeSize, descriptor) || descriptor.kind != kLeafNode || descriptor.records == 0)
        return;
    // A record's key starts with its length, then the parent's id, in HFS
    // and in HFS+ alike.
    const auto parentOf = [&](uint32_t index, uint32_t* parent) {
        const uint32_t at = RecordOffset(node, nodeSize, index);
        if (at == 0 || at + 6u > nodeSize)
            return false;
        *parent = LoadBE32(node + at + 2);
        return true;
    };
    LeafSpan span;
    span.forward = descriptor.forwardLink;
    span.backward = descriptor.backwardLink;
    if (parentOf(0, &span.firstParent) && parentOf(descriptor.records - 1u, &span.lastParent))
        m_leafSpans.insert(number, span);
}

void MacFileSys::NameFoldersOfUnreadableNodes()
{
    for (uint32_t lost : m_unreadableNodes) {
        // Only a leaf that another leaf links to was one; its keys lie
        // between the last key before it and the first key after it.
        const LeafSpan* before = nullptr;
        const LeafSpan* after = nullptr;
        for (auto it = m_leafSpans.cbegin(); it != m_leafSpans.cend(); ++it) {
            if (it->forward == lost && it.key() != lost)
                before = &it.value();
            if (it->backward == lost && it.key() != lost)
                after = &it.value();
        }
        if (!before && !after)
            continue;
        const uint32_t low = before ? before->lastParent : after->firstParent;
        const uint32_t high = after ? after->firstParent : before->lastParent;
        if (low <= kRootFolderId && kRootFolderId <= high)
            m_tree.m_unreadableFolders.insert(kRootFolderId);
        for (const MyNTDirList* f = m_tree.m_folders.head; f; f = f->pNext)
            if (f->bKind == 5 && f->qwId >= low && f->qwId <= high)
                m_tree.m_unreadableFolders.insert(static_cast<unsigned long>(f->qwId));
    }
}
