/*
 * Picks the scan engine for a source and decides whether a scan may start. ChooseScanWorker maps
 * the record's file-system code to an engine. CanStartScan then asks whether that engine is
 * available and, for some engines, whether a sector range can be obtained; a refusal fills in the
 * caller's message.
 */
#include "recovery/scan/WorkerChoice.h"

#include "recovery/DiskManager/ApfsSectorDecryptor.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/FsCodes.h"
#include "recovery/scan/ScanRange.h"

#include <QCoreApplication>

ScanWorker ChooseScanWorker(const tagDriveInfo* drive, bool opticalSource)
{
    // Tested before the record, so an optical source with a null drive still gets its worker.
    if (opticalSource)
        return ScanWorker::CDDVD;
    if (!drive)
        return ScanWorker::None;
    switch (static_cast<DriveFsCode>(drive->bFileSystem)) {
    case DriveFsCode::HfsPlus:
    case DriveFsCode::Hfs: return ScanWorker::MacFileSys;
    case DriveFsCode::Fat: return ScanWorker::FileSys;
    case DriveFsCode::ExFat: return ScanWorker::ExFat;
    case DriveFsCode::Ntfs: return ScanWorker::NTFS;
    case DriveFsCode::Apfs:
        // Volumes encrypted by the chip need no password.
        return ReadsDeciphered(drive) ? ScanWorker::APFSPassword : ScanWorker::APFS;
    case DriveFsCode::T2M1: return ScanWorker::T2M1;
    }
    // Reached by a code that matches no case: the cast accepts values outside the enumeration.
    return ScanWorker::None;
}

QString ScanNotAvailableText()
{
    return QCoreApplication::translate("ScanResults", "This file system cannot be scanned yet.");
}

bool CanStartScan(const tagDriveInfo* drive, bool opticalSource, QString* message)
{
    const ScanWorker worker = ChooseScanWorker(drive, opticalSource);
    if (worker != ScanWorker::None && ScanWorkerAvailable(worker)) {
        // The engines that read a sector range need one they can read.
        ScanRange range;
        const bool ranged = worker == ScanWorker::FileSys || worker == ScanWorker::ExFat
                            || worker == ScanWorker::NTFS || worker == ScanWorker::MacFileSys;
        if (!ranged || GetSectorOfDrive(drive, range))
            return true;
        if (message)
            *message = QCoreApplication::translate("ScanResults", "The selected source cannot be read.");
        return false;
    }
    // A null message is allowed: the caller then gets only the yes or no. An optical source
    // without a record is not told that no drive is selected, since it needs none.
    if (message) {
        *message = !opticalSource && !drive
                       ? QCoreApplication::translate("ScanResults", "No drive is selected.")
                       : ScanNotAvailableText();
    }
    return false;
}
