/*
 * Builds the views of the last scanned session from its volume descriptors and adds them to the
 * results tree. FillAllPVDSVD runs the order: the primary volume, its Rock Ridge view, the
 * supplementary volume, the boot record and last the older file systems. For a volume,
 * CopyDescriptor fills the session's record, AddRoot starts the view and FillRootDirAndPathTables
 * then walks the record. The steps share m_pSessionTail and the counters in pApp, and a stop
 * request is checked between the stages.
 */
#include "recovery/filesystems/optical/CDFilesys.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/optical/CCDInfo.h"
#include "recovery/filesystems/optical/IsoBytes.h"
#include "recovery/filesystems/optical/OpticalViewTitle.h"
#include "recovery/results/OpticalTree.h"
#include "recovery/results/ScanResults.h"
#include "recovery/results/tagNTDIR.h"

#include <cstring>
#include <vector>

namespace {

constexpr int kSector = 2048;
constexpr int kBuffer = 2352;   // room for any kind of one sector

void CopyField(char* field, int size, const unsigned char* from, int length)
{
    std::memset(field, 0, size_t(size));
    // Copies at most size - 1 bytes, so the zero set above always ends the text: 32 bytes go into
    // a field of 33.
    std::memcpy(field, from, size_t(std::min(length, size - 1)));
}

} // namespace

void CDFilesys::ReportReadError(const QString& prefix, uint64_t sector)
{
    emit ProcessInfo(prefix + tr("Disk Read Error on sector no ") + QString::number(sector));
}

void CDFilesys::CopyDescriptor(const unsigned char* d, _VOL_DESCRIPTOR_RECORDS* r)
{
    // Has to come before the memset, which sets the pPathTable and pDirectories pointers to null
    // and so loses whatever lists they still hold.
    CleanVolDesc(r);
    std::memset(r, 0, sizeof *r);
    r->bType = d[0];
    CopyField(r->szStandard, 6, d + 1, 5);
    r->bVersion = d[6];
    CopyField(r->szSystem, 33, d + 8, 32);
    CopyField(r->szVolume, 33, d + 40, 32);
    r->dwVolumeSpace = IsoLe32(d + 80);
    r->wVolumeSetSize = IsoLe16(d + 120);
    r->wSequence = IsoLe16(d + 124);
    r->wBlockSize = IsoLe16(d + 128);
    r->dwPathTableSize = IsoLe32(d + 132);
    r->dwLPathTable = IsoLe32(d + 140);
    r->dwOptionalLPathTable = IsoLe32(d + 144);
    // The M path table location is stored big-endian, unlike the L locations above.
    r->dwMPathTable = IsoBe32(d + 148);
    std::memcpy(r->abyRootRecord, d + 156, 34);
    CopyField(r->szPreparer, 129, d + 446, 128);
    CopyField(r->szApplication, 129, d + 574, 128);
    for (int i = 0; i < 4; ++i)
        std::memcpy(r->abyDates[i], d + 813 + 17 * i, 17);
    r->bFileStructureVersion = d[881];
}

void CDFilesys::AddRoot(const QString& name, unsigned char type, uint64_t start)
{
    m_viewTitle = name;
    // Title and path belong to one view, so AddRoot has to come before the walk that fills it.
    m_walkPath.clear();
    tagNTDIR entry{};
    entry.bAttributes = 0x10;
    entry.llFileSize = kSector;
    entry.qwStartLocation = start;
    // Callers pass 1 for ISO 9660, 2 for Joliet or ISO 9660:1999, 4 for Rock Ridge and 0 for the
    // boot view.
    entry.bDiscFileSystem = type;
    FillEntry(entry);
    ++pApp.m_nFoldersFound;
    ++pApp.m_nEntriesFound;
    pApp.m_pResultsWindow->AddSessionTrackFileToTree(&entry, 201, 0, name.constData());
    emit SetStatusMsg(false);
}

void CDFilesys::FillAllPVDSVD()
{
    pApp.m_pResultsWindow = pApp.m_pScanResults;
    _CD_SESSION_SCAN_RECORD* scan = m_pSessionTail;
    if (!scan || !pApp.m_pResultsWindow)
        return;
    _CD_SESSION_INFO& s = scan->session;
    std::vector<unsigned char> sector(kBuffer);
    if (!s.dwPrimaryCount && !s.dwSupplementaryCount && !s.nUdfSeen)
        m_nBlankNotice = 1;   // blank or corrupt: the advanced scan is left to the user

    if (s.dwPrimaryCount && !Stopped()) {
        const uint32_t at = s.dwPrimarySectors[0];
        // A sector that reads well but holds no primary descriptor is reported as a read error
        // too. The supplementary volume is still tried afterwards.
        if (!ReadIso(at, 1, sector.data()) || sector[0] != 1 || std::memcmp(sector.data() + 1, "CD001", 5) != 0) {
            ReportReadError(QStringLiteral("PVD "), at);
        } else {
            CopyDescriptor(sector.data(), &scan->pvd);
            const QString volume = QString::fromLatin1(scan->pvd.szVolume).trimmed();
            AddRoot(OpticalViewTitle(volume, QStringLiteral("ISO 9660"), QStringLiteral("ISO Volume")), 1, at);
            const _VOL_DESCRIPTOR_RECORDS& p = scan->pvd;
            // With all four values zero there is nothing to walk; the root added above stays in
            // the tree without contents.
            const bool empty = !p.dwPathTableSize && !p.dwVolumeSpace && !p.wBlockSize && !p.abyRootRecord[0];
            if (!empty && !Stopped()) {
                const bool rockRidge = CheckForRockRidge(&scan->pvd);
                // The Rock Ridge and Joliet views to come list this view's
                // files twice again.
                m_bGrowIdIndexesAhead = rockRidge && s.dwSupplementaryCount && s.dwPrimaryRoot != s.dwSupplementaryRoot;
                FillRootDirAndPathTables(&scan->pvd, 0);
                m_bGrowIdIndexesAhead = false;
                if (!Stopped() && rockRidge) {
                    // The Joliet view to come lists the same files.
                    m_nViewsAhead = s.dwSupplementaryCount && s.dwPrimaryRoot != s.dwSupplementaryRoot ? 2 : 1;
                    // `sector` still holds the primary descriptor, so it is not read again. The
                    // fresh copy empties the record's lists before the second walk of the same
                    // tree.
                    CopyDescriptor(sector.data(), &scan->pvd);
                    AddRoot(OpticalViewTitle(volume, QStringLiteral("Rock Ridge"), QStringLiteral("RockRidge Volume")), 4,
                            at);
                    FillRootDirAndPathTables(&scan->pvd, 1);
                }
            }
        }
    }
    if (s.dwSupplementaryCount && !Stopped()) {
        const uint32_t at = s.dwSupplementarySectors[0];
        if (!ReadIso(at, 1, sector.data()) || sector[0] != 2 || std::memcmp(sector.data() + 1, "CD001", 5) != 0) {
            ReportReadError(QStringLiteral("SVD "), at);
        } else {
            CopyDescriptor(sector.data(), &scan->svd);
            // With equal roots the supplementary descriptor leads to the tree already listed, so
            // its record is filled but gets no view.
            if (s.dwPrimaryRoot != s.dwSupplementaryRoot) {
                if (sector[6] == 2) {
                    // The enhanced descriptor of a level-4 disc (version 2):
                    // its own tree, named in the writer's 8-bit characters.
                    const QString volume = QString::fromLatin1(reinterpret_cast<const char*>(sector.data() + 40), 32)
                                               .trimmed();
                    AddRoot(OpticalViewTitle(volume, QStringLiteral("ISO 9660:1999"), QStringLiteral("ISO 9660:1999 Volume")),
                            2, at);
                } else {
                    // The Joliet volume identifier is UCS-2 big-endian.
                    const QString volume = IsoUcs2Name(sector.data() + 40, 32).trimmed();
                    AddRoot(OpticalViewTitle(volume, QStringLiteral("Joliet"), QStringLiteral("JOLIET Volume")), 2, at);
                }
                FillRootDirAndPathTables(&scan->svd, 0);
            }
        }
    }
    if (s.nBootRecord && !Stopped())
        ReadBootRecord();
    const _CD_DRIVE_RECORD* drive = pApp.m_pCDInfo->m_pSelectedDrive;
    // Comes last because the descriptors found there overwrite the pvd and svd records the views
    // above were built from.
    if (drive->nOldFileSystem && !Stopped())
        ReadOldFileSystem(drive->dwTableSector);
}

void CDFilesys::ReadBootRecord()
{
    _CD_SESSION_SCAN_RECORD* scan = m_pSessionTail;
    _CD_SESSION_INFO& s = scan->session;
    if (s.dwBootRecordSector != 17)
        return;
    std::vector<unsigned char> sector(kBuffer);
    if (!ReadIso(17, 1, sector.data())) {
        ReportReadError(QStringLiteral("BVD "), 17);
        return;
    }
    _BOOT_RECORD& b = scan->bvd;
    std::memset(&b, 0, sizeof b);
    b.bType = sector[0];
    CopyField(b.szStandard, 6, sector.data() + 1, 5);
    b.bVersion = sector[6];
    CopyField(b.szBootSystem, 33, sector.data() + 7, 32);
    b.dwCatalogSector = IsoLe32(sector.data() + 71);
    AddRoot(QStringLiteral("Bootable Disc"), 0, 17);
    // Taken right after AddRoot, as the parent id of the two files added below.
    const uint64_t bootRoot = uint64_t(g_FileSystemID);
    // The catalogue overwrites the boot record in `sector`, so the fields of that record have to
    // be copied before this read. If it fails, the boot root stays without files.
    if (!ReadIso(b.dwCatalogSector, 1, sector.data())) {
        ReportReadError(QStringLiteral("BVD "), b.dwCatalogSector);
        return;
    }
    b.bHeaderId = sector[0];
    b.bPlatform = sector[1];
    CopyField(b.szIdString, 25, sector.data() + 4, 24);
    b.abyKey[0] = sector[30];
    b.abyKey[1] = sector[31];
    b.bBootIndicator = sector[32];
    b.bMediaType = sector[33];
    b.dwLoadRba = IsoLe32(sector.data() + 40);

    QByteArray id;
    // Skips zero bytes instead of stopping at the first, so characters behind a gap still reach
    // the image name.
    for (int i = 0; i < 24; ++i)
        if (b.szIdString[i])
            id += b.szIdString[i];
    static const int64_t sizes[] = {2048, 1228800, 1474560, 2949120, 2048000};
    // The media type is the index into `sizes`: type 2 gives 1474560 bytes. From 5 on the size is
    // 0, which also keeps the index inside the table.
    const int64_t imageSize = b.bMediaType < 5 ? sizes[b.bMediaType] : 0;
    struct Item
    {
        QString name;
        uint64_t start;
        int64_t size;
    };
    const Item items[] = {
        {QStringLiteral("BootCatalog.cat"), b.dwCatalogSector, kSector},
        {id.isEmpty() ? QStringLiteral("BootImage.img") : QString::fromLatin1(id) + QStringLiteral(".img"), b.dwLoadRba,
         imageSize},
    };
    for (const Item& item : items) {
        // Saved as files, so they are files.
        tagNTDIR entry{};
        entry.bAttributes = 0x20;
        entry.llFileSize = item.size;
        entry.qwStartLocation = item.start;
        entry.qwEntryId = m_nNextEntryId++;
        entry.qwParentId = bootRoot;
        FillEntry(entry);
        ++pApp.m_nFilesFound;
        ++pApp.m_nEntriesFound;
        // The image counts with its size from the table, so one of unknown media type adds nothing
        // to the total.
        pApp.m_nBytesFound += uint64_t(item.size);
        pApp.m_pResultsWindow->AddDirsToTree(&entry, item.name);
        emit SetProgressValue(static_cast<unsigned long>(++pApp.m_nProgressCount));
        emit ProcessInfo(QString::number(pApp.m_nEntriesFound) + QLatin1Char(' '));
    }
}
