/*
 * Holds on to both streams of a HEIC repair until they are closed; closing sets the pointer to
 * null, so Clear and the destructor can follow one another without closing a handle twice.
 */
#include "photorepair/heic/HeicState.h"

#include <cstring>

HeicState::~HeicState()
{
    CloseInput();
    CloseOutput();
}

void HeicState::CloseInput()
{
    if (m_HeicInFile)
        std::fclose(m_HeicInFile);
    m_HeicInFile = nullptr;
}

void HeicState::CloseOutput()
{
    if (m_HeicOutFile)
        std::fclose(m_HeicOutFile);
    m_HeicOutFile = nullptr;
}

void HeicState::Clear()
{
    CloseInput();
    CloseOutput();
    scanHeader_Iphone = scanHeader_Android = 0;
    tileCount = 0;
    std::memset(m_nTileSize, 0, sizeof m_nTileSize);
    std::memset(m_HeicLayoutFlags, 0, sizeof m_HeicLayoutFlags);
    bHeicSliceFound = bHeicScanFlag = 0;
    m_nFileSize = 0;
    m_nOffset = 0;
    m_nTileDataStart = 0;
    m_strFileName.clear();
    // Only the path is forgotten; a file already written stays on disk.
    m_strOutPath.clear();
    m_nTileItemsAt = m_nTileItems = 0;
}
