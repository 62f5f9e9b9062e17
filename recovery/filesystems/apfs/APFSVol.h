#pragma once

#include <cstdint>

struct _APFSVolumeEntry;

// Enumerator of APFS containers and their volume superblocks. One object lives
// inside pApp for the whole run and is reset before every volume enumeration.
class APFSVol
{
public:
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

    _APFSVolumeEntry* m_pVolumeSuperBlockHead = nullptr;
    _APFSVolumeEntry* m_pVolumeSuperBlockTail = nullptr;
    _APFSVolumeEntry* m_pVolumeEntryHead = nullptr;
    _APFSVolumeEntry* m_pVolumeEntryTail = nullptr;
    uint32_t m_nVolumeIndex = 0;
    // Number written into each listed volume; raised after each validated container.
    uint32_t m_nContainerCounter = 0;
};
