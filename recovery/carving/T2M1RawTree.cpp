#include "recovery/carving/T2M1RawTree.h"

#include "recovery/carving/RawTreeSink.h"
#include "recovery/carving/WholeDiskRawTree.h"
#include "recovery/carving/tagRawHit.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/results/tagNTDIR.h"

#include <QCoreApplication>

#include <cstring>
#include <vector>

namespace {

constexpr unsigned long long kRoot = 2;

QString TypeNameOf(const tagRawHit& hit)
{
    int units = 0;
    while (units < 15 && hit.szTypeName[units] != 0)
        ++units;
    return QString(reinterpret_cast<const QChar*>(hit.szTypeName), units);
}

std::vector<QChar> NameBuffer(const QString& name)
{
    std::vector<QChar> units(name.begin(), name.end());
    units.push_back(QChar(0));
    return units;
}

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

long long T2M1RawTree::TakeId()
{
    return m_nextId--;
}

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
    const QString typeName = TypeNameOf(hit);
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
        std::vector<QChar> text = NameBuffer(QCoreApplication::translate("T2M1ChipEngine", "Raw Data"));
        m_sink.SetDirToTree(&rawData, text.data(), kFileSystemCode);
        ++pApp.m_nFoldersFound;
        ++pApp.m_nEntriesFound;
        m_sink.SetStatusMsg(false);
    }

    RawTypeFolders::Folder& folder = m_folders.FolderFor(typeName, [&](RawTypeFolders::Folder& made) {
        made.id = static_cast<unsigned long long>(TakeId());
        made.parentId = categoryNode;
        tagNTDIR record = MadeUpFolder(made.id, made.parentId, category);
        std::vector<QChar> text = NameBuffer(made.name);
        m_sink.SetDirToTree(&record, text.data(), kFileSystemCode);
        ++pApp.m_nFoldersFound;
        ++pApp.m_nEntriesFound;
        m_sink.SetStatusMsg(false);
    });

    tagNTDIR record{};
    record.llFileSize = hit.llSize;
    record.qwStartLocation = hit.qwCluster;
    record.qwEntryId = static_cast<unsigned long long>(TakeId());
    record.qwParentId = folder.id;
    record.bEntryFlags = EntryFlag::SecondarySource;
    record.bAttributes = 0x20;
    record.qwCreateDate = hit.dwCreateDate;
    record.qwCreateTime = hit.dwCreateTime;
    record.bTypeFlags = hit.bCameraModelKnown ? 0x10 : 0;
    record.bCameraModel = hit.bCameraModel;
    record.bFileSystem = kFileSystemCode;
    tagExtentInfo extra{};
    std::memcpy(&extra, hit.byCarveExtra, sizeof extra);
    if (extra.dwPreviewOffset || extra.dwPreviewLength || extra.nThumbnailOffset || extra.nThumbnailLength) {
        record.bExtraKind = 8;
        record.pCarveExtra = &extra;
    }

    QString fileName;
    if (name) {
        int units = 0;
        while (units < 255 && !name[units].isNull())
            ++units;
        fileName = QString(name, units);
    } else {
        fileName = QString::number(static_cast<long long>(hit.qwCluster)) + QLatin1Char('.') + typeName;
    }
    ++pApp.m_nFilesFound;
    ++pApp.m_nEntriesFound;
    pApp.m_nBytesFound += static_cast<unsigned long long>(hit.llSize);
    if (pApp.m_nRawFilesAdded < 101 || pApp.m_nRawFilesAdded % 2048 == 0)
        m_sink.FileFoundForPID();
    ++pApp.m_nRawFilesAdded;
    std::vector<QChar> units = NameBuffer(fileName);
    m_sink.SetDirToTree(&record, units.data(), kFileSystemCode);
    m_sink.SetStatusMsg(false);
}
