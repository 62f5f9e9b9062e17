#pragma once

#include "recovery/filesystems/optical/IsoRecords.h"
#include "recovery/filesystems/optical/IsoRecordingDates.h"
#include "recovery/filesystems/common/SectorRuns.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

struct tagNTDIR;

// One run of a file's bytes on a disc: its first byte's place, counted in
// bytes of the file's sectors from the disc's first sector, and its bytes.
struct DiscPiece
{
    uint64_t position = 0;
    uint64_t length = 0;
};

// The reader of one optical disc: walks the sessions and tracks that CCDInfo
// found on the selected drive, adds them and the ISO 9660, Joliet, Rock Ridge
// and El Torito views (and, through its child readers, UDF and HFS) to the
// results, and owns the sector reads through which every optical reader and
// saver reads the disc.
class CDFilesys : public QObject
{
    Q_OBJECT
public:
    explicit CDFilesys(QObject* parent = nullptr);
    ~CDFilesys() override;

    void SetParameters(unsigned char imageMode);
    int SetParametersFromScanFile(void* record);
    void ReadCD();
    // A disc of audio tracks: its tracks as audio entries (ReadAudioImage).
    void ReadAudioCD(int all, int first, int last);
    // The audio tracks of the disc's first session, all of them (`all` 0) or
    // `first` to `last`: one entry each of the track's raw 2352-byte sectors.
    void ReadAudioImage(int all, int first, int last);
    void ReadUDF();
    void ReadHFS();
    void CleanUp();

    // Sector reads. `kind`: 0 raw 2352-byte sectors, 1 mode 1, 2 mode 2 form 1,
    // 60 mode 2 form 2; `cls` decides on a CD whether it is read raw (1).
    // True only when every sector was read; the sectors that were not are
    // zero in `out` and listed in BadSectors().
    bool ReadFromDisc(uint64_t sector, uint64_t count, unsigned char* out, unsigned char kind, unsigned char cls);
    bool ReadLargeDisc(uint64_t sector, uint64_t count, unsigned char* out, unsigned char kind, unsigned char cls);
    bool ReadFromFile(uint64_t sector, uint64_t count, unsigned char* out, unsigned char kind, unsigned char cls);
    // The savers' read: `out` holds count x 2352 bytes.
    bool ReadSectors(uint64_t sector, uint64_t count, unsigned char* out, int embeddedCheck, unsigned char flags,
                     unsigned char kind);
    // Where the `size` bytes of a file lie: from `dataOffset` in sector
    // `start` on, or, for a file kept in pieces (`fragmented`), in its
    // pieces; never more than the disc holds. `flags` are the entry's
    // attributes (audio, whole track), which set the bytes of a sector.
    std::vector<DiscPiece> GetPieces(uint64_t start, uint32_t dataOffset, int64_t size, int fragmented,
                                     unsigned char flags) const;
    const QList<uint64_t>& BadSectors() const { return m_badSectors; }

    bool CheckForReadSector(uint32_t sector) const;
    static int GetUnicodeFileNameLen(const char16_t* name);
    static unsigned long AddressToSectors(const unsigned char* msf);
    static unsigned long GetChainsNextAddress(unsigned long sector, const unsigned char* header,
                                              const unsigned char* fat, unsigned long fatBytes);
    static bool InvalidAddress(unsigned long a, unsigned long b);
    int SearchRootDirAndPathTable(unsigned char) { return 0; }
    int SearchDirectory(unsigned char) { return 0; }
    int ReadAudioCDText(int) { return 1; }
    int ExtractTrack(unsigned long, unsigned long, unsigned char*) { return 1; }

    // ISO 9660 views of the current session.
    void FillAllPVDSVD();
    void FillRootDirAndPathTables(_VOL_DESCRIPTOR_RECORDS* record, int rockRidge);
    void GenerateDirTree(_ROOT_DIR_RECORDS* directory, unsigned char type, int rockRidge, int depth = 0);
    bool CheckForRockRidge(_VOL_DESCRIPTOR_RECORDS* record);
    void GrowIdIndexesAhead();
    bool IdentifyRootDir(const unsigned char* buffer, uint32_t extent, unsigned char& nameType);
    bool VerifyDir(const unsigned char* buffer, uint32_t extent, uint64_t& dataLength, unsigned char& nameType);
    void CreateDirTreeFromPathTable(_VOL_DESCRIPTOR_RECORDS* record, unsigned char type);
    static void CleanVolDesc(_VOL_DESCRIPTOR_RECORDS* record);

    // Older file systems listed in a table on rewritable discs.
    void ReadOldFileSystem(uint32_t sector);
    void FillOldPVDSVD(uint32_t sector, const unsigned char* descriptor, unsigned char type);

    // The path a Rock Ridge symbolic link found by the scan leads to; empty
    // for any other entry.
    QByteArray LinkTarget(uint64_t entryId) const;

    _CD_SESSION_SCAN_RECORD* CurrentSession() const { return m_pSessionTail; }
    _CD_SESSION_SCAN_RECORD* Sessions() const { return m_pSessionHead; }
    uint64_t m_nNextEntryId = 2001;
    unsigned char m_bImageMode = 0;
    unsigned char m_bMediaClass = 0;
    unsigned char m_bDriveId = 0;
    unsigned int m_nPlainImage = 0;

signals:
    void SetStatusMsg(bool show);
    void SetProgressValue(unsigned long value);
    void SetMaxProgressValue(unsigned long value);
    void ResetProgress();
    void ProcessInfo(const QString& text);
    void StopProcess(int state);

private:
    struct Geometry;
    bool ReadUnits(uint64_t sector, uint64_t count, unsigned char* out, unsigned char kind, unsigned char cls,
                   bool oneByOne, bool fromFile);
    bool ReadIso(uint64_t sector, uint64_t count, unsigned char* out);
    // ReadIso into a buffer that held another directory before.
    bool ReadDirectorySectors(uint32_t sector, uint64_t count, unsigned char* out);
    void WalkTracks(_CD_SESSION_INFO* session, unsigned int& trackNumber);
    void ReadDataTrack(_CD_SESSION_INFO* session, _CD_TRACK_INFO* track, unsigned int trackNumber);
    void AddWholeTrack(_CD_TRACK_INFO* track, unsigned int trackNumber);
    void AddAudioTrack(const _CD_SESSION_INFO& session, const _CD_TRACK_INFO& track);
    void CopyDescriptor(const unsigned char* sector, _VOL_DESCRIPTOR_RECORDS* record);
    void AddRoot(const QString& name, unsigned char type, uint64_t start);
    void ReadBootRecord();
    // The pieces of a file recorded in several extents, from its first
    // record at `at`: extent and bytes of each, in order. Returns where the
    // walk goes on, after the last piece.
    uint64_t MultiExtentPieces(const unsigned char* buffer, uint64_t length, uint64_t at,
                               std::vector<std::pair<uint32_t, uint64_t>>& pieces);
    // Keeps those pieces for the savers and marks the entry as in pieces.
    void KeepPieces(const std::vector<std::pair<uint32_t, uint64_t>>& pieces, uint64_t total, tagNTDIR* entry);
    void ListDirectory(const unsigned char* buffer, uint64_t length, uint32_t ownExtent, uint64_t parentId,
                       _VOL_DESCRIPTOR_RECORDS* record, unsigned char type, int rockRidge, int depth);
    void ReportReadError(const QString& prefix, uint64_t sector);
    // Names the folder being walked in the scan's end notice: its directory
    // could not be read whole, so files in it may be missing.
    void NameUnreadableFolder();
    bool ReadContinuation(uint32_t sector, uint32_t offset, uint32_t length, QByteArray* out);
    void FillEntry(tagNTDIR& entry) const;
    bool Stopped() const;
    bool WalkOldTable(uint32_t sector, int depth);

    _CD_SESSION_SCAN_RECORD* m_pSessionHead = nullptr;
    _CD_SESSION_SCAN_RECORD* m_pSessionTail = nullptr;
    SectorRuns m_visited;                // sectors of directories already read
    _OLD_FS_RECORD* m_pOldHead = nullptr;
    _OLD_FS_RECORD* m_pOldTail = nullptr;
    QSet<uint32_t> m_oldTables;          // table sectors already walked
    unsigned int m_nBlankNotice = 0;
    uint64_t m_nSessionIsoDirs = 0;
    uint64_t m_nSessionUcsDirs = 0;
    uint64_t m_nDirectoryCounter = 0;
    uint64_t m_nEntriesAtViewStart = 0;   // found when the last view began
    unsigned int m_nViewsAhead = 1;       // views of the same files the next walk begins
    bool m_bGrowIdIndexesAhead = false;   // the view walked is the first of three of the same files
    QList<uint64_t> m_badSectors;
    std::vector<unsigned char> m_frames;                     // the frames of one group read
    std::deque<std::vector<unsigned char>> m_directoryBuffers;   // one a directory depth
    IsoRecordingDates m_recordingDates;
    QHash<uint64_t, QByteArray> m_linkTargets;   // Rock Ridge links by entry id
    QString m_viewTitle;                         // the view being walked
    QStringList m_walkPath;                      // the folders from its root to the one walked
    std::vector<unsigned char> m_continuation;   // the continuation sectors read last
    uint64_t m_continuationStart = 0;
    uint64_t m_continuationCount = 0;
    QByteArray m_sourcePath;
    bool m_bOpenedDevice = false;
};
