#pragma once

#include "recovery/DiskManager/tagDriveInfo.h"

#include <QList>
#include <QString>
#include <QStringList>

// Test helpers: the images made by tests/fixtures/make_partition_images.sh,
// disk records that point at them, and what the outside readers say.

QString ImagePath(const QString& name);

// A zero-filled whole-disk record of `path`, registered as "/dev/r" + `bsdName`
// (a name of the tests' own range, see TestDiskNames.h).
tagDriveInfo* NewDiskRecord(const QString& path, const QString& bsdName, unsigned int multiplier = 1);

// The volume records one search of `disk` appends, in order; freed by the caller
// with FreeVolumes.
QList<tagDriveInfo*> SearchVolumes(tagDriveInfo* disk);
void FreeVolumes(QList<tagDriveInfo*>& volumes);

QString VolumeName(const tagDriveInfo* record);
QString DisplayName(const tagDriveInfo* record);

// One partition row of mmls: start and length in 512-byte sectors, description.
struct MmlsRow
{
    long long start;
    long long length;
    QString description;
};
QList<MmlsRow> MmlsPartitions(const QString& image);

// A "KEY=value" of `blkid -p --offset <byte offset>`; empty when not reported.
QString BlkidValue(const QString& image, long long byteOffset, const QString& key);

// The text of fsstat's "<key>:" line on a volume at `sector`; empty when absent.
QString FsstatValue(const QString& image, long long sector, const QString& key);
// The "Volume Name:" line of fsstat on a volume at `sector`.
QString FsstatVolumeName(const QString& image, long long sector);

// Runs a program and returns its standard output.
QString RunTool(const QString& program, const QStringList& args);
