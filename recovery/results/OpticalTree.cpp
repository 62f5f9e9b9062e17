/*
 * Builds the result tree of an optical disc while it is read: a root, then sessions, tracks and
 * file systems, then the folders and files within them. Each entry is copied into the found-record
 * list, given a name block and filed in the shared indexes; one that earns a row has it posted as
 * a TreeChange instead of being put into the tree here. The root must come first, since the other
 * additions return while the list has no tail. FoundEntryLock guards the list, the indexes and the
 * id counters during all this.
 */
#include "recovery/results/OpticalTree.h"
#include "recovery/results/ResultsSink.h"

#include "recovery/core/Edition.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/ScanSettings.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/filetypes/MultiHash.h"
#include "recovery/filetypes/RecoverOptions.h"
#include "recovery/filesystems/optical/CCDInfo.h"
#include "recovery/results/FoundEntryBlocks.h"
#include "recovery/results/FoundEntryName.h"
#include "recovery/results/TreeChange.h"
#include "recovery/results/tagNTDIR.h"

#include <QCoreApplication>
#include <QMutex>
#include <QTreeWidgetItem>

#include <cstdlib>

// Last ids given out, raised before use: the root is 1, the first session 2, the first track 101
// and the first file system 201. OpticalIconPath picks its pictures by these same ranges, so the
// two must change together.
int g_SessionID = 1;
int g_TrackID = 100;
int g_FileSystemID = 200;

namespace {

constexpr uint8_t kFolder = 0x10;
constexpr uint8_t kAudioTrack = 0x40;
constexpr uint8_t kWholeTrack = 0x80;

QString Tr(const char* text)
{
    return QCoreApplication::translate("ScanResults", text);
}

// The resource of a record's icon; null for none.
const char* OpticalIconPath(const tagNTDIR& r)
{
    const unsigned long long id = r.qwEntryId;
    if (id == 0)
        return nullptr;
    if (id < 100)
        return ":/images/CDDVD/session.png";
    if (id < 200)
        return ":/images/CDDVD/track.png";
    // Ids 200 to 499 are taken for file system rows, and from 500 on the attributes and the
    // deleted flag decide.
    if (id < 500) {
        switch (r.bDiscFileSystem) {
        case 0: return ":/images/CDDVD/boot.png";
        case 1: case 4: return ":/images/CDDVD/iso.png";   // 4: Rock Ridge
        case 2: return ":/images/CDDVD/jol.png";
        case 3: return ":/images/CDDVD/udf.png";
        case 5: return ":/images/CDDVD/hfs.png";
        default: return nullptr;
        }
    }
    // A comparison, not a bit test: a byte with 0x40 or 0x80 set passes whatever its lower bits
    // are, as 0x50 does.
    if (r.bAttributes >= kAudioTrack)
        return ":/images/CDDVD/audiotrack.png";
    return r.bEntryFlags & EntryFlag::Deleted ? ":/images/Resources/img_FolderDeleted.png"
                                              : ":/images/Resources/img_Folder.png";
}

// A disc's records are filed by id and by parent. The index by start
// location is left out: it finds the folder a volume engine renames once it
// has read the folder's own record, which a disc's walk never does, and it
// would cost each of a disc's hundreds of thousands of records a further pair.
void IndexAll(tagNTDIR* r)
{
    // The indexes hold the record's address, not a copy, so the record must stay where it is while
    // they are in use.
    const auto id = static_cast<unsigned long>(r->qwEntryId);
    const auto parent = static_cast<unsigned long>(r->qwParentId);
    MultiInsert(pApp.m_hashNTDirById, id, r);
    MultiInsert(pApp.m_hashParentById, id, parent);
    MultiInsert(pApp.m_hashFoundByExt, parent, r);
}

} // namespace

// The item of the newest record of an id that has one: the id index, never a
// walk of the whole tree.
QTreeWidgetItem* ResultsSink::OpticalParentItem(unsigned long long parentId) const
{
    for (tagNTDIR* r : MultiValues(pApp.m_hashNTDirById, static_cast<unsigned long>(parentId)))
        if (r->pTreeItem)
            return r->pTreeItem;
    return nullptr;
}

// Builds a row that belongs to no tree yet; the caller owns it until it is posted. The ids must be
// final by now, since the columns and the icon are taken from them.
QTreeWidgetItem* ResultsSink::NewOpticalItem(const tagNTDIR& r, const QString& text, unsigned int fileSystem) const
{
    auto* item = new QTreeWidgetItem;
    item->setText(0, text);
    item->setText(1, QString::number(r.qwEntryId));
    item->setText(2, QString::number(r.qwParentId));
    item->setText(5, QStringLiteral("1"));
    item->setText(8, QString::number(fileSystem));
    item->setSizeHint(0, QSize(22, 22));
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    // Checked, to agree with the bTreeCheck of 2 that new records receive.
    item->setCheckState(0, Qt::Checked);
    // Each picture is decoded once, not once for every folder of the disc.
    const char* path = OpticalIconPath(r);
    // Records without a picture share the entry of the null path, which stays an empty icon.
    QIcon& icon = m_opticalIcons[path];
    if (path && icon.isNull())
        icon = QIcon(QString::fromLatin1(path));
    item->setIcon(0, icon);
    return item;
}

// Hands the row over together with its intended parent; nothing is attached here. The record must
// be complete, as its deleted flag is read now.
void ResultsSink::PostOpticalChild(QTreeWidgetItem* item, QTreeWidgetItem* parent, const tagNTDIR& r)
{
    TreeChange add{TreeChange::AddChild};
    add.item = item;
    add.parent = parent;
    add.deleted = (r.bEntryFlags & EntryFlag::Deleted) != 0;
    add.lastFontColumn = 2;
    Post(add);
}

// Joins drive name, the word Drive and the disc label: "ABC" with volume "DATA" gives "ABC
// Drive-DATA". Without a selected drive only " Drive" is left, and a blank label drops the dash.
QString OpticalDriveTitle()
{
    QString title;
    QString label;
    const _CD_DRIVE_RECORD* drive = pApp.m_pCDInfo ? pApp.m_pCDInfo->m_pSelectedDrive : nullptr;
    if (drive) {
        // The length is bounded by the array, so a name that fills it without a terminator is not
        // read past its end.
        title = QString::fromUtf8(drive->szDriveName, int(qstrnlen(drive->szDriveName, sizeof drive->szDriveName)));
        if (drive->dwBlankMedia != 0 || drive->bDiscStatus == 0)
            label = Tr("Blank Media");
        else
            label = QString::fromUtf8(drive->szVolumeName, int(qstrnlen(drive->szVolumeName, sizeof drive->szVolumeName)))
                        .trimmed();
    }
    title += QLatin1Char(' ') + Tr("Drive");
    if (!label.isEmpty())
        title += QLatin1Char('-') + label;
    return title;
}

// Starts a new list with the root as both head and tail, and restarts the id counters. If memory
// runs out, the counters are reset but head and tail stay as they were.
void ResultsSink::AddDirTreeRootItem()
{
    QMutexLocker locker(&FoundEntryLock());
    g_SessionID = 1;
    g_TrackID = 100;
    g_FileSystemID = 200;

    const QString title = OpticalDriveTitle();

    // Zero-filled, so the parent id is 0 and the fields not set below start empty.
    auto* root = static_cast<tagNTDIR*>(std::calloc(1, sizeof(tagNTDIR)));
    if (!root)
        return;
    root->qwEntryId = 1;
    root->bAttributes = kFolder;
    root->bEntryFlags = EntryFlag::SecondarySource;
    root->bTreeCheck = 2;
    root->pName = FoundEntryStorage().TakeName(title);
    pApp.m_pNTDirHead = root;
    pApp.m_pNTDirTail = root;

    QTreeWidgetItem* item = NewOpticalItem(*root, title, 0);
    item->setTextAlignment(0, Qt::AlignVCenter);
    // Replaces the session picture that id 1 would otherwise get from its range.
    item->setIcon(0, QIcon(QStringLiteral(":/images/CDDVD/cdroot.png")));
    if (!title.isEmpty())
        item->setToolTip(0, title);
    root->pTreeItem = item;
    pApp.m_pCDRootItem = item;
    MultiInsert(pApp.m_hashNTDirById, 1UL, root);
    MultiInsert(pApp.m_hashFoundByExt, 0UL, root);
    MultiInsert(pApp.m_hashParentById, 1UL, 0UL);

    TreeChange add{TreeChange::AddTopLevel};
    add.item = item;
    add.expand = true;
    add.lastFontColumn = 1;
    Post(add);
    TreeChange shown{TreeChange::RootShown};
    Post(shown);
}

// Adds a session (1), track (101) or file system (201) and writes its new ids into the caller's
// entry too. The parent is the latest one of the level above, so calls must follow the disc's
// order: session 2, tracks 101 and 102 under it, then session 3 with track 103 under that.
void ResultsSink::AddSessionTrackFileToTree(void* entry, unsigned char kind, unsigned char number, const QChar* name)
{
    QMutexLocker locker(&FoundEntryLock());
    auto* e = static_cast<tagNTDIR*>(entry);
    if (!e || !pApp.m_pNTDirTail)
        return;
    e->bTreeCheck = 2;
    QString text;
    switch (kind) {
    case 1:
        text = Tr("Session") + QLatin1Char(' ') + QString::number(number);
        e->qwEntryId = static_cast<uint64_t>(++g_SessionID);
        e->qwParentId = 1;
        break;
    case 101:
        text = Tr("Track") + QLatin1Char(' ') + QString::number(number);
        e->qwEntryId = static_cast<uint64_t>(++g_TrackID);
        e->qwParentId = static_cast<uint64_t>(g_SessionID);
        break;
    case 201:
        text = FoundEntryName::Text(name, 0, false);
        e->qwEntryId = static_cast<uint64_t>(++g_FileSystemID);
        e->qwParentId = static_cast<uint64_t>(g_TrackID);
        break;
    // Other kinds keep the ids the entry came with and get an empty name.
    default:
        break;
    }
    QTreeWidgetItem* item = nullptr;
    // Only a folder whose parent already has a row gets one; other entries are still recorded and
    // indexed, just without a row.
    QTreeWidgetItem* parent = (e->bAttributes & kFolder) ? OpticalParentItem(e->qwParentId) : nullptr;
    if (parent)
        item = NewOpticalItem(*e, text, e->bFileSystem);
    tagNTDIR* r = AppendCopy(*e);
    if (!r) {
        // The row has not been posted yet, so it is still ours to delete.
        delete item;
        return;
    }
    r->pName = FoundEntryStorage().TakeName(text);
    r->pTreeItem = item;
    // Lets the caller reach the list's record from its own entry.
    e->pListCopy = r;
    IndexAll(r);
    if (item)
        PostOpticalChild(item, parent, *r);
}

// Takes the lock and passes on; code that already holds FoundEntryLock calls the Locked form
// directly.
void ResultsSink::AddDirsToTree(void* entry, const QString& name)
{
    QMutexLocker locker(&FoundEntryLock());
    AddDirsToTreeLocked(entry, name);
}

void ResultsSink::AddDirsToTreeLocked(void* entry, const QString& name)
{
    auto* e = static_cast<tagNTDIR*>(entry);
    if (!e || !pApp.m_pNTDirTail)
        return;
    const bool folder = (e->bAttributes & kFolder) != 0;
    // The engine's own string where it holds the stored text already: neither
    // a copy nor a share of it (a locked count up and down) an entry.
    const int length = GetUnicodeFileNameLen(name.constData());
    // False for an empty name, one with a zero inside or one above 255 units: 300 units give a
    // length of 255, so the cut text is used.
    const bool whole = length > 0 && length == name.size();
    const QString shortened = whole ? QString() : FoundEntryName::Text(name);
    const QString& text = whole ? name : shortened;
    // A file the search does not want is taken out of the totals again, so the caller must have
    // counted it before this call. Folders are not filtered.
    if (!folder && RecoverOptions::SpecificSearchActive(pApp.m_bRecoverType)
        && !VerifyForSpecificSearch(text.constData())) {
        pApp.m_nBytesFound -= static_cast<unsigned long long>(e->llFileSize);
        --pApp.m_nFilesFound;
        return;
    }
    e->bTreeCheck = 2;
    QTreeWidgetItem* parent = nullptr;
    // Ordinary files skip the parent lookup, as they get no row.
    if (e->bAttributes & (kFolder | kAudioTrack | kWholeTrack))
        parent = OpticalParentItem(e->qwParentId);
    QTreeWidgetItem* item = nullptr;
    if (parent && folder)
        item = NewOpticalItem(*e, text, pApp.m_pNTDirHead ? pApp.m_pNTDirHead->bFileSystem : 0);
    tagNTDIR* r = AppendCopy(*e);
    if (!r) {
        delete item;
        return;
    }
    if (!folder) {
        // The clock starts with the first file. The increment stands on the left of the || so that
        // every file is counted.
        if (++pApp.m_nFilesAdded == 1 || !pApp.m_timeScan.isValid())
            pApp.m_timeScan = QTime::currentTime();
        ClassifyFile(r, text);
    }
    r->pName = FoundEntryStorage().TakeName(text);
    // An audio or whole-track file has no row of its own and borrows its parent's item, so a set
    // pTreeItem does not prove that the row is the record's own.
    r->pTreeItem = item ? item : (!folder && parent ? parent : nullptr);
    e->pListCopy = r;
    // Files the record under its extension id as well, beside the parent id that IndexAll uses.
    // This comes after ClassifyFile, which is given the same record.
    if (r->bTypeFlags & 0x60 && r->qwExtensionId) {
        MultiInsert(pApp.m_hashFileListByExt, static_cast<unsigned long>(r->qwExtensionId), r);
        MultiInsert(pApp.m_hashFoundByExt, static_cast<unsigned long>(r->qwExtensionId), r);
        MultiInsert(pApp.m_hashParentById, static_cast<unsigned long>(r->qwEntryId),
                    static_cast<unsigned long>(r->qwExtensionId));
    }
    IndexAll(r);
    if (item)
        PostOpticalChild(item, parent, *r);
    // The setting and the size first: the picture check cuts and compares the
    // name's extension, for every file of the disc.
    if (!folder && PreviewDuringScanning() && r->bTypeFlags & 0x60 && r->llFileSize <= 0x200000
        && GetGraphicsFiles(text) == 0x800F3B09ULL) {
        // At most one preview for each elapsed second: a file at 2500 ms asks for second 2, and
        // another at 2900 ms finds 2 noted and asks for nothing. QTime carries no date, so past
        // midnight the difference is negative; hence the test on both sides.
        const long ms = static_cast<long>(pApp.m_timeScan.msecsTo(QTime::currentTime()));
        if (ms <= -1000 || ms >= 1000) {
            const long seconds = ms / 1000;
            if (pApp.m_hashPreviewSeconds.value(seconds, 0) != seconds) {
                pApp.m_hashPreviewSeconds.insert(seconds, seconds);
                RequestRunningPreview(r, 4, text);
            }
            // True from 1800 to 1859 seconds: the noted seconds are dropped and the clock
            // restarts, which keeps the table small.
            if ((seconds % 3600) / 60 == 30) {
                pApp.m_hashPreviewSeconds.clear();
                pApp.m_timeScan = QTime::currentTime();
            }
        }
    }
}

// Gives rows to records of disc file system 5 that were listed before their parent had one, after
// first moving orphans under the latest file system when asked.
void ResultsSink::UpdateParentsForHFS(bool relinkOrphans)
{
    QMutexLocker locker(&FoundEntryLock());
    // Relinking starts at the fifth record; with fewer than five there is nothing to relink.
    tagNTDIR* fifth = pApp.m_pNTDirHead;
    for (int i = 0; i < 4 && fifth; ++i)
        fifth = fifth->pNext;
    if (relinkOrphans && fifth) {
        QSet<unsigned long long> ids;
        for (tagNTDIR* r = fifth; r; r = r->pNext)
            ids.insert(r->qwEntryId);
        // A parent id below 200 means the root, a session or a track and is left alone. An id of
        // 734 that no record from the fifth on carries becomes g_FileSystemID, for example 201.
        // Read as signed, an id with its top bit set is negative and stays too.
        for (tagNTDIR* r = fifth; r; r = r->pNext)
            if (r->bDiscFileSystem == 5 && !ids.contains(r->qwParentId) && static_cast<long long>(r->qwParentId) >= 200)
                r->qwParentId = static_cast<uint64_t>(g_FileSystemID);
    }
    // One pass in list order; the first record of an id is the parent.
    QHash<unsigned long long, tagNTDIR*> firstById;
    for (tagNTDIR* r = pApp.m_pNTDirHead; r; r = r->pNext)
        if (!firstById.contains(r->qwEntryId))
            firstById.insert(r->qwEntryId, r);
    // A row made here serves as parent for records later in the list, so a whole chain is filled
    // in one pass if parents come first. Records that have an item are skipped, so a second call
    // adds no duplicates.
    for (tagNTDIR* r = pApp.m_pNTDirHead; r; r = r->pNext) {
        if (r->bDiscFileSystem != 5 || !(r->bAttributes & (kFolder | kAudioTrack | kWholeTrack)) || r->pTreeItem)
            continue;
        tagNTDIR* p = firstById.value(r->qwParentId);
        if (!p || !p->pTreeItem)
            continue;
        QTreeWidgetItem* item =
            NewOpticalItem(*r, FoundEntryName::Text(reinterpret_cast<const QChar*>(r->pName), 0, false), r->bFileSystem);
        r->pTreeItem = item;
        PostOpticalChild(item, p->pTreeItem, *r);
    }
}

// Compares the stored form of the name, cut to 255 units; an empty name stays empty instead of
// turning into an id.
bool ResultsSink::VerifyForSpecificSearch(const QChar* name)
{
    return RecoverOptions::IsWanted(FoundEntryName::Text(name, 0, false), pApp.m_pWantedExtHead);
}

int ResultsSink::GetUnicodeFileNameLen(const QChar* name)
{
    // The leading :: selects the free function; without it this method would call itself.
    return ::GetUnicodeFileNameLen(name);
}

// CD mode comes before any edition check and gives 5. The photo edition gives 2 for a drive with
// no parent and one of four disk types, and otherwise the drive's own code, as the data edition
// does. No drive, or another edition, gives 0.
unsigned int ResultsSink::GetFileSystemOfSelectedDrive()
{
    if (pApp.m_bCDMode)
        return 5;
    const tagDriveInfo* drive = pApp.m_pCurrentDrive;
    if (pApp.m_nEdition == kPhotoEdition) {
        if (drive && drive->dwParentId == 0
            && (drive->dwDiskType == 1 || drive->dwDiskType == 5 || drive->dwDiskType == 8 || drive->dwDiskType == 9))
            return 2;
        return drive ? drive->bFileSystem : 0;
    }
    if (pApp.m_nEdition == kDataEdition)
        return drive ? drive->bFileSystem : 0;
    return 0;
}
