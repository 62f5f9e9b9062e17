#pragma once

#include <QString>

#include <cstdint>

// One recorded output of a repair run; the window builds its result rows
// from this list.
struct RepairedFileList
{
    QString strPath;
    QString strRowText;
    uint32_t nRowNumber = 0;
    uint16_t wRowInFile = 0;
    uint16_t wThumbNumber = 0;
    uint16_t wStatus = 0;       // 0 or 1 repaired; 101 does not decode; 102 invalid file
    uint16_t wRawRow = 0;       // 1 for rows of the damaged-mode image writer
    RepairedFileList* pNext = nullptr;
};
