#pragma once

#include <QHash>
#include <QList>

struct tagNTDIR;

// The found records under each folder (`m_hashFoundByExt`), by their id: a
// change of many marks of one folder reads the folder's records once, not
// once for every mark.
class FolderRecords
{
public:
    // The records of `id` under `folder`, in the order of the index.
    QList<tagNTDIR*> Of(unsigned long folder, unsigned long long id);

private:
    QHash<unsigned long, QHash<unsigned long long, QList<tagNTDIR*>>> m_folders;
};

// The records under `folder` that may be the entry `id`: every record of the
// folder, or with `records` only those of that id.
QList<tagNTDIR*> RecordsUnder(unsigned long folder, unsigned long long id, FolderRecords* records);

// The record of `id` (a file when `file`) that the current list shows under
// `parent`, or null.
tagNTDIR* RecordUnder(unsigned long parent, unsigned long long id, unsigned int code, bool file,
                      FolderRecords* records = nullptr);

// The check byte of a record in `list` (1 Classic, 2 File List, 3 Deleted List).
unsigned char CheckByteOf(const tagNTDIR& r, int list);

// Whether a file record of the current list under the folder `p` of code `c`
// has the check byte `first` or `second`: what makes the folder partly marked.
bool FileRecordWith(unsigned long long p, unsigned int c, unsigned char first, unsigned char second);
