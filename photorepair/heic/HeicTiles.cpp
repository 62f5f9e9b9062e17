/*
 * Recognises HEVC tiles by their first four bytes, counts them and turns the count into layout
 * flags. Census needs m_nFileSize set beforehand and leaves tileCount, which Classify then looks
 * up in its table. Both write into the caller's HeicState, and neither resets flags or sizes left
 * there by an earlier run.
 */
#include "photorepair/heic/HeicTiles.h"

#include "photorepair/raw/RawSource.h"

#include <cstring>

namespace HeicTiles {

namespace {

const unsigned char Patterns[5][4] = {
    {0x28, 0x01, 0xAF, 0x84},
    {0x28, 0x01, 0xAF, 0x80},
    {0x28, 0x01, 0xAE, 0xE0},
    {0x26, 0x01, 0xAF, 0xB0},
    {0x26, 0x01, 0xAF, 0xE0},
};

struct CategoryCounts
{
    HeicLayout::Category category;
    // Unused places hold 0, which Classify skips, so a photo without tiles matches no category.
    uint32_t counts[3];
};

const CategoryCounts Table[HeicLayout::Count] = {
    {HeicLayout::standard_selfie, {6, 35, 0}},
    {HeicLayout::standard, {48, 0, 0}},
    {HeicLayout::square_Iphone_OR_selfieThreeRatioFour_Android, {36, 0, 0}},
    {HeicLayout::square_selfieIphone_OR_FullPhotoAndroid, {25, 0, 0}},
    {HeicLayout::nine_ratio_Sixteen, {40, 0, 0}},
    {HeicLayout::selfie_nine_ratio_Sixteen, {28, 0, 0}},
    {HeicLayout::Three_RatioFour, {49, 71, 0}},
    {HeicLayout::one_Ratio_one, {37, 50, 0}},
    {HeicLayout::selfie_Three_Ratio_Four, {31, 36, 0}},
    {HeicLayout::selfie_one_ratio_one, {26, 0, 0}},
    {HeicLayout::selfie_Nine_ratio_Sixteen, {29, 0, 0}},
    {HeicLayout::Nine_Ratio_Sixteen, {41, 61, 0}},
    {HeicLayout::FullPhoto, {33, 51, 25}},
    {HeicLayout::FullPhoto_selfie, {22, 0, 0}},
    {HeicLayout::High_MP_Camera, {267, 433, 0}},
};

} // namespace

bool IsSliceStart(const unsigned char bytes[4], bool copyable)
{
    // Starting at 1 leaves out the first row, so the order of Patterns matters.
    for (int i = copyable ? 1 : 0; i < 5; ++i)
        if (std::memcmp(bytes, Patterns[i], 4) == 0)
            return true;
    return false;
}

bool SliceStartAt(RawSource& source, uint64_t at, bool copyable)
{
    unsigned char bytes[4];
    return source.Read(at, bytes, 4) && IsSliceStart(bytes, copyable);
}

void Census(RawSource& source, HeicState& state, const std::atomic<unsigned char>& stop)
{
    const uint64_t size = state.m_nFileSize;
    state.tileCount = 0;
    // The first tile: its length prefix lies in the file, four bytes before it.
    uint64_t p = 4;
    while (p <= size && !stop && !SliceStartAt(source, p))
        ++p;
    if (p > size || stop) {
        state.m_nOffset = size + 1;
        return;
    }
    state.m_nOffset = p - 4;

    // From length prefix to length prefix; a length read past the end is 0,
    // and every step moves on by at least the four bytes of a prefix.
    uint64_t length = 0;
    // With the first prefix at 100 and a length of 50, the unit is tested at 104 and the next
    // prefix is read at 154.
    do {
        const uint64_t prefix = state.m_nOffset + length;
        length = source.U32Big(prefix);
        state.m_nOffset = prefix + 4;
        if (SliceStartAt(source, state.m_nOffset)) {
            // Counting goes on when the array is full, so tileCount can be larger than the number
            // of sizes stored.
            if (state.tileCount < uint32_t(HeicState::TileSizeEntries))
                state.m_nTileSize[state.tileCount] = uint32_t(length + 4);
            ++state.tileCount;
        }
    } while (state.m_nOffset <= size && !stop);
}

bool Classify(HeicState& state)
{
    bool listed = false;
    // The search does not stop at a match, because a count may stand in two rows: 25 sets both
    // square_selfieIphone_OR_FullPhotoAndroid and FullPhoto.
    for (const CategoryCounts& row : Table)
        for (uint32_t count : row.counts)
            if (count != 0 && count == state.tileCount) {
                state.m_HeicLayoutFlags[row.category] = 1;
                listed = true;
            }
    return listed;
}

} // namespace HeicTiles
