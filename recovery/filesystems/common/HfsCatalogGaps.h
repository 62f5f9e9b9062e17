#pragma once

#include <QHash>

#include <cstdint>
#include <utility>
#include <vector>

// Leaf nodes of an HFS or HFS+ catalog are linked in key order, and keys
// begin with the parent's id: the leaves on both sides of a node that cannot
// be read tell whose records it held. Each leaf read keeps its links and the
// parents of its first and last key; the parents whose records may have been
// in an unreadable leaf are what is left to name.
class HfsCatalogGaps
{
public:
    void Clear();
    // A leaf node read, of `nodeSize` bytes.
    void NoteLeaf(uint32_t number, const unsigned char* node, uint32_t nodeSize);
    // A node that could not be read, or was no leaf where one was linked.
    void NoteUnreadable(uint32_t number) { m_unreadable.push_back(number); }
    // The parent ids, from and to (both inclusive), whose records an
    // unreadable leaf may have held. A node that no leaf read links to is
    // left out: it was no leaf of the chain.
    std::vector<std::pair<uint32_t, uint32_t>> Ranges() const;
    // The same for leaves noted by their place on the source (a catalog
    // known only by the leaves a sweep found, whose numbers it lacks): a run
    // of unreadable places between two leaves read is taken when the leaf
    // before links forward and the one after back across just so many nodes.
    std::vector<std::pair<uint32_t, uint32_t>> RangesByPlace() const;

private:
    struct LeafSpan
    {
        uint32_t forward = 0;
        uint32_t backward = 0;
        uint32_t firstParent = 0;
        uint32_t lastParent = 0;
    };
    QHash<uint32_t, LeafSpan> m_spans;
    std::vector<uint32_t> m_unreadable;
};
