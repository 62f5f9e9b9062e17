#pragma once

#include "recovery/saving/DestinationFolder.h"
#include "recovery/saving/ForeignNtfsVolume.h"
#include "recovery/saving/LocalSeconds.h"
#include "recovery/results/FolderPath.h"
#include "recovery/saving/SourceWatch.h"

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

struct tagDriveInfo;
struct tagNTDIR;
class CDosPartition;
class DiscExtentCache;
class FatClusterReader;
class FormerVolumes;
class MacForkReader;
struct NtfsMftWindow;
class QAPFS;
struct ApfsAttributeSet;
struct FolderTally;
struct HeldFile;
struct SavingPipeline;

typedef unsigned char BYTE;

// A mark the save changed that the window shows: a folder's box in the tree
// (`code` its file system) or a row's of the list beside it (ids whole, 64
// bits); `state` 1 while the folder is being saved, 0 once all of it was.
struct SavedMark
{
    uint64_t id;
    int state;
    BYTE code;
    bool row;
};

// What one save did, for the closing message.
struct SavingReport
{
    // Why the save ended before its last file.
    enum class Stop { None, Person, SourceLost, DestinationFull, DestinationFailed };

    unsigned long long saved = 0;
    unsigned long long failed = 0;        // not started, cut short or not written completely
    unsigned long long skipped = 0;       // left at a name clash
    unsigned long long notSupported = 0;  // no saver for the entry's file system yet
    unsigned long long notSaved = 0;      // never begun: in a folder that could not be made, or after a stop
    unsigned long long unreadableSectors = 0;   // written as zeros
    unsigned long long withZeros = 0;     // written whole, but with unreadable sectors as zeros
    QStringList withZerosPaths;           // those files, below "#Root"
    QStringList cutPaths;                 // files kept as far as written, as withZerosPaths
    QStringList failedPaths;              // files that failed and left nothing behind, as withZerosPaths
    unsigned long long streamsLeft = 0;   // NTFS alternate data streams, which are not saved
    QStringList streamPaths;              // their files, as withZerosPaths, each with ": " and their names
    bool withoutKeptBeside = false;       // from a reopened scan that kept no attributes or resource forks
    Stop stop = Stop::None;
    int destinationError = 0;             // errno of a destination that failed
    bool rootMade = true;                 // "#Root" could be made and entered
};
Q_DECLARE_METATYPE(SavingReport)

// Copies every file the user checked in the results window below "#Root" in
// the destination, folder by folder, through the saver of the source's file
// system. Everything is created below a descriptor of the destination: no
// name from the disk reaches a path unsanitised, nothing is written through
// a link, nothing existing is overwritten unless the user chose Overwrite.
// Only what was saved loses its check mark; the rest keeps it.
class QSavingFilesThread : public QThread
{
    Q_OBJECT
public:
    explicit QSavingFilesThread(QObject* parent = nullptr);
    ~QSavingFilesThread() override;

    // The request of the Recover command; on a running save it only stops it.
    void InitialSettings(tagDriveInfo* drive, QString destination, bool allSelected, void* key, tagNTDIR* root,
                         unsigned long totalFiles);

    // The report of the last finished run.
    SavingReport LastReport() const { return m_report; }

    bool m_bAllSelected = false;
    BYTE m_nLinkingMode = 0;
    BYTE m_nFatSectorsPerCluster = 0;
    BYTE m_nCdSectorsPerRead = 0;
    int m_nReadErrorAnswer = 10;
    int m_nReadErrorForAll = 0;
    QString m_strDestPath;
    QString m_strCurrentFolder;
    QString m_strCurrentFile;
    uint32_t m_nSectorFactor = 1;
    uint64_t m_nRootId = 0;
    uint64_t m_nTotalFiles = 0;
    uint16_t m_nSectorsPerCluster = 0;
    void* m_pRootKey = nullptr;
    tagNTDIR* m_pRootEntry = nullptr;
    QMutex m_mutex;
    QWaitCondition m_wait;
    BYTE m_nFsCode = 0;

signals:
    void ProcessStart();
    void ProcessFinish();
    void OnUncheckAllSelectedItem(unsigned long count);
    void SavingProgress(unsigned long value);
    void StepPrgValue();
    void SetProgressRange(unsigned long range);
    void SetProgressMsg1(QString text);
    void SetProgressMsg2(QString text);
    void SetProgressMsg3(QString text);
    void StepPrgTemp();
    void SetProgressTemp(unsigned long range);
    void ShowHideProgressTemp(bool show);
    // The marks changed since the last of these, in order. The thread waits
    // until the window has taken them (it reads the marked totals meanwhile).
    void MarksAfterSave(const std::vector<SavedMark>* marks);
    // Blocking questions. The name-clash question gets the folder's
    // descriptor so that a typed name is tested where it will be created.
    void FileExistAction(QString* newName, QString name, int folderDescriptor);
    void AbortSaving(QString name, int* answer);
    void ErrorInfoMsg(int* answer, int* forAll, QString text);
    // After the walk: what was saved, failed and skipped.
    void SavingFinished(SavingReport report);

protected:
    void run() override;

public:
    // Steps of the job; public for the savers' tests. SaveTree is false
    // when the folder could not be made; whether all of it was saved is
    // settled once its files are written.
    bool SaveTree(tagNTDIR* folder, void* key, uint64_t folderId, const QString& name, unsigned char parentDeleted);
    std::vector<tagNTDIR*> OnFillDirEntriesForParentID(uint64_t folderId, unsigned char fsCode) const;
    bool SaveFiles(const std::vector<tagNTDIR*>& list, unsigned char parentDeleted);

    // Services of the savers. Handle_FileAlreadyExist resolves the name a
    // file is written under in the current folder: 0 when `name` is free, 1
    // when it was taken (then `newName` holds the outcome, or the skip
    // choice is set), -1 when the folder could not say which name is free
    // (the save then ends with that failure).
    int Handle_FileAlreadyExist(QString* newName, const QString& name);
    void ChageDateTimeOfSavedFile(const tagNTDIR* entry, const QString& name);

    // Savers: true when the file was written completely.
    bool SaveFATFile(tagNTDIR* entry, unsigned char parentDeleted);
    bool SaveFileEXFAT(tagNTDIR* entry, unsigned char parentDeleted);
    bool SaveFileNT(tagNTDIR* entry, unsigned char parentDeleted);
    bool SaveMacRawFile(tagNTDIR* entry, unsigned char parentDeleted);
    bool SaveMacFile(tagNTDIR* entry, unsigned char parentDeleted);
    bool SaveFileCD(tagNTDIR* entry, unsigned char parentDeleted);
    bool SaveAPFSFile(tagNTDIR* entry, unsigned char parentDeleted);
    bool SaveT2M1File(tagNTDIR* entry, unsigned char parentDeleted);
    // A camcorder movie of removable media: its header, then its media data.
    bool SaveHDMOVFiles_Removable(tagNTDIR* entry, unsigned char parentDeleted);
    // Writes the thumbnails located in a photo beside it; `readBytes` reads
    // bytes of the file's data from a byte offset.
    using ByteReader = std::function<bool(unsigned long long offset, unsigned char* out, unsigned int length)>;
    void SaveThumbnail(const tagNTDIR* entry, const QString& name, const ByteReader& readBytes);

    // The folder being filled (the destination's "#Root" or below).
    const DestinationFolder& CurrentFolder() const { return *m_folders.back(); }
    // A path of the destination as the end notice names it, from "#Root" on.
    QString BelowRoot(const QString& path) const;
    void EnterFolderForTest(DestinationFolder folder);

private:
    enum class Outcome { Saved, Failed, Skipped, NotSupported };
    Outcome Dispatch(tagNTDIR* entry, unsigned char parentDeleted);
    // Whether the walk is to end now: the person stopped it, the source
    // stopped reading or the destination is full.
    bool Stopping();
    // A source of a whole disk of the photo edition, saved by the FAT saver.
    static bool WholeDiskSource();
    // Counts a file's outcome once it is known; `savedAs` is where it was
    // written. True when the file was saved whole.
    bool Settle(tagNTDIR* entry, Outcome outcome, unsigned long long zeros, const QString& savedAs);
    // A file that was not saved whole but stays as far as it was written
    // ("Abort Immediately", a source that ended early): it carries the time
    // it was written, never the source's, and the closing notice names it.
    void KeepCutFile(const DestinationFolder& folder, const QString& name, const QString& savedAs);
    // Small files of FAT and NTFS volumes are read here and created by
    // writers of their own (the saver's target is held, not created, and
    // its pieces kept), several folders at once.
    bool Holdable(const tagNTDIR& entry) const;
    // An HFS or HFS+ volume's file that brings no more than its data fork
    // and its Finder type and creator: no resource fork, no link and no
    // extended attributes.
    bool HoldableMacFile(const tagNTDIR& entry) const;
    bool MacVolume() const;
    // Settles the held files finished so far, in the order held; with `all`
    // waits until every one is.
    void SettleHeld(bool all);
    void SettleHeldFile(const HeldFile& held);
    // A held file whose name was found taken goes the way of any clash,
    // here, with the writers standing still: the outcome, the name it was
    // written under and whether it was written at all.
    Outcome WriteHeldAfterClash(const HeldFile& held, QString* savedAs, bool* kept);
    void FileSettled(const std::shared_ptr<FolderTally>& tally, bool saved);
    // A folder's end: its mark and its dates once it was walked and all its
    // files and subfolders are settled; then its parent's turn.
    void FinishFolders(std::shared_ptr<FolderTally> tally);
    // The marked files in and below a folder, which are not saved when the
    // folder cannot be made or the save stops before it.
    unsigned long long MarkedFilesBelow(uint64_t folderId, unsigned char fsCode) const;
    unsigned long long MarkedFiles(const std::vector<tagNTDIR*>& list, size_t from) const;
    bool Wanted(const tagNTDIR* entry) const;
    bool Walked(const tagNTDIR* child) const;
    // After a read of the source that gave less than asked (counted since
    // `*shortReads`): whether the source stopped reading, which ends the
    // save and cuts the file in hand.
    bool SourceLostSince(unsigned long long* shortReads);
    // Notes a failed write or creation; a full destination ends the save.
    void NoteWriteFailure(int error);
    // A destination that cannot say which names are free ends the save,
    // named by `error`.
    void NoteDestinationFailure(int error);
    // Writes the pieces of `reader` as the file `name` (an empty file
    // without a reader), then its dates and thumbnails.
    bool SaveClusterFile(tagNTDIR* entry, const QString& name, FatClusterReader* reader);
    // The name-clash step and the creation of the target; -1 when the file
    // is skipped or cannot be created, with that noted as its outcome.
    // With `mayHold` a file the save holds for a writer is not created here:
    // kHeldTarget stands for it, and CopyPieces keeps its pieces.
    int OpenTarget(const QString& wanted, QString* finalName, bool mayHold = false);
    static constexpr int kHeldTarget = 0x7fffffff;
    // The abort question at a poll; false when the copy must end now.
    bool PollAbort(const QString& name, int* lastAnswer);
    void FinishAbortAnswer(int lastAnswer);
    bool WriteAll(int fd, const unsigned char* data, size_t size);
    // The copy loop every saver shares: the abort poll, then the source's
    // next piece written to `fd`; `step` gets each written piece's length
    // for the progress. The descriptor is closed at the end, the file dated
    // first as `dated` says when given.
    struct CopyResult {
        bool written = true;
        bool aborted = false;
        int lastAnswer = -1;
    };
    using PieceSource = std::function<bool(const unsigned char** data, size_t* size)>;
    CopyResult CopyPieces(int fd, const QString& target, const PieceSource& next,
                          const std::function<void(size_t)>& step, const tagNTDIR* dated = nullptr);
    // The modification time a saved file of `entry` gets; false when it has none.
    bool SavedFileTime(const tagNTDIR* entry, timespec* modified);
    // The start the APFS and T2 savers share: the name shown, carved entries
    // handed to the raw saver, the Finder's ".DS_Store" counted as saved
    // unwritten. False when the entry is done by then, `*answer` holding the
    // saver's answer.
    bool BeginVolumeFile(tagNTDIR* entry, bool engineReady, QString* name, bool* answer);
    // Creates the target and copies `next` into it with progress and dates;
    // true only when the copy ended whole (`bytesLeft` reaches zero).
    bool CopyVolumeFile(tagNTDIR* entry, const QString& name, uint64_t size, const PieceSource& next,
                        const std::function<uint64_t()>& bytesLeft, QString* savedAs = nullptr);
    // A file of a former FAT or exFAT volume whose clusters nothing places
    // is not written: true then, with the outcome that names it.
    bool RefusedUnplaced(const tagNTDIR& entry);
    // A file of a former FAT or exFAT volume that the deep scan met, on the
    // scanned volume read through `read`: in one run from its first cluster
    // or along the chain its volume's FAT gives (`volumes`, the engine's),
    // and not written where neither places it.
    bool SaveFormerFatFile(tagNTDIR* entry, const FormerVolumes& volumes,
                           const std::function<bool(long long sector, unsigned long count, void* buffer)>& read,
                           unsigned int sectorBytes, unsigned int multiplier);
    // Gives the NTFS engine that view of the volume (once per run while it
    // stays the same), then saves the record through the NTFS saver.
    bool SaveForeignNtfsRecord(tagNTDIR* entry, unsigned char parentDeleted, const ForeignNtfsVolume& volume);
    // A camcorder movie of removable media placed by a carving scan.
    static bool CamcorderMovie(const tagNTDIR& entry);
    // The AppleDouble file of a Mac file without a resource fork, written
    // only when its type and creator tell something of the file.
    void WriteFinderInfo(const tagNTDIR* entry, const QString& name);
    static QString FinderInfoName(const QString& name);
    // Dated `modified` when given: the time of the file it stands beside.
    void WriteFinderInfoFile(const QString& sidecar, const QByteArray& data, const timespec* modified = nullptr);
    // The AppleDouble file of a saved HFS/HFS+ file: Finder information and
    // resource fork; false when the resource fork could not be kept whole.
    bool WriteMacSidecar(const tagNTDIR* entry, const QString& target, int* lastAnswer);
    // The AppleDouble file "._target": the type and creator of `finderInfo`
    // (8 bytes) and `resourceSize` bytes of resource fork from `resource`;
    // false when the fork could not be written whole. An existing "._" file
    // is never written over. It is dated as `entry`, the file it goes with.
    bool WriteAppleDouble(const tagNTDIR* entry, const QString& target, const unsigned char* finderInfo,
                          uint64_t resourceSize, const PieceSource& resource, int* lastAnswer);
    // The extended attributes of a saved file, as "user." attributes where
    // the destination keeps them.
    void KeepAttributes(const QString& target, const std::vector<std::pair<QByteArray, QByteArray>>& attributes);
    // The resource fork, Finder information and other attributes the APFS
    // engine kept for a saved file; false when the resource fork could not
    // be kept whole.
    bool SaveApfsAttributes(const tagNTDIR* entry, const QAPFS& engine, const ApfsAttributeSet& set,
                            const QString& target, int* lastAnswer);
    static bool IsMacSymbolicLink(const tagNTDIR* entry);
    // A file of a reopened scan whose bytes the scan file did not keep.
    bool KeptNothingToRead(const tagNTDIR& entry) const;
    // Replaces the empty file `target` by a symbolic link to the path the
    // data fork holds; false when the fork cannot be read whole.
    bool SaveMacLink(const tagNTDIR* entry, const QString& target, MacForkReader& data);
    // A file the HFS+ volume keeps compressed, `attribute` its
    // com.apple.decmpfs attribute: its decoded bytes as the saved file.
    bool SaveMacCompressedFile(tagNTDIR* entry, const QString& name, const QByteArray& attribute);
    // Replaces the empty file `target` by a symbolic link to `path`; false
    // for a path no link can hold (empty, too long, or with a zero byte).
    bool PlaceLink(const tagNTDIR* entry, const QString& target, const QByteArray& path);
    // Saves the entry `name` as a symbolic link to `path`, under the name
    // OpenTarget gives it.
    bool SaveLink(const tagNTDIR* entry, const QString& name, const QByteArray& path);
    void UncheckSaved(tagNTDIR* entry);
    // Names the file in hand in the progress dialog.
    void ShowFile(const QString& name);
    // Marks for the window are sent together, now and then rather than at
    // every folder, so that the save does not wait on the window each time.
    void QueueMark(uint64_t id, int state, BYTE code, bool row);
    void SendMarks(bool now);
    void UncheckAllSelectedItems();
    bool Marked(const tagNTDIR* entry, bool folder) const;

    std::vector<std::shared_ptr<const DestinationFolder>> m_folders;
    FolderPath m_folderPath;   // the ids of the folders m_folders stands for
    LocalSeconds m_localSeconds;   // the wall-clock dates given to saved files
    SavingReport m_report;
    ForeignNtfsVolume m_ntfsView;   // last view given to the NTFS engine in this run
    bool m_bNtfsViewGiven = false;
    Outcome m_lastOutcome = Outcome::Saved;
    SourceWatch m_sourceWatch;
    QString m_strLastTarget;    // the name the file in hand was created under
    bool m_bTargetCut = false;  // the file in hand was cut short: it must not stay under its name
    // Why the file in hand could not be saved, when it is not the disk's or
    // the destination's fault: said after its name in the closing notice.
    QString m_strFailReason;
    std::vector<SavedMark> m_pendingMarks;
    std::unique_ptr<NtfsMftWindow> m_mftWindow;   // the MFT sectors the NTFS saver read last, for this run
    std::chrono::steady_clock::time_point m_marksSent;
    QString m_strFileLabel;   // "File: ", translated once per run rather than per file
    std::unique_ptr<SavingPipeline> m_pipeline;   // the writers and the files held for them
    std::shared_ptr<FolderTally> m_tally;          // the folder being walked
    std::unique_ptr<DiscExtentCache> m_discExtents;   // a disc's small files read in this run
};
