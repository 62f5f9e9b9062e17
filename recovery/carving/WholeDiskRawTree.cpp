/*
 * Puts carved files into the result tree, below one folder per file type. A hit's type name picks
 * the folder, which gets its own record under a category chosen by kind; the file's record then
 * names that folder as its parent. Folders and files draw their ids from one counter, and the
 * totals in pApp grow with each record, so a folder has to be registered before its first file.
 * RawHitOf goes the other way and builds a hit from a record.
 */
#include "recovery/carving/WholeDiskRawTree.h"

#include "recovery/carving/RawTreeSink.h"
#include "recovery/carving/tagRawHit.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/results/tagNTDIR.h"

#include <QCoreApplication>

#include <cstring>
#include <vector>

QString RawTypeNameOf(const tagRawHit& hit)
{
    int units = 0;
    // The limit comes first, so a name that fills all 15 units without a terminator is not read
    // past them.
    while (units < 15 && hit.szTypeName[units] != 0)
        ++units;
    return QString(reinterpret_cast<const QChar*>(hit.szTypeName), units);
}

// Makes a writable, null-terminated copy for SetDirToTree, which takes a bare pointer. An empty
// name still yields one unit, the terminator, so data() has something to point at. The caller must
// keep the vector until that call is done.
std::vector<QChar> TreeNameBuffer(const QString& name)
{
    std::vector<QChar> units(name.begin(), name.end());
    units.push_back(QChar(0));
    return units;
}

void HandOverCarvedFile(RawTreeSink& sink, const tagRawHit& hit, const QChar* name, unsigned long long id,
                        unsigned long long parentId, unsigned int fileSystem)
{
    tagNTDIR record{};
    // The whole size: a carved file of 4 GiB or more keeps its length.
    record.llFileSize = hit.llSize;
    record.qwStartLocation = hit.qwCluster;
    record.qwEntryId = id;
    record.qwParentId = parentId;
    record.bEntryFlags = EntryFlag::SecondarySource;
    record.bAttributes = 0x20;
    record.qwCreateDate = hit.dwCreateDate;
    record.qwCreateTime = hit.dwCreateTime;
    // RawHitOf tests this same bit to restore bCameraModelKnown, so the two must change together.
    record.bTypeFlags = hit.bCameraModelKnown ? 0x10 : 0;
    record.bCameraModel = hit.bCameraModel;
    record.bFileSystem = fileSystem;
    tagExtentInfo extra{};
    std::memcpy(&extra, hit.byCarveExtra, sizeof extra);
    if (extra.dwPreviewOffset || extra.dwPreviewLength || extra.nThumbnailOffset || extra.nThumbnailLength) {
        record.bExtraKind = 8;
        // This points at a local, so the record's pointer is good only until this function
        // returns. That is why extra is declared outside the block.
        record.pCarveExtra = &extra;
    }

    QString fileName;
    if (name) {
        int units = 0;
        while (units < 255 && !name[units].isNull())
            ++units;
        fileName = QString(name, units);
    } else {
        // A hit without a name is called after its start: cluster 2048 and type "nef" give
        // "2048.nef".
        fileName = QString::number(static_cast<long long>(hit.qwCluster)) + QLatin1Char('.') + RawTypeNameOf(hit);
    }
    ++pApp.m_nFilesFound;
    ++pApp.m_nEntriesFound;
    pApp.m_nBytesFound += static_cast<unsigned long long>(hit.llSize);
    // The count is tested before it grows: the first 101 files are each announced, after that only
    // one in 2048, starting with file 2049.
    if (pApp.m_nRawFilesAdded < 101 || pApp.m_nRawFilesAdded % 2048 == 0)
        sink.FileFoundForPID();
    ++pApp.m_nRawFilesAdded;
    std::vector<QChar> units = TreeNameBuffer(fileName);
    sink.SetDirToTree(&record, units.data(), fileSystem);
}

void WholeDiskRawTree::ReportEntries()
{
    m_sink.ProcessInfo(QString::number(pApp.m_nEntriesFound) + QLatin1Char(' ')
                       + QCoreApplication::translate("CDosPartition", "Entries Found"));
}

void WholeDiskRawTree::AddRawFilesAndFoldersForHDD(const tagRawHit& hit, const QChar* name, unsigned char kind)
{
    pApp.m_pResultsWindow = pApp.m_pScanResults;
    const QString typeName = RawTypeNameOf(hit);
    // Kinds count from 1, so kind 1 maps to kRawCategoryRoot itself and kind 3 to two above it.
    const unsigned long long categoryRoot = kRawCategoryRoot + kind - 1;

    RawTypeFolders::Folder& folder = m_folders.FolderFor(typeName, [&](RawTypeFolders::Folder& made) {
        // The root item counts as an entry and a folder of its own. For the first file of an empty
        // result, m_nEntriesFound becomes 1 for the root, 2 for the type folder and 3 for the
        // file.
        if (pApp.m_nEntriesFound == 0) {
            pApp.m_nEntriesFound = 1;
            ++pApp.m_nFoldersFound;
            m_sink.AddDirTreeRootItem(kFileSystemCode);
            m_sink.SetStatusMsg(false);
            ReportEntries();
        }
        made.id = m_nNextId++;
        made.parentId = categoryRoot;
        tagNTDIR record{};
        record.qwStartLocation = made.id;
        record.qwEntryId = made.id;
        record.qwParentId = made.parentId;
        record.bEntryFlags = EntryFlag::SecondarySource;
        record.bAttributes = 0x10;
        record.bRawFolderKind = kind;
        record.bFileSystem = kFileSystemCode;
        ++pApp.m_nFoldersFound;
        ++pApp.m_nEntriesFound;
        std::vector<QChar> folderName = TreeNameBuffer(made.name);
        m_sink.SetDirToTree(&record, folderName.data(), kFileSystemCode);
        ReportEntries();
        m_sink.SetStatusMsg(false);
    });

    HandOverCarvedFile(m_sink, hit, name, m_nNextId++, folder.id, kFileSystemCode);
    ReportEntries();
    m_sink.SetStatusMsg(false);
}

tagRawHit RawHitOf(const tagNTDIR& record, const tagExtentInfo& extra, const QChar* typeName, long long sector)
{
    tagRawHit hit;
    int units = 0;
    while (units < 255 && !typeName[units].isNull())
        ++units;
    // Names of up to 14 units are kept whole and longer ones are cut to 15, the most that
    // RawTypeNameOf reads back.
    const int kept = units <= 14 ? units : 15;
    for (int i = 0; i < kept; ++i)
        hit.szTypeName[i] = typeName[i].unicode();
    hit.qwCluster = static_cast<uint64_t>(sector);
    hit.llSize = record.llFileSize;
    // Only the low 32 bits fit here: 5368709120 bytes become 1073741824. llSize holds the full
    // length.
    hit.dwSize = static_cast<uint32_t>(record.llFileSize);
    hit.dwCreateDate = static_cast<uint32_t>(record.qwCreateDate);
    hit.dwCreateTime = static_cast<uint32_t>(record.qwCreateTime);
    std::memcpy(hit.byCarveExtra, &extra, sizeof hit.byCarveExtra);
    hit.bCameraModelKnown = (record.bTypeFlags & 0x10) ? 1 : 0;
    hit.bCameraModel = record.bCameraModel;
    return hit;
}
