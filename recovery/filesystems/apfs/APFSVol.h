#pragma once

#include <QChar>

#include <cstdint>

struct _APFSVolumeEntry;

// Enumerator of APFS containers and their volume superblocks. One object lives
// inside pApp for the whole run and is reset before every volume enumeration.
class APFSVol
{
public:
    ~APFSVol();

    // Forgets the two volume-superblock lists (the records are not freed here)
    // and starts the index again at 1.
    void InitVolumeSuperBlocks()
    {
        m_pVolumeSuperBlockHead = nullptr;
        m_pVolumeSuperBlockTail = nullptr;
        m_pVolumeEntryHead = nullptr;
        m_pVolumeEntryTail = nullptr;
        m_nVolumeIndex = 1;
    }

    // Prepares for a new container: clears the container values and sets the
    // sector multiplier (0 is taken as 1). The volume entries are kept.
    void InitNXSBList(unsigned int multiplier);

    // Reads the container superblock at `sector` of the device or image, takes
    // the newest valid checkpoint copy and lists one volume entry per volume.
    // False when there is no "NXSB" superblock there.
    bool ValidateContainerSuperBlocks(QChar* path, long long sector);

    // Frees every volume entry and clears the list.
    void FillVolumeSuperBlockList();
    // Moves the volume list into the current list that the APFS scanner reads.
    void FillCurrentVolumeSuperBlockList();

    _APFSVolumeEntry* m_pVolumeSuperBlockHead = nullptr;
    _APFSVolumeEntry* m_pVolumeSuperBlockTail = nullptr;
    _APFSVolumeEntry* m_pVolumeEntryHead = nullptr;
    _APFSVolumeEntry* m_pVolumeEntryTail = nullptr;
    _APFSVolumeEntry* m_pCurrentVolumeHead = nullptr;
    _APFSVolumeEntry* m_pCurrentVolumeTail = nullptr;
    uint32_t m_nVolumeIndex = 0;
    // Number written into each listed volume; raised after each validated container.
    uint32_t m_nContainerCounter = 0;

    // Values of the container being read.
    unsigned int m_nSectorMultiplier = 1;
    uint32_t m_dwBlockSize = 0;
    uint64_t m_qwBlockCount = 0;
    uint64_t m_qwCheckpointDescBase = 0;
    uint32_t m_dwCheckpointDescBlocks = 0;
    uint64_t m_qwObjectMapOid = 0;
    uint64_t m_qwCheckpointXid = 0;
    // The last volume superblock read.
    unsigned char m_sb[1056] = {};

private:
    void AppendVolumeEntry(_APFSVolumeEntry* entry);
};
