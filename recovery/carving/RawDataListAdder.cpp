/*
 * Turns a scan's linked list of raw hits into folder and file entries, handed to the engine
 * through RawListTarget. Progress is set up first, then the root folder is made, then the hits are
 * taken in list order. Each hit finds its type folder, fills a fresh record and is handed over. A
 * folder must exist before its files, because they carry its id as their parent.
 */
#include "recovery/carving/RawDataListAdder.h"

#include "recovery/carving/RawTypeFolders.h"
#include "recovery/carving/tagRawHit.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/results/tagNTDIR.h"
#include "recovery/core/UnitText.h"

#include <QCoreApplication>

#include <cstring>

namespace {

QString Tr(const char* text)
{
    return QCoreApplication::translate("CDosPartition", text);
}

// Reads at most 15 UTF-16 units, so a name without a terminating zero still ends.
QString TypeNameOf(const tagRawHit& hit)
{
    int units = 0;
    while (units < 15 && hit.szTypeName[units] != 0)
        ++units;
    return QString(reinterpret_cast<const QChar*>(hit.szTypeName), units);
}

} // namespace

void AddRawFilesAndFolders(const RawHitList& hits, RawListTarget& target, const RawListRules& rules)
{
    target.ProcessInfo(Tr("Scanning Raw files"));
    if (rules.hfsPhase) {
        pApp.m_strPhaseText = QCoreApplication::translate("MacFileSys", "Phase 3 of 4");
        pApp.m_nPhaseCode = 5;
        target.SetMaxProgressValue(static_cast<unsigned long>(hits.m_nRawHitCount));
    } else {
        target.SetMaxProgressValue(static_cast<unsigned long>(hits.m_nRawHitCount + target.FolderKeyCount()));
    }
    pApp.m_nProgressCount = 0;
    // Leaves before an id is taken, so an empty list makes no "Raw Data" folder.
    if (!hits.m_pRawHitHead || pApp.m_bStopProcess)
        return;

    const unsigned long long rawDataId = target.NextId();
    target.AddRawFolder(rawDataId, rules.rawDataParent, Tr("Raw Data"), true);

    RawTypeFolders folders;
    for (const tagRawHit* hit = hits.m_pRawHitHead; hit; hit = hit->pNext) {
        const QString typeName = TypeNameOf(*hit);
        // The callback runs only for a new folder, which thus gets its id before the file does.
        const RawTypeFolders::Folder& folder = folders.FolderFor(typeName, [&](RawTypeFolders::Folder& made) {
            made.id = target.NextId();
            made.parentId = rawDataId;
            target.AddRawFolder(made.id, made.parentId, made.name, false);
        });

        // Zeroed for each hit, since several fields below are set only under a condition.
        tagNTDIR record{};
        // The whole size: a carved file of 4 GiB or more keeps its length.
        record.llFileSize = hit->llSize;
        record.qwStartLocation = hit->qwCluster;
        record.qwEntryId = target.NextId();
        record.qwParentId = folder.id;
        record.bEntryFlags = EntryFlag::SecondarySource;
        record.bAttributes = 0x20;
        record.qwCreateDate = hit->dwCreateDate;
        record.qwCreateTime = hit->dwCreateTime;
        record.bTypeFlags = hit->bCameraModelKnown ? 0x10 : 0;
        record.bCameraModel = hit->bCameraModel;
        record.bFileSystem = rules.fileSystemCode;
        if (rules.sectorInCluster)
            record.wSectorInCluster = hit->wSectorInCluster;
        if (rules.hfsPhase)
            record.bTreeCheck = 2;
        tagExtentInfo extra{};
        // Copying the raw bytes into a typed local avoids alignment trouble.
        std::memcpy(&extra, hit->byCarveExtra, sizeof extra);
        if (extra.dwPreviewOffset || extra.dwPreviewLength || extra.nThumbnailOffset || extra.nThumbnailLength) {
            record.bExtraKind = 8;
            // Points at a local of this loop pass, so the pointer is good only during the
            // hand-over below.
            record.pCarveExtra = &extra;
        }
        // Without a long name, cluster 1234 of type "jpg" becomes "1234.jpg".
        const QString name = hit->pLongName
                                 ? UnitText(hit->pLongName)
                                 : QString::number(hit->qwCluster) + QLatin1Char('.') + typeName;
        target.AddFilesEntry(&record, name);
        ++pApp.m_nProgressCount;
        target.SetProgressValue(static_cast<unsigned long>(pApp.m_nProgressCount));
        // Tested after the hand-over, so the current hit is always completed and counted.
        if (pApp.m_bStopProcess)
            break;
    }
}
