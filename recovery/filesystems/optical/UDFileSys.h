#pragma once

#include "recovery/filesystems/optical/IsoRecordingDates.h"

#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class CDFilesys;
struct tagNTDIR;

// The UDF reader of one data track: finds the anchor, the volume descriptor
// sequence (partition and logical volume descriptors) and the file set, and
// adds the volume's root and the folders and files below it to the results;
// then does the same for the older volumes that earlier sessions left on a
// rewritable disc, as the disc's table of older file systems places them.
class UDFileSys : public QObject
{
    Q_OBJECT
public:
    explicit UDFileSys(QObject* parent = nullptr);
    ~UDFileSys() override;

    void SetParameters(unsigned char imageMode);
    void ReadMedia(void* reader);
    void CleanUp();

    // The revision text ("2.50", "1.02") of two revision bytes.
    static QString RevisionText(unsigned char high, unsigned char low);
    // A dstring identifier: 8-bit (compression 8) or UCS-2 (16), at most
    // `length` bytes of the field.
    static QString GetVolIdentifier(const unsigned char* field, unsigned short length);

    QString m_strVolumeIdentifier;
    QString m_strRevision;

signals:
    void SetStatusMsg(bool show);
    void SetProgressValue(unsigned long value);
    void SetMaxProgressValue(unsigned long value);
    void ResetProgress();
    void ProcessInfo(const QString& text);
    void StopProcess(int state);

private:
    // Bytes of a disc sector, the unit of every read and of the savers'
    // positions; a volume's logical blocks may be smaller or larger.
    static constexpr uint32_t kSectorBytes = 2048;

    struct Extent
    {
        uint64_t position;   // bytes from the disc's start
        uint64_t length;     // bytes
    };
    // A file entry: where it is, what it is, where its data lies.
    struct FileEntry
    {
        uint64_t block = 0;   // the entry's own logical block, from the disc's start
        uint8_t type = 0;     // the ICB's file type
        bool folder = false;
        bool embedded = false;   // data recorded inside the entry
        uint64_t size = 0;
        unsigned char stamp[9] = {};   // its modification time, as recorded
        // The data, in the volume's order; data recorded inside the entry
        // is one extent within the entry's own block.
        std::vector<Extent> extents;
    };

    // How the blocks of one partition map (a partition reference) are found
    // on the disc: directly in the physical partition, through the virtual
    // allocation table, or through the metadata file's extents.
    enum class MapKind : uint8_t { Physical, Virtual, Sparable, Metadata };

    bool FillAnchorToLVD(bool old);
    void FindVAT_FSD();
    uint64_t FindVATEntry();
    bool ReadVirtualTable(uint64_t block);
    bool ReadMetadataFragments();
    bool MapBlock(uint16_t reference, uint32_t block, uint64_t* onDisc) const;
    bool FindBlockSize(uint64_t startSector, uint64_t* anchor);
    uint16_t DataReference(uint16_t icbReference) const;
    bool ReadFSDandRootDir(uint64_t* rootBlock, uint16_t* rootReference, uint32_t* rootInPartition);
    void ReadDirectories(uint64_t rootId, uint16_t reference, uint32_t block);
    bool ReadFileEntry(uint16_t reference, uint32_t block, FileEntry* entry);
    bool ParseFileEntry(const unsigned char* s, uint64_t at, uint16_t reference, uint32_t block,
                        FileEntry* entry) const;
    void ReadEntryData(const unsigned char* s, uint32_t from, uint32_t length, int kind, uint16_t reference,
                       FileEntry* entry) const;
    QByteArray ReadWhole(const FileEntry& file, uint64_t most);
    void AppendExtent(uint16_t reference, uint32_t block, uint32_t length, FileEntry* entry) const;
    void WalkFolder(const FileEntry& folder, uint64_t parentId, int depth);
    uint64_t AddEntry(const FileEntry& file, const QString& name, uint64_t parentId);
    void KeepExtents(const FileEntry& file, tagNTDIR* entry);
    bool ReadValidPVDLVD(int which);
    // Adds the volume read last to the results, its title followed by
    // `suffix`: its root, then the folders and files below it. The root's
    // file-entry block, or 0.
    uint64_t ListVolume(const QString& suffix);
    // Older volumes, by the selected drive's record of the disc's table of
    // older file systems.
    void ReadOlderVolumes();
    void ReadOldFileSystem(uint32_t tableSector);
    void FillOldAnchorToLVD();
    bool HoldsMarkerRecord(uint64_t sector);
    // The revision text into a six-byte field.
    void KeepRevision(char* text) const;
    bool ReadSector(uint64_t sector, unsigned char* out);
    bool ReadDiscSector(uint64_t sector, std::vector<unsigned char>* out);
    // One logical block of the volume (m_nBlockSize bytes) into `out`.
    bool ReadBlock(uint64_t block, std::vector<unsigned char>* out);

    CDFilesys* m_pReader = nullptr;
    IsoRecordingDates m_recordingDates;
    unsigned char m_bImageMode = 0;
    std::vector<unsigned char> m_anchor;
    uint32_t m_nBlockSize = 2048;   // bytes of a logical block; block numbers count these
    uint64_t m_nBase = 0;
    uint64_t m_nSequenceSector = 0;
    uint64_t m_nPartitionStart = 0;
    uint64_t m_nPartitionLength = 0;
    uint64_t m_nFileSetBlock = 0;
    uint32_t m_nVirtualMap = 0;
    uint32_t m_nSparableMap = 0;
    uint32_t m_nMetadataMap = 0;
    uint64_t m_nMetadataFile = 0;
    uint64_t m_nMetadataMirror = 0;
    uint16_t m_nFileSetReference = 0;
    std::vector<MapKind> m_maps;              // by partition reference
    std::vector<uint32_t> m_vat;              // virtual block -> block of the physical partition
    std::vector<Extent> m_metadataExtents;    // the metadata partition's blocks, in order
    uint64_t m_nVatEntry = 0;                 // block of the VAT's file entry
    bool m_bVatMissing = false;
    uint64_t m_nFileSetSector = 0;
    QSet<uint64_t> m_visited;   // blocks of file entries already listed
    QString m_viewTitle;         // the view being walked
    QStringList m_walkPath;      // the folders from its root to the one walked
    bool m_bOldPass = false;     // reading an older volume
    int m_nOldAttempt = -1;      // slot of the older volume read last
    uint64_t m_nOldBase = 0;     // first sector of the older volume to read
    bool m_bMarkerRecord = false;   // the older volume is one a sector-15 record names
    QSet<uint64_t> m_oldBases;   // older volumes already read
};
