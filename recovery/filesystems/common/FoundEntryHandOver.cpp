/*
 * Takes a found file's record from a file-system engine and adds a copy of it to the program-wide
 * list of found entries. HandOverFoundEntry applies the by-type filter, makes the root entry when
 * the list is empty, corrects parent and size, probes photos for an embedded preview, then appends
 * the copy and updates the counters in pApp. What differs between engines arrives in
 * HandOverRules, whose callbacks locate, read and check the sector. The list and counters change
 * under FoundEntryLock, while the sector probe runs outside it.
 */
#include "recovery/filesystems/common/FoundEntryHandOver.h"

#include "recovery/carving/SignatureCarver.h"
#include "recovery/core/Edition.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/ScanSettings.h"
#include "recovery/filetypes/ExtensionCatalogue.h"
#include "recovery/filetypes/MultiHash.h"
#include "recovery/filetypes/RecoverOptions.h"
#include "recovery/filetypes/tagAppendHdrFile.h"
#include "recovery/results/FoundEntryName.h"
#include "recovery/results/ScanResults.h"
#include "recovery/results/tagNTDIR.h"

#include <QMutexLocker>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr uint8_t kFolder = 0x10;
constexpr long long kPreviewLimit = 2097152;

QString NameText(const QChar* name)
{
    return name ? QString(name, GetUnicodeFileNameLen(name)) : QString();
}

// The signature check of a photo's first data sector, run on the caller's
// record; the block it fills goes to the list copy.
tagExtentInfo* ThumbnailBlock(const HandOverRules& rules, tagNTDIR* entry, const QString& name)
{
    if (!rules.firstDataSector || !rules.readSector || !rules.signatureCheck)
        return nullptr;
    if (!SignatureCarver::IsExtensionForThumbnail(name))
        return nullptr;
    const long long sector = rules.firstDataSector(*entry);
    if (sector == 0)
        return nullptr;
    // One sector of the volume: a multiplier of 8 gives 4096 bytes, and 0 is treated as 1, giving
    // 512.
    std::vector<unsigned char> buffer((rules.sectorMultiplier ? rules.sectorMultiplier : 1) * 512u, 0);
    rules.readSector(sector, buffer.data());
    // The check writes through pCarveExtra, so a block is attached for the call. It must start
    // zeroed, because any non-zero field among the three tested below counts as a preview found.
    entry->pCarveExtra = static_cast<tagExtentInfo*>(std::calloc(1, sizeof(tagExtentInfo)));
    if (!entry->pCarveExtra)
        return nullptr;
    rules.signatureCheck(buffer.data(), entry, sector);
    tagExtentInfo* copy = nullptr;
    const tagExtentInfo& found = *entry->pCarveExtra;
    if (found.dwPreviewOffset || found.dwPreviewLength || found.nThumbnailOffset) {
        copy = static_cast<tagExtentInfo*>(std::malloc(sizeof(tagExtentInfo)));
        if (copy)
            std::memcpy(copy, entry->pCarveExtra, sizeof(tagExtentInfo));
    }
    // The caller's record must not keep a pointer to the freed block. The returned copy is owned
    // by whoever called this function.
    std::free(entry->pCarveExtra);
    entry->pCarveExtra = nullptr;
    return copy;
}

}  // namespace

std::function<void(unsigned char*, tagNTDIR*, long long)> CarverSignatureCheck(SignatureCarver& carver)
{
    // The carver is captured by reference and must outlive the returned function. The local
    // results of the comparison are dropped; what counts is what it writes into the entry.
    return [&carver](unsigned char* sector, tagNTDIR* entry, long long sectorNumber) {
        if (!carver.m_pRawFileSys)
            return;
        QChar typeName[260] = {};
        int measuring = 0;
        bool exact = false;
        carver.CompareFilesList(sector, typeName, 0, &measuring, entry, sectorNumber, 0, &exact);
    };
}

bool SpecificSearchInForce()
{
    return RecoverOptions::SpecificSearchActive(pApp.m_bRecoverType);
}

bool VerifyForSpecificSearch(const QChar* name)
{
    return RecoverOptions::IsWanted(NameText(name), pApp.m_pWantedExtHead);
}

bool RunningPreviewDue(const QString& name)
{
    pApp.m_pResultsWindow = pApp.m_pScanResults;
    if (!PreviewDuringScanning())
        return false;
    if (ExtensionCatalogue::GraphicsCategoryOf(name) != 0x800F3B09ULL)
        return false;
    const long elapsed = pApp.m_timeScan.msecsTo(QTime::currentTime());
    if (elapsed > -1000 && elapsed < 1000)
        return false;
    const long seconds = elapsed / 1000;
    const long minutes = (seconds % 3600) / 60;
    bool due = false;
    // Each whole second of the clock yields one preview at most: photos at 5200 ms and 5900 ms
    // both give second 5, and the second photo is refused. At 1800 seconds the minute is 30, so
    // the used seconds are forgotten and the clock restarts.
    if (!MultiValues(pApp.m_hashPreviewSeconds, seconds).contains(seconds)) {
        MultiInsert(pApp.m_hashPreviewSeconds, seconds, seconds);
        due = true;
    }
    if (minutes == 30) {
        pApp.m_hashPreviewSeconds.clear();
        pApp.m_timeScan = QTime::currentTime();
    }
    return due;
}

HandOverResult HandOverFoundEntry(const HandOverRules& rules, tagNTDIR* entry, const QChar* name)
{
    HandOverResult result;
    ScanResults* sink = pApp.m_pScanResults;
    if (!entry || !sink)
        return result;

    unsigned char matched = 0;
    if (SpecificSearchInForce()) {
        if (!VerifyForSpecificSearch(name))
            return result;
        matched = 1;
    }
    {
        QMutexLocker locker(&FoundEntryLock());
        if (!pApp.m_pNTDirHead)
            sink->CreateRootItemEntry(rules.rootId, rules.rootCode);
    }
    if (rules.parentZeroIsRoot && entry->qwParentId == 0)
        entry->qwParentId = rules.rootId;
    // With multiplier 1 and 1000 sectors the limit is 512000 bytes, and a larger size becomes 0 in
    // the caller's record too. Left at its default of 0, volumeSectors would zero any positive
    // size.
    const long long volumeBytes = static_cast<long long>(rules.sectorMultiplier) * 512 * rules.volumeSectors;
    if (rules.sectorMultiplier != 0 && entry->llFileSize > volumeBytes)
        entry->llFileSize = 0;
    entry->bTreeCheck = 2;

    // The list copy is taken before the signature check, which may clear
    // fields of the caller's record.
    tagNTDIR snapshot;
    std::memcpy(&snapshot, entry, sizeof snapshot);
    if (rules.writeSpecificMatch)
        snapshot.bSpecificMatch = matched;
    const QString text = FoundEntryName::Text(name, entry->qwEntryId);
    tagExtentInfo* thumbnail = nullptr;
    // Kind 8 is left out because the probe replaces pCarveExtra and leaves it null, which would
    // lose a block the entry already carries.
    if ((rules.checkFolders || !(entry->bAttributes & kFolder)) && entry->bExtraKind != 8)
        thumbnail = ThumbnailBlock(rules, entry, text);

    // Held until the return, so the append, the counters and the preview clock change together.
    QMutexLocker locker(&FoundEntryLock());
    tagNTDIR* record = sink->AppendFoundEntry(&snapshot, name, false);
    if (!record) {
        std::free(thumbnail);
        return result;
    }
    if (thumbnail)
        record->pCarveExtra = thumbnail;
    if (pApp.m_nFilesFound++ == 0)
        pApp.m_timeScan = QTime::currentTime();
    ++pApp.m_nEntriesFound;
    pApp.m_nBytesFound += static_cast<unsigned long long>(record->llFileSize);

    result.record = record;
    result.name = text;
    const bool categorised = (record->bTypeFlags & 0x60) && record->qwExtensionId;
    if (categorised && record->llFileSize <= kPreviewLimit && (record->bFileSystem != 2 || rules.ntfsClusterSizeKnown))
        result.previewDue = RunningPreviewDue(text);
    return result;
}
