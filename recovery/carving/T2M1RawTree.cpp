/*
 * Files the hits of a raw scan into the result tree, handing folders and files to the sink as they
 * come. Each hit first gets its missing parents, from the tree root over Raw Data to the folder of
 * its type, and is then handed over as a file. A flag and the folder list remember what was added,
 * while the id counter and the found counts are shared with code outside the class.
 */
#include "recovery/carving/T2M1RawTree.h"

#include "recovery/carving/RawTreeSink.h"
#include "recovery/carving/WholeDiskRawTree.h"
#include "recovery/carving/tagRawHit.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/results/tagNTDIR.h"

#include <QCoreApplication>

#include <vector>

namespace {

constexpr unsigned long long kRoot = 2;

tagNTDIR MadeUpFolder(unsigned long long id, unsigned long long parent, unsigned char category)
{
    tagNTDIR record{};
    record.qwStartLocation = id;
    record.qwEntryId = id;
    record.qwParentId = parent;
    record.bEntryFlags = EntryFlag::SecondarySource;
    record.bAttributes = 0x10;
    record.bRawFolderKind = category;
    record.bFileSystem = T2M1RawTree::kFileSystemCode;
    return record;
}

} // namespace

// Ids fall: with the counter at 1000 and no folders yet, Raw Data gets 1000, the type folder 999
// and the file 998.
long long T2M1RawTree::TakeId()
{
    return m_nextId--;
}

// The id counter runs on. Without this call a second scan would add no Raw Data folder.
void T2M1RawTree::Reset()
{
    m_bRawRootAdded = false;
    m_folders.Clear();
}

void T2M1RawTree::AddRawFilesAndFoldersForHDD(const tagRawHit& hit, const QChar* name, unsigned char category)
{
    pApp.m_pResultsWindow = pApp.m_pScanResults;
    if (category < 1 || category > 7)
        category = 7;
    const QString typeName = RawTypeNameOf(hit);
    // Category 1 gives the first category node itself and 7 the one six above it.
    const unsigned long long categoryNode = WholeDiskRawTree::kRawCategoryRoot + category - 1;

    if (pApp.m_nEntriesFound == 0) {
        pApp.m_nEntriesFound = 1;
        ++pApp.m_nFoldersFound;
        m_sink.AddDirTreeRootItem(kFileSystemCode);
        m_sink.SetStatusMsg(false);
    }
    if (!m_bRawRootAdded) {
        m_bRawRootAdded = true;
        tagNTDIR rawData = MadeUpFolder(static_cast<unsigned long long>(TakeId()), kRoot, 0);
        std::vector<QChar> text = TreeNameBuffer(QCoreApplication::translate("T2M1ChipEngine", "Raw Data"));
        m_sink.SetDirToTree(&rawData, text.data(), kFileSystemCode);
        ++pApp.m_nFoldersFound;
        ++pApp.m_nEntriesFound;
        m_sink.SetStatusMsg(false);
    }

    // The id is set before the record is built from it, and the carved file below names it as its
    // parent.
    RawTypeFolders::Folder& folder = m_folders.FolderFor(typeName, [&](RawTypeFolders::Folder& made) {
        made.id = static_cast<unsigned long long>(TakeId());
        made.parentId = categoryNode;
        tagNTDIR record = MadeUpFolder(made.id, made.parentId, category);
        std::vector<QChar> text = TreeNameBuffer(made.name);
        m_sink.SetDirToTree(&record, text.data(), kFileSystemCode);
        ++pApp.m_nFoldersFound;
        ++pApp.m_nEntriesFound;
        m_sink.SetStatusMsg(false);
    });

    HandOverCarvedFile(m_sink, hit, name, static_cast<unsigned long long>(TakeId()), folder.id, kFileSystemCode);
    m_sink.SetStatusMsg(false);
}
