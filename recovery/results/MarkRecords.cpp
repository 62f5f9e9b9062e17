// The found records that a check mark of the current list applies to.
#include "recovery/results/MarkRecords.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/filetypes/MultiHash.h"
#include "recovery/results/FileSystemMatch.h"
#include "recovery/results/tagNTDIR.h"

// Groups a folder's records by entry id on the first request and answers later ones from that
// copy. Records indexed after that are not seen, so an object should last for one batch of changes
// only. An unknown id gives an empty list.
QList<tagNTDIR*> FolderRecords::Of(unsigned long folder, unsigned long long id)
{
    auto found = m_folders.find(folder);
    if (found == m_folders.end()) {
        QHash<unsigned long long, QList<tagNTDIR*>> byId;
        for (tagNTDIR* r : MultiValues(pApp.m_hashFoundByExt, folder))
            if (r)
                byId[r->qwEntryId].append(r);
        found = m_folders.insert(folder, byId);
    }
    return found->value(id);
}

QList<tagNTDIR*> RecordsUnder(unsigned long folder, unsigned long long id, FolderRecords* records)
{
    return records ? records->Of(folder, id) : MultiValues(pApp.m_hashFoundByExt, folder);
}

// The first match in index order wins. List 2 asks for nothing beyond the id, so `code` counts in
// lists 1 and 3 only.
tagNTDIR* RecordUnder(unsigned long parent, unsigned long long id, unsigned int code, bool file,
                      FolderRecords* records)
{
    const int list = pApp.m_nActiveParentHash;
    for (tagNTDIR* r : RecordsUnder(parent, id, records)) {
        if (!r || r->qwEntryId != id || (file && (r->bAttributes & 0x10)))
            continue;
        if (list == 1 && !FolderHoldsEntry(parent, code, *r))
            continue;
        if (list == 3 && (!(r->bTypeFlags & 0x04) || !FolderHoldsEntry(parent, code, *r)))
            continue;
        return r;
    }
    return nullptr;
}

// An unknown list number gives 0, the byte of a record never marked.
unsigned char CheckByteOf(const tagNTDIR& r, int list)
{
    return list == 1 ? r.bTreeCheck : list == 2 ? r.bTypeCheck : list == 3 ? r.bListCheck : 0;
}

bool FileRecordWith(unsigned long long p, unsigned int c, unsigned char first, unsigned char second)
{
    const int list = pApp.m_nActiveParentHash;
    for (const tagNTDIR* r : MultiValues(pApp.m_hashFoundByExt, static_cast<unsigned long>(p))) {
        if (!r || (r->bAttributes & 0x10))
            continue;
        // The index files a record under its extension id as well as its parent id, so each list
        // compares the field it groups by: in list 2 that is the extension id, and `c` plays no
        // part.
        bool belongs = false;
        if (list == 1)
            belongs = r->qwParentId == p && FolderHoldsEntry(p, c, *r);
        else if (list == 2)
            belongs = r->qwExtensionId == p;
        else if (list == 3)
            belongs = (r->bTypeFlags & 0x04) && r->qwParentId == p && FolderHoldsEntry(p, c, *r);
        const unsigned char byte = CheckByteOf(*r, list);
        if (belongs && (byte == first || byte == second))
            return true;
    }
    return false;
}
