#pragma once

#include <QString>

struct tagDriveInfo;

// The scan thread that serves a source.
enum class ScanWorker {
    None,
    MacFileSys,   // HFS, HFS+
    FileSys,      // FAT12/16/32, whole disks and images
    ExFat,
    NTFS,
    APFS,         // without a password
    APFSPassword, // an encrypted volume that needs the password
    T2M1,
    CDDVD,        // optical discs
};

// The worker of a record by its file-system code (optical mode first). No
// record, or a code without an engine, gives None.
ScanWorker ChooseScanWorker(const tagDriveInfo* drive, bool opticalSource);

// Whether the worker's engine is wired into the scan threads: the one place
// that knows which engines a person can scan with today.
bool ScanWorkerAvailable(ScanWorker worker);

// Whether a scan of the source can start; otherwise the message the user is
// shown, and nothing is freed or reset.
bool CanStartScan(const tagDriveInfo* drive, bool opticalSource, QString* message = nullptr);

// The message for a source whose file system cannot be scanned.
QString ScanNotAvailableText();
