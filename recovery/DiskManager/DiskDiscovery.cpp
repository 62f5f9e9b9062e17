/*
 * Builds the list of whole disks from the facts the platform layer gathers, helped by answers of
 * diskutil and ioreg. GetDisk first refreshes the APFS, model-serial and EFS lists, because the
 * checks inside its loop walk them; then it frees the old drive list and restarts the ids. Each
 * disk goes through a series of filters, and only one that passes them all gets a record, appended
 * in scan order. The lists, the id counter and SectorSize are shared globals.
 */
#include "recovery/DiskManager/DiskDiscovery.h"

#include "platform/disk/DiskFacts.h"
#include "recovery/DiskManager/DiskSizeText.h"
#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/DriveListBuild.h"
#include "recovery/DiskManager/RecordFields.h"
#include "recovery/DiskManager/ToolQuery.h"
#include "recovery/core/GlobalApp.h"

#include <QApplication>
#include <QDebug>
#include <QMessageBox>
#include <QMetaObject>

#include <algorithm>
#include <cstring>

// Overwritten in GetDisk's loop before the later filters run, so afterwards it holds the block
// size of the last disk that got that far.
uint32_t SectorSize = 512;

namespace {

// The build runs on a loader thread: the box is posted to the GUI thread and
// shown there without waiting for an answer.
void ReportSizeMissing()
{
    qWarning() << "kIOMediaSizeKey property missing";
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || !qobject_cast<QApplication*>(app))
        return;
    QMetaObject::invokeMethod(
        app,
        [] {
            auto* box = new QMessageBox(QMessageBox::Information, QObject::tr("Size Missing"),
                                        QObject::tr("kIOMediaSizeKey property missing"), QMessageBox::Ok);
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->show();
        },
        Qt::QueuedConnection);
}

bool LineHasAll(const QString& line, std::initializer_list<const char*> words)
{
    for (const char* word : words) {
        if (!line.contains(QLatin1String(word), Qt::CaseInsensitive))
            return false;
    }
    return true;
}

bool AnyLineHasAll(const QStringList& lines, std::initializer_list<const char*> words)
{
    for (const QString& line : lines) {
        if (LineHasAll(line, words))
            return true;
    }
    return false;
}

// The value after a marker on the first line of one diskutil answer.
QString InfoValue(const QString& bsdName, const QString& marker)
{
    return CutMarker(DiskutilInfoFirstLine(bsdName, marker), marker);
}

// The text after a property marker of an ioreg line: quotes removed, trimmed.
QStringList PropertyValues(const QStringList& lines, const QString& marker)
{
    QStringList values;
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || !line.contains(marker))
            continue;
        // Text is needed on both sides of the marker: | "Model" = "X1" splits in two and yields
        // X1, while a line that begins or ends with the marker yields nothing.
        const QStringList parts = line.split(marker, Qt::SkipEmptyParts);
        if (parts.size() == 2)
            values << QString(parts.at(1)).remove(QLatin1Char('"')).trimmed();
    }
    return values;
}

bool IsSyntheticDisk(const QString& bsdName, long long size)
{
    const QByteArray name = bsdName.toUtf8();
    for (tagEFSDrive* entry = pEFS_DRIVEStart; entry; entry = entry->pNext) {
        if (strcmp(entry->szLogicalVolumeDisk, name.constData()) == 0) {
            // The check has a side effect: the medium's size is kept in the entry of its logical
            // volume, so leaving the call out would lose it.
            entry->llSize = size;
            return true;
        }
    }
    for (tagAPFSDrive* entry = pAPFS_DRIVEStart; entry; entry = entry->pNext) {
        if (strcmp(entry->szContainer, name.constData()) == 0)
            return true;
    }
    return false;
}

void FindSerialNumber(tagDriveInfo* record, const QString& registryName)
{
    // A registry name of AB12 Media is reduced to AB12 to compare with the models read from ioreg;
    // an empty model gets no serial number.
    const QByteArray model = QString(registryName).remove(QStringLiteral("Media")).trimmed().toLatin1();
    if (model.isEmpty())
        return;
    for (tagModelSerial* entry = pModelSerialStart; entry; entry = entry->pNext) {
        // Each serial is given out once: two disks of the same model take the first and the second
        // matching entry, in list order.
        if (!entry->bUsed && strcmp(entry->szModel, model.constData()) == 0) {
            memcpy(record->szSerialNumber, entry->szSerial, sizeof(record->szSerialNumber));
            entry->bUsed = 1;
            return;
        }
    }
}

bool ToolSaysRemovable(const QString& bsdName)
{
    const QString node = QStringLiteral("/dev/") + bsdName;
    // Either answer is enough. The protocol is asked for only when the disk is not reported
    // ejectable, which saves a query.
    if (AnyLineHasAll(DiskutilInfoLines(node, QStringLiteral("Ejectable:")), {"Ejectable:", "Yes"}))
        return true;
    return AnyLineHasAll(DiskutilInfoLines(node, QStringLiteral("Protocol:")), {"Protocol:", "USB"});
}

} // namespace

unsigned int GetDiskType(const DiskFact* medium)
{
    if (!medium)
        return 0;
    return static_cast<unsigned int>(medium->media);
}

unsigned int GetSectorSize(const char* path)
{
    if (!path)
        return 512;
    const QString marker = QStringLiteral("Device Block Size:");
    const QString line = DiskutilInfoFirstLine(QString::fromUtf8(path).remove(QStringLiteral("/dev/r")), marker);
    if (!line.contains(marker, Qt::CaseInsensitive))
        return 512;
    const QStringList parts = SplitBlanks(CutMarker(line, marker));
    if (parts.isEmpty())
        return 512;
    // Device Block Size: 4096 Bytes gives 4096. A first word that is not a number gives 0, which
    // GetDisk turns into a multiplier of 1.
    return parts.first().toUInt();
}

bool IsSystemImageVolume(QString path)
{
    // Outside boot mode 32 the answer is false without a diskutil query. The path comes by value
    // because remove edits it.
    if (pApp.m_nBootMode != 32)
        return false;
    return InfoValue(path.remove(QStringLiteral("/dev/r")), QStringLiteral("System Image:")).contains(QLatin1String("Yes"));
}

bool DiskForOSUseOnly(QString path)
{
    return InfoValue(path.remove(QStringLiteral("/dev/r")), QStringLiteral("Media OS Use Only:"))
        .contains(QLatin1String("Yes"));
}

bool RecoveryRAMDisk(QString path)
{
    if (pApp.m_nBootMode != 32)
        return false;
    const QString name = path.remove(QStringLiteral("/dev/r"));
    // All three properties must match, and each query runs only if the one before it did.
    if (!AnyLineHasAll(DiskutilInfoLines(name, QStringLiteral("Protocol:")), {"Disk Image"}))
        return false;
    if (!AnyLineHasAll(DiskutilInfoLines(name, QStringLiteral("Device / Media Name:")), {"Device / Media Name:", "Disk Image"}))
        return false;
    return AnyLineHasAll(DiskutilInfoLines(name, QStringLiteral("Volume Name:")), {"Volume Name:", "DovaRevezaziDownload"});
}

void GetSerialNumberInfo()
{
    const QStringList listing = QueryLines(QStringLiteral("ioreg"), {QStringLiteral("-l")});
    const QStringList models = PropertyValues(listing, QStringLiteral("\"Model\" ="));
    const QStringList serials = PropertyValues(listing, QStringLiteral("\"Serial Number\" ="));

    FreeList(pModelSerialStart, pModelSerialEnd);
    // Models and serials are paired by position alone, so with unequal counts a disk could get the
    // serial of another. The list, cleared just before, then stays empty.
    if (models.size() != serials.size())
        return;
    for (int i = 0; i < models.size(); ++i) {
        auto* entry = NewListRecord<tagModelSerial>();
        if (!entry)
            return;
        const QByteArray model = models.at(i).toLatin1();
        // A text over the limit is left out, not cut; the entry is still appended, so the pairs
        // after it are unaffected.
        if (model.size() >= 1 && model.size() <= 127)
            memcpy(entry->szModel, model.constData(), size_t(model.size()));
        const QByteArray serial = serials.at(i).toLatin1();
        if (serial.size() >= 1 && serial.size() <= 63)
            memcpy(entry->szSerial, serial.constData(), size_t(serial.size()));
        AppendListRecord(pModelSerialStart, pModelSerialEnd, entry);
    }
}

void GetDisk()
{
    GetAPFSDriveList();
    GetSerialNumberInfo();
    GetEFSDriveList();

    FreeDriveList();
    // Ids start at 1, which leaves 0 free to mean no parent in dwParentId.
    dwGlobalId = 1;

    // The first list of the program takes the facts that the start-up probes
    // gathered a moment before, as long as the same disks are present: each
    // scan runs the outside probes once per disk. Every later build reads the
    // disks again, since a medium may have been reformatted in between.
    const QList<DiskFact> facts = DriveListGeneration() == 0 ? DiskFacts::CurrentWhileUnchanged() : DiskFacts::Rescan();
    QStringList removablePaths;
    for (const DiskFact& fact : facts) {
        if (fact.whole && fact.removable && GetDiskType(&fact) == 1)
            removablePaths << QStringLiteral("/dev/r") + fact.bsdName;
    }

    for (const DiskFact& fact : facts) {
        if (!fact.whole)
            continue;
        const unsigned int type = GetDiskType(&fact);
        // DVD media are not listed; CD media are.
        if (type == DiskFact::DVDMedia)
            continue;
        const QString registryName = (fact.model.isEmpty() ? fact.kernelName : fact.model) + QStringLiteral(" Media");
        if (fact.size < 0) {
            // A medium without a size has nothing to list.
            ReportSizeMissing();
            continue;
        }

        const QString path = QStringLiteral("/dev/r") + fact.bsdName;
        SectorSize = fact.logicalBlockSize;
        if (SectorSize == 0)
            SectorSize = GetSectorSize(path.toUtf8().constData());

        if (IsSyntheticDisk(fact.bsdName, fact.size))
            continue;
        // These filters query diskutil, so the check against the lists in memory goes first.
        if (IsSystemImageVolume(path) || DiskForOSUseOnly(path) || RecoveryRAMDisk(path))
            continue;

        // Zeroed memory leaves unset fields at 0 and pNext null. If the allocation fails, the
        // disks listed so far remain.
        auto* record = static_cast<tagDriveInfo*>(calloc(1, sizeof(tagDriveInfo)));
        if (!record)
            return;
        record->dwDevicePathLength = PutUtf16(record->wszDevicePath, 64, path);
        FindSerialNumber(record, registryName);
        record->llDiskSize = fact.size;
        record->dwParentId = 0;
        record->dwId = dwGlobalId;
        // Blocks of 4096 bytes give multiplier 8, blocks of 512 give 1; a CD medium gets 1
        // whatever its block size.
        record->dwDiskType = type;
        // A block size below 512 bytes still counts whole 512-byte units.
        record->dwSectorMultiplier = type == DiskFact::CDMedia ? 1 : std::max<uint32_t>(SectorSize / 512, 1);
        PutLatin1(record->szMediaName, 64, registryName);

        // Disks already known as removable skip the diskutil queries; the iPod mark is set only on
        // this branch.
        if (removablePaths.contains(path)) {
            record->bRemovable = 1;
            record->bIPod = Latin1Text(record->szMediaName, 64) == QLatin1String("Apple iPod Media") ? 1 : 0;
        } else if (ToolSaysRemovable(fact.bsdName)) {
            record->bRemovable = 1;
        }

        const unsigned int unit = record->dwSectorMultiplier * 512;
        // The count drops a last partial unit: 1,000,000 bytes in units of 4096 count as 244.
        GetSizeString(static_cast<long long>(static_cast<uint64_t>(record->llDiskSize) / unit),
                      reinterpret_cast<unsigned char*>(record->szSizeText), unit);
        record->dwNameLength = PutUtf16(record->wszDisplayName, 128, Latin1Text(record->szMediaName, 64));

        // An empty list has no end record, so the first disk becomes the start.
        if (pDriveListEnd)
            pDriveListEnd->pNext = record;
        else
            pDriveListStart = record;
        pDriveListEnd = record;
        ++dwGlobalId;
    }
}
