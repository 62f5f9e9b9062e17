#pragma once

#include "recovery/preview/PreviewEntry.h"

#include <QString>

#include <functional>

class CDosPartition;
class FatClusterReader;
class FormerVolumes;
class PreviewFolder;

// Writes a found file into the preview folder so that it can be shown:
// through the FAT engine's cluster lists for FAT entries, through the exFAT
// engine of the application for exFAT entries, through the HFS/HFS+ engine's
// fork extents for HFS and HFS+ entries, through the NTFS engine's run lists
// for NTFS entries, through the APFS engine's extents for APFS entries,
// through the optical reader's sector lists for disc entries, as one
// contiguous run from its first sector for carved entries. Each call writes a new file
// of its own; the caller deletes it once it is shown. An empty result means
// nothing usable was written (no folder, no file, a hand-over this build
// does not read).
class PreviewExtractor
{
public:
    PreviewExtractor(PreviewFolder& folder, CDosPartition* fat, QString sourcePath);

    QString GetFATFileSaving(const PreviewEntry& entry, long long size, const QString& name);
    QString GetExFATFileSaving(const PreviewEntry& entry, long long size, const QString& name);
    // The data fork of an HFS/HFS+ entry, read through the program's HFS
    // engine; the resource fork is not needed to show a file.
    QString GetMacFileSaving(const PreviewEntry& entry, long long size, const QString& name);
    // The data fork of an HFS+ file, whichever engine's scan found it.
    QString GetMacForkFile(const PreviewEntry& entry, long long size, const QString& name);
    // APFS entries, read through the program's APFS engine.
    QString GetAPFSFileSaving(const PreviewEntry& entry, long long size, const QString& name);
    // Entries of the T2/Apple-silicon engine: a file the walk listed is
    // copied from the mounted volume, one met in the raw blocks is read
    // through its extents.
    QString GetT2M1ChipFileSaving(const PreviewEntry& entry, long long size, const QString& name);
    QString GetMacRawFile(const PreviewEntry& entry, long long size, const QString& name);
    // A camcorder movie of removable media, rebuilt from its header and the
    // media data in front of it; when the media data cannot be found, the
    // movie's recorded length from its header on, under "-" and the name.
    QString SaveHDMOVFiles_Removable(const PreviewEntry& entry, long long size, const QString& name);
    // NTFS entries, read through the program's NTFS engine; `runningPreview`
    // when a scan is still running and its run buffers are in use.
    QString GetNTFileSaving(const PreviewEntry& entry, long long size, const QString& name, bool runningPreview);
    // Files and audio tracks of optical discs, through the optical reader's
    // sector lists; `size` is the file's own byte count, whatever its offset in
    // its first sector.
    QString GetCDDVDFileSaving(const PreviewEntry& entry, long long size, const QString& name);

private:
    QString WriteClusters(const PreviewEntry& entry, long long size, const QString& name, bool contiguous);
    // A file of a former FAT or exFAT volume that the deep scan met, read as
    // its saver reads it (see QSavingFilesThread::SaveFormerFatFile).
    QString WriteFormerFatFile(const PreviewEntry& entry, long long size, const QString& name,
                               const FormerVolumes& volumes,
                               const std::function<bool(long long sector, unsigned long count, void* buffer)>& read,
                               unsigned int sectorBytes, unsigned int multiplier);
    // Writes the pieces of `reader` (none without one) as a new file;
    // `stoppable`: the copy ends after the current piece once a stop is
    // asked for.
    // Writes the pieces `next` gives into a new file of the folder (an empty
    // file without a source); `stoppable` ends early on a stop request.
    using PieceSource = std::function<bool(const unsigned char** data, size_t* size)>;
    QString WritePieces(const QString& name, const PieceSource& next, bool stoppable);
    bool CarvedOnWholeDisk() const;

    PreviewFolder& m_folder;
    CDosPartition* m_fat;
    QString m_sourcePath;
};
