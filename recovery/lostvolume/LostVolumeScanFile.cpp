#include "recovery/lostvolume/LostVolumeScanFile.h"

#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/DriveListBuild.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/lostvolume/SavedLostDisks.h"
#include "recovery/scaninfo/ScanInfoFormat.h"

#include <QDateTime>
#include <QFile>
#include <QList>
#include <QLocale>

#include <cstdlib>
#include <cstring>
#include <vector>

using namespace ScanInfoFormat;

namespace {

bool IsLostVolume(const tagDriveInfo& r)
{
    return r.dwParentId != 0 && r.dwVolumeKind == 1;
}

// A record as it goes to the file: no pointer of this process, no key.
tagDriveInfo StoredCopy(const tagDriveInfo& r)
{
    tagDriveInfo copy;
    std::memcpy(&copy, &r, sizeof copy);
    copy.pNext = nullptr;
    copy.pAttachedData = nullptr;
    copy.APFSVolumeEntry.pNext = nullptr;
    std::memset(copy.APFSVolumeEntry.abyVolumeKey, 0, sizeof copy.APFSVolumeEntry.abyVolumeKey);
    return copy;
}

QString SavedAt()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDate date = now.date();
    return QString::number(date.year()) + QLatin1Char('-') + QString::number(date.month()) + QLatin1Char('-')
           + QString::number(date.day()) + QLatin1Char(' ')
           + QLocale().dayName(date.dayOfWeek(), QLocale::ShortFormat) + QLatin1Char(' ')
           + now.time().toString(Qt::TextDate);
}

bool SameText(const char* field, std::size_t width, const char* expected)
{
    const std::size_t n = std::strlen(expected);
    return n < width && std::memcmp(field, expected, n + 1) == 0;
}

// The byte lengths a record gives its texts stay inside their fields.
bool LengthsFit(const tagDriveInfo& r)
{
    return r.dwNameLength <= sizeof r.wszDisplayName && r.dwDevicePathLength <= sizeof r.wszDevicePath
           && r.dwMountPointLength <= sizeof r.wszMountPoint;
}

}  // namespace

bool WriteLostVolumeScanFile(const QString& path, const tagDriveInfo* current)
{
    // The disks first (one record for every parent id met), then the lost
    // volumes in drive-list order.
    QList<const tagDriveInfo*> records;
    QList<uint32_t> parents;
    for (const tagDriveInfo* r = pDriveListStart; r; r = r->pNext)
        if (IsLostVolume(*r) && !parents.contains(r->dwParentId))
            parents << r->dwParentId;
    for (uint32_t id : parents)
        for (const tagDriveInfo* r = pDriveListStart; r; r = r->pNext)
            if (r->dwParentId == 0 && r->dwId == id)
                records << r;
    for (const tagDriveInfo* r = pDriveListStart; r; r = r->pNext)
        if (IsLostVolume(*r))
            records << r;
    // A file without a lost volume would reopen nothing.
    if (parents.isEmpty() || records.size() > 0xFFFF)
        return false;

    tagScanInfoHeader header;
    tagScanInfoDetails details;
    std::memset(&header, 0, sizeof header);
    std::memset(&details, 0, sizeof details);
    header.wDriveRecordCount = static_cast<uint16_t>(records.size());
    std::memcpy(header.szIdentity, IdentityOf(pApp.m_nEdition), sizeof kDataIdentity);
    // The readers of both kinds of file require the company line.
    std::memcpy(header.szCompany, kCompanyLine, sizeof kCompanyLine);
    const QString date = SavedAt().left(31);
    std::memcpy(details.wszSavedAt, date.utf16(), 2u * static_cast<unsigned int>(date.size()));
    // The details name the searched disk (Load Scan lists the file by it):
    // the chosen one, or the disk of the lost volume chosen to be scanned.
    // A row of a disk whose volumes the file does not hold may be the chosen
    // one when the search is saved: the file's first disk is named then.
    const uint32_t chosenDisk = !current ? 0 : current->dwParentId != 0 ? current->dwParentId : current->dwId;
    const tagDriveInfo* searched = nullptr;
    for (const tagDriveInfo* r : records)
        if (r->dwParentId == 0 && (!searched || r->dwId == chosenDisk))
            searched = r;
    if (searched) {
        const uint32_t nameBytes = qMin<uint32_t>(searched->dwNameLength, sizeof searched->wszDisplayName);
        std::memcpy(details.wszDisplayName, searched->wszDisplayName, nameBytes);
        details.byDiskType = static_cast<uint8_t>(searched->dwDiskType);
    }
    details.wKind = kKindLostVolume;

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const auto put = [&file](const void* data, quint64 bytes) {
        return file.write(static_cast<const char*>(data), static_cast<qint64>(bytes)) == static_cast<qint64>(bytes);
    };
    bool ok = put(&header, sizeof header) && put(&details, sizeof details);
    for (const tagDriveInfo* r : records) {
        if (!ok)
            break;
        const bool attached = IsLostVolume(*r) && r->pAttachedData && r->llAttachedSize != 0;
        tagDriveInfo copy = StoredCopy(*r);
        if (IsLostVolume(*r) && !attached)
            copy.llAttachedSize = 0;   // no block follows: none is announced
        ok = put(&copy, sizeof copy) && (!attached || put(r->pAttachedData, r->llAttachedSize));
    }
    ok = ok && file.flush();
    file.close();
    return ok && file.error() == QFileDevice::NoError;
}

LostVolumeFileRead ReadLostVolumeScanFile(const QString& path, QString* drive)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return LostVolumeFileRead::NotOpened;
    const qint64 size = file.size();
    tagScanInfoHeader header;
    tagScanInfoDetails details;
    const auto get = [&file](void* out, quint64 bytes) {
        return file.read(static_cast<char*>(out), static_cast<qint64>(bytes)) == static_cast<qint64>(bytes);
    };
    if (!get(&header, sizeof header) || !get(&details, sizeof details))
        return LostVolumeFileRead::NotValid;
    if (!SameText(header.szIdentity, sizeof header.szIdentity, IdentityOf(pApp.m_nEdition))
        || !(SameText(header.szCompany, sizeof header.szCompany, kCompanyLine)
             || SameText(header.szCompany, sizeof header.szCompany, kCompanyLineMisspelt))
        || details.wKind != kKindLostVolume)
        return LostVolumeFileRead::NotValid;

    // Everything is read and checked before the drive list is touched; no
    // count or length of the file sizes an allocation before the bytes it
    // names are known to be there.
    std::vector<tagDriveInfo*> loaded;
    auto release = [&loaded] {
        for (tagDriveInfo* r : loaded) {
            std::free(r->pAttachedData);
            std::free(r);
        }
        loaded.clear();
    };
    const unsigned int count = header.wDriveRecordCount;
    if (static_cast<quint64>(count) * sizeof(tagDriveInfo) > static_cast<quint64>(size - file.pos()))
        return LostVolumeFileRead::NotValid;
    for (unsigned int i = 0; i < count; ++i) {
        auto* r = static_cast<tagDriveInfo*>(std::calloc(1, sizeof(tagDriveInfo)));
        if (!r || !get(r, sizeof *r) || !LengthsFit(*r)) {
            std::free(r);
            release();
            return LostVolumeFileRead::NotValid;
        }
        loaded.push_back(r);
        r->pNext = nullptr;
        r->pAttachedData = nullptr;
        r->llAttachedCount = 0;
        r->APFSVolumeEntry.pNext = nullptr;
        std::memset(r->APFSVolumeEntry.abyVolumeKey, 0, sizeof r->APFSVolumeEntry.abyVolumeKey);
        if (!IsLostVolume(*r)) {
            r->llAttachedSize = 0;
            continue;
        }
        const quint64 bytes = r->llAttachedSize;
        if (bytes == 0)
            continue;
        if (bytes > static_cast<quint64>(size - file.pos())) {
            release();
            return LostVolumeFileRead::NotValid;
        }
        // A buffer of its own of exactly the stored length; the engine reads
        // only the whole 32-bit values in it.
        r->pAttachedData = static_cast<uint32_t*>(std::calloc(1, static_cast<size_t>(bytes)));
        if (!r->pAttachedData || !get(r->pAttachedData, bytes)) {
            release();
            return LostVolumeFileRead::NotValid;
        }
        r->llAttachedCount = bytes / sizeof(uint32_t);
    }

    // The records are read where their disks are now.
    QString unplaced;
    const SavedDisksPlaced placed = PlaceSavedDisks(loaded, &unplaced);
    if (placed != SavedDisksPlaced::Placed) {
        release();
        if (drive)
            *drive = unplaced;
        return placed == SavedDisksPlaced::Missing ? LostVolumeFileRead::DriveMissing
                                                   : LostVolumeFileRead::DriveAmbiguous;
    }

    // Nothing chosen before survives the list it pointed into.
    pApp.m_pCurrentDrive = nullptr;
    FreeDriveList();
    MarkDriveListReplaced();
    for (std::size_t i = 0; i + 1 < loaded.size(); ++i)
        loaded[i]->pNext = loaded[i + 1];
    pDriveListStart = loaded.empty() ? nullptr : loaded.front();
    return LostVolumeFileRead::Loaded;
}
