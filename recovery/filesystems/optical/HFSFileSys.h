#pragma once

#include "recovery/filesystems/common/HfsCatalogGaps.h"

#include <QHash>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>

#include <cstdint>
#include <vector>

class CDFilesys;
struct _CD_SESSION_INFO;

// Reader of an HFS or HFS+ volume on one session of a disc: finds the master
// directory block or volume header, walks the catalogue's leaf nodes and adds
// every folder and file to the results. When the leaf chain breaks it looks
// for leaf nodes through the whole catalogue, and a catalogue whose root
// folder record is gone is listed under "Lost HFS Disc".
class HFSFileSys : public QObject
{
    Q_OBJECT
public:
    explicit HFSFileSys(QObject* parent = nullptr);
    ~HFSFileSys() override;

    void SetParameters(unsigned char imageMode);
    // Lists the volume of the reader's current session; 0 when none was found.
    int ReadMedia(void* reader);
    void CleanUp();

signals:
    void SetStatusMsg(bool show);
    void SetProgressValue(unsigned long value);
    void SetMaxProgressValue(unsigned long value);
    void ResetProgress();
    void ProcessInfo(const QString& text);
    void StopProcess(int state);

private:
    struct Extent
    {
        uint64_t start;   // allocation blocks
        uint64_t count;
    };

    bool FindHFSType();
    bool ReadBlocks512(uint64_t position, uint64_t count, std::vector<unsigned char>& out);
    bool ReadNode(uint64_t node, std::vector<unsigned char>& out);
    // A node of a B-tree file through that file's extents.
    bool ReadForkNode(const std::vector<Extent>& fork, uint64_t nodeSize, uint64_t node, std::vector<unsigned char>& out);
    // The further extents of a file's data fork from the extents-overflow file.
    void AddOverflowExtents(uint32_t fileId, uint64_t size, std::vector<Extent>& extents);
    void FillLeafNodes(uint64_t first);
    void SearchForBrokenLeaf();
    void DecodeNode(const std::vector<unsigned char>& node);
    void DecodeRecord(const unsigned char* key, const unsigned char* data, const unsigned char* end);
    void AddHFSFileSystem();
    uint64_t BlockPosition(uint64_t allocationBlock) const;

    CDFilesys* m_pReader = nullptr;
    _CD_SESSION_INFO* m_pSession = nullptr;
    unsigned char m_bImageMode = 0;
    bool m_bPlus = false;
    uint64_t m_nVolumeStart = 0;           // 512-byte blocks from the disc's start
    uint64_t m_nBlockSize = 0;             // allocation block
    uint64_t m_nFirstBlock = 0;            // HFS: drAlBlSt, in 512-byte blocks
    std::vector<Extent> m_catalog;         // the catalogue file's extents
    std::vector<Extent> m_overflow;        // the extents-overflow file's extents
    uint64_t m_nNodeSize = 0;
    uint64_t m_nTotalNodes = 0;
    uint64_t m_nFirstLeaf = 0;
    uint64_t m_nIdBase = 0;
    uint64_t m_nHighestId = 0;
    bool m_bFileSystemAdded = false;
    bool m_bReadError = false;
    bool m_bLostVolume = false;   // no root folder record named the volume
    QSet<uint64_t> m_decoded;              // leaf nodes already decoded
    QString m_strVolumeName;
    QString m_viewTitle;                   // the volume's title in the results
    // The folders decoded, by id: their parent's id and their name; and the
    // leaves read beside those that could not be, whose folders are named at
    // the scan's end.
    QHash<uint32_t, QPair<uint32_t, QString>> m_folders;
    HfsCatalogGaps m_catalogGaps;
    void NameFoldersOfCatalogGaps();
};
