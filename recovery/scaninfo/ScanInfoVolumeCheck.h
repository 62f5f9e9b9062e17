#pragma once

#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/filesystems/hfs/HfsVolumeStructures.h"
#include "recovery/scaninfo/ScanInfoFormat.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QVector>

class ScanInfoReader;

// How a device compares with the volume a saved scan was made of.
enum class VolumeMatch
{
    Same,      // what the scan kept of the volume is found there
    Other,     // the device holds another volume (or another state of it)
    Unknown,   // the scan kept nothing that can be compared there
    Foreign,   // the device holds another kind of file system: neither the
               // volume nor any later state of it
};

// What a saved scan kept that tells its volume from another of the same size
// and place: no serial number of a disk is needed. Taken from the file once,
// then compared with each device that could hold the volume.
class RecordedVolume
{
public:
    // Reads what it needs from a checked reader positioned before the nodes;
    // the reader is left at the end of the nodes.
    explicit RecordedVolume(ScanInfoReader& reader);

    // `listed` is the drive list's record of the device, null for an image
    // file; `path` is what is read there.
    VolumeMatch On(const tagDriveInfo* listed, const QString& path) const;

private:
    // What the file system there says, before the label is compared.
    VolumeMatch FileSystemOn(const tagDriveInfo* listed, const QString& path) const;
    VolumeMatch FatOn(const QString& path) const;
    VolumeMatch ExFatOn(const QString& path) const;
    VolumeMatch NtfsOn(const QString& path) const;
    VolumeMatch NtfsRecordsAt(const QString& path) const;
    VolumeMatch HfsOn(const QString& path) const;
    // Where a catalog's blocks lie: the byte of allocation block 0, the
    // block size and the first extents of the catalog file.
    struct CatalogPlace
    {
        unsigned long long firstBlock = 0;
        unsigned long long blockBytes = 0;
        HfsExtent extents[8];
    };
    VolumeMatch CatalogOn(const QString& path, const CatalogPlace& place, bool classic) const;
    VolumeMatch ApfsOn(const tagDriveInfo* listed, const QString& path) const;

    quint8 m_engine = 0xFF;
    unsigned long long m_volumeByte = 0;   // where the volume starts on its source
    tagScanInfoHeader m_header{};
    tagDriveInfo m_drive{};
    // Directory-entry stamps of the found files (FAT, exFAT) and the MFT
    // record stamps of found NTFS files: by record number for a quick scan,
    // by the byte where the deep scan met the record (and its slot there).
    QSet<QByteArray> m_stamps;
    int m_liveRootFiles = 0;   // FAT or exFAT files the scan found in the root, not deleted
    // The write times of the folders the scan found in a FAT root: a root
    // that holds folders only is told by them.
    QSet<QByteArray> m_rootFolderStamps;
    struct RecordStamp
    {
        quint64 record;
        QByteArray stamp;
        quint8 slot = 0;
    };
    QVector<RecordStamp> m_records;
    // HFS and HFS+ files by catalog node id: their folder, and their dates
    // and first data block.
    struct CatalogStamp
    {
        quint64 parent;
        QByteArray stamp;
    };
    QHash<quint32, CatalogStamp> m_catalogStamps;
};
