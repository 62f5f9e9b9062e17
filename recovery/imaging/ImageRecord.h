#pragma once

#include "recovery/imaging/MediaImageTrailer.h"

#include <QList>
#include <QString>

// Disk images as drive records: the record built from an image's trailer,
// which every scanner reads like a device, and the volumes found inside it.

// Every reader of the drive record takes at most this many units of its
// device path, so a longer image path could not be scanned.
constexpr int kMaxImagePathUnits = 64;

// Why a file is not opened as an image, as the user is told; empty when it is
// accepted. The "other edition" text depends on the edition.
QString ImageRefusal(TrailerCheck check, unsigned char edition);
// The Add and settings refusal of a path the record cannot hold.
QString ImagePathTooLongMessage();

// Fills a zero-filled record from an accepted trailer: paths, date, media
// type, file-system code, multiplier, size (never beyond the body) and, for
// APFS, the volume values.
void FillImageRecord(tagDriveInfo* record, const QString& path, const ImageTrailerFacts& facts);

// Whether a record is an image of a whole disk, whose volumes are searched.
bool IsWholeDiskImage(const tagDriveInfo& record);

// The trailer check of a path that also refuses paths the record cannot hold;
// shows the refusal (warning) and returns false unless the file is accepted.
bool CheckImageForOpening(const QString& path, ImageTrailerFacts* facts);

// Replaces the whole drive list by the image's record (id 1); for an image of
// a whole disk its volumes follow. Returns the image record, or null after a
// message. `searchVolumes` false leaves the volumes out.
tagDriveInfo* ReplaceDriveListByImage(const QString& path, bool searchVolumes);
// Appends the image's record (and for a whole disk its volumes) to the drive
// list. Returns the image record, or null after a message.
tagDriveInfo* AppendImageToDriveList(const QString& path);

// Lists the volumes inside a whole-disk image record and appends their records
// (parent id the image's id) to the drive list.
void SearchImageVolumes(tagDriveInfo* image);

// The volume record of the listed image `path` starting at `startSector`; for
// APFS (`fsCode` 6) its volume object id and volume id must match too.
tagDriveInfo* FindImageVolume(const QString& path, long long startSector, unsigned int fsCode, unsigned int apfsA,
                              unsigned int apfsB);

// One volume inside an image, as its row shows it.
struct ImageVolumeRow
{
    QString name;
    QString fileSystem;
    QString sizeText;
    long long startSector = 0;
    long long sectorCount = 0;
    unsigned int fsCode = 0;
    unsigned int apfsA = 0;  // APFS volume object id
    unsigned int apfsB = 0;  // APFS volume id
};

// The volumes inside an accepted whole-disk image, found by the same walk that
// builds their drive records, without touching the drive list.
QList<ImageVolumeRow> ImageVolumeRows(const QString& path, const ImageTrailerFacts& facts);

// The image file path a record names (its device path).
QString ImagePathOf(const tagDriveInfo& record);
