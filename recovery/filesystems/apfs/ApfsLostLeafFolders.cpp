// The folders a scan names at its end because records of their entries
// could not be read: the quick scan's where a leaf of the volume's tree that
// may hold them could not be read, the deep scan's where fewer entries were
// met than their records count.
#include "recovery/filesystems/apfs/ApfsKeyValues.h"
#include "recovery/filesystems/apfs/QAPFS.h"

#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/filesystems/common/FolderPathUp.h"
#include "recovery/core/GlobalApp.h"

#include <QSet>
#include <QStringList>

void QAPFS::NoteLeafRead(uint64_t sequence, const unsigned char* block, uint32_t blockSize)
{
    if (m_locations.empty())
        return;
    const _KeyValueLocation& first = m_locations.front();
    const _KeyValueLocation& last = m_locations.back();
    if (first.wKeyOffset + 8u > blockSize || last.wKeyOffset + 8u > blockSize)
        return;
    m_lostLeaves.Read(sequence, static_cast<long long>(LoadLE64(block + first.wKeyOffset) & kOidMask),
                      static_cast<long long>(LoadLE64(block + last.wKeyOffset) & kOidMask));
}

QString QAPFS::FolderPath(long long id) const
{
    return FolderPathUp<long long>(id, kRoot, [this](long long at, QString* name, long long* parent) {
        for (const _APFSTempList* r : ValuesOf(m_hashTempByOid, at)) {
            if (r && r->wKind == kFolder && !r->bPlaceholder && NameKeptAsIs(r)) {
                *name = RecordName(r);
                *parent = r->llParent;
                return true;
            }
        }
        return false;
    });
}

void QAPFS::NameFoldersOfLostLeaves()
{
    const auto ranges = m_lostLeaves.Ranges();
    if (ranges.empty())
        return;
    const auto lost = [&ranges](long long id) {
        for (const auto& range : ranges)
            if (range.first <= id && id <= range.second)
                return true;
        return false;
    };
    // A folder's entries are keyed by its own id, a file's records by the
    // file's: a lost range names the folders in it and the folders of the
    // files and folders in it.
    QSet<long long> folders;
    if (lost(kRoot))
        folders.insert(kRoot);
    for (auto it = m_hashTempByOid.cbegin(); it != m_hashTempByOid.cend(); ++it) {
        const _APFSTempList* r = it.value();
        if (!r || r->bPlaceholder || !lost(it.key()))
            continue;
        if (r->wKind == kFolder)
            folders.insert(it.key());
        folders.insert(r->llParent);
    }
    NameUnreadableFolders(folders);
}

void QAPFS::NameFoldersOfShortCounts()
{
    QSet<long long> folders;
    for (long long folder : m_childCounts.ShortFolders())
        folders.insert(folder);
    m_childCounts.Clear();
    if (!folders.isEmpty())
        NameUnreadableFolders(folders);
}

void QAPFS::NameUnreadableFolders(const QSet<long long>& folders)
{
    QStringList paths;
    for (long long folder : folders)
        paths << FolderPath(folder);
    paths.removeDuplicates();
    paths.sort();
    pApp.m_unreadableFolders = paths;
}
