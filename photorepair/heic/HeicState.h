#pragma once

#include <QString>

#include <cstdint>
#include <cstdio>

// Layout categories of a HEIC photo, chosen from its tile count; the index of
// each in HeicState::m_HeicLayoutFlags.
namespace HeicLayout {
enum Category {
    standard_selfie,
    standard,
    square_Iphone_OR_selfieThreeRatioFour_Android,
    square_selfieIphone_OR_FullPhotoAndroid,
    nine_ratio_Sixteen,
    selfie_nine_ratio_Sixteen,
    Three_RatioFour,
    one_Ratio_one,
    selfie_Three_Ratio_Four,
    selfie_one_ratio_one,
    selfie_Nine_ratio_Sixteen,
    Nine_Ratio_Sixteen,
    FullPhoto,
    FullPhoto_selfie,
    High_MP_Camera,
    Count
};
}

// Everything one HEIC repair carries from its parse to its tile copy. Each
// engine object holds its own, zeroed at every parse, so a classification
// made for the window never changes the state of a running repair, and a
// flag or tile size of one photo never leads the next one astray.
struct HeicState
{
    static constexpr int TileSizeEntries = 435;

    HeicState() = default;
    ~HeicState();
    HeicState(const HeicState&) = delete;
    HeicState& operator=(const HeicState&) = delete;

    // Closes both streams and zeroes every value.
    void Clear();
    void CloseInput();
    void CloseOutput();

    unsigned char scanHeader_Iphone = 0;   // boxes stand in the iPhone order
    unsigned char scanHeader_Android = 0;  // boxes stand in the Android order
    uint32_t tileCount = 0;
    uint32_t m_nTileSize[TileSizeEntries] = {}; // length prefix + unit, file order
    unsigned char m_HeicLayoutFlags[HeicLayout::Count] = {};
    unsigned char bHeicSliceFound = 0;     // the parse recognised the box order
    unsigned char bHeicScanFlag = 0;       // the tile count is none of the table's
    uint32_t m_nFileSize = 0;
    uint64_t m_nOffset = 0;
    uint32_t m_nTileDataStart = 0;         // length prefix of the first tile
    QString m_strFileName;
    FILE* m_HeicInFile = nullptr;          // the damaged photo, read only
    FILE* m_HeicOutFile = nullptr;         // the rebuilt photo
    QString m_strOutPath;                  // where m_HeicOutFile was created
    uint32_t m_nTileItemsAt = 0;           // the first tile item of "iloc" in the output
    uint32_t m_nTileItems = 0;             // how many tile items follow it
};
