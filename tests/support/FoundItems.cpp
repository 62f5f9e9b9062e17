/*
 * Turns the program's linked list of found entries into a flat list with full paths, which tests
 * can compare. A first pass indexes the records by id, a second climbs from each entry through its
 * parents until it meets the root id.
 */
#include "tests/support/FoundItems.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/results/FoundEntryName.h"
#include "recovery/results/tagNTDIR.h"

#include <QHash>

QList<FoundItem> FoundItems(unsigned long long rootId)
{
    // Holds the list head too, although the head gets no item of its own below. Where two records
    // share an id, the later one in the list stands.
    QHash<unsigned long long, const tagNTDIR*> folders;
    for (const tagNTDIR* r = pApp.m_pNTDirHead; r; r = r->pNext)
        folders.insert(r->qwEntryId, r);
    auto nameOf = [](const tagNTDIR* r) {
        return FoundEntryName::Text(reinterpret_cast<const QChar*>(r->pName), r->qwEntryId);
    };
    QList<FoundItem> items;
    for (const tagNTDIR* r = pApp.m_pNTDirHead ? pApp.m_pNTDirHead->pNext : nullptr; r; r = r->pNext) {
        FoundItem item;
        item.folder = (r->bAttributes & 0x10) != 0;
        item.deleted = (r->bEntryFlags & 0x01) != 0;
        item.size = r->llFileSize;
        item.start = r->qwStartLocation;
        // Points into the program's own list, so it is good only while that list stays loaded.
        item.record = r;
        QString path = nameOf(r);
        unsigned long long parent = r->qwParentId;
        // Builds the path from the right: "a.txt" in folder 7 "docs", whose parent is the root,
        // becomes "docs/a.txt". The root's own name is left out. The limit of 64 steps ends the
        // climb when parents form a ring.
        for (int depth = 0; parent != rootId && depth < 64; ++depth) {
            const tagNTDIR* p = folders.value(parent);
            if (!p) {
                path = QStringLiteral("?/") + path;
                break;
            }
            path = nameOf(p) + QLatin1Char('/') + path;
            parent = p->qwParentId;
        }
        item.path = path;
        items.append(item);
    }
    return items;
}
