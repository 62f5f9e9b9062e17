/*
 * Brings file names to one form, so that different spellings of the same name hash and compare
 * alike. Utf8toUtf32 decodes the bytes, then NormalizeFoldString splits each code point through
 * the tables, folds case if asked and puts the combining marks in order. HashFilename and
 * StrCmpUtf8NormalizedFolded both run these two steps in that order; apfs_strncmp works on the raw
 * bytes instead. HashFilename computes in the shared g_nameCrc, which it resets for each name.
 */
#include "recovery/filesystems/apfs/ApfsNames.h"

#include "recovery/filesystems/apfs/Crc32.h"

#include "ApfsNormTables.h"

#include <cstring>

namespace {

using namespace ApfsNormTables;

constexpr uint16_t kInvalid = 0xFFFF;
constexpr uint16_t kHangul = 0xAC00;
constexpr char32_t kFoldTableEnd = 0x500;
constexpr char32_t kYpogegrammeni = 0x345;
constexpr char32_t kIota = 0x3B9;

// Such a value means the code point has no replacement; in 0xADxx the low byte is its combining
// class, so 0xADE6 gives class 230.
bool KeepsCodePoint(uint16_t value)
{
    return value == 0 || (value & 0xFF00) == 0xAD00;
}

// The table entry of a code point and whether it came from the page level.
uint16_t Lookup(char32_t cp, bool& pageLevel)
{
    pageLevel = true;
    const uint16_t page = kPages[cp >> 8];
    if (KeepsCodePoint(page) || page == kInvalid)
        return page;
    pageLevel = false;
    // Hangul syllables run on to 0xD7A3, but the page at 0xD7 is not all syllables and is left to
    // the finer tables.
    if (cp >= 0xAC00 && cp <= 0xD6FF)
        return kHangul;
    // The levels split the code point: for 0x1E9B the page is 0x1E, the block within it 9 and the
    // entry within the block 0xB.
    const uint16_t block = kBlocks[(page & 0xFFF) * 16 + ((cp >> 4) & 0xF)];
    if ((block & 0xFF00) == 0xAE00)
        return (kUnassigned[block & 0x7F] >> (cp & 0xF)) & 1 ? kInvalid : 0;
    if (KeepsCodePoint(block) || block == kInvalid || block == kHangul)
        return block;
    return kCodePoints[(block & 0xFFF) * 16 + (cp & 0xF)];
}

// Where a code point is looked up; false for code points with no entry.
bool TableIndex(char32_t cp, char32_t& index, bool& invalid)
{
    invalid = false;
    if (cp >= 0xF0000) {
        // The last two code points of each plane, such as 0xFFFFE and 0xFFFFF, are noncharacters;
        // the others here are valid and stand for themselves.
        invalid = (cp & 0xFFFE) == 0xFFFE;
        return false;
    }
    if ((cp >= 0x2FB00 && cp <= 0xDFFFF) || (cp >= 0xE0200 && cp <= 0xEFFFF)) {
        invalid = true;
        return false;
    }
    // Closes the gap in the tables: 0xE0000 lands on 0x2FB00, right after the last code point
    // looked up directly.
    index = cp >= 0xE0000 ? cp - 0xB0500 : cp;
    return true;
}

uint8_t ClassOf(char32_t cp)
{
    // Folding has by now turned a final 0x345 into iota; it keeps the mark's class 240, so that it
    // is still ordered as a mark.
    if (cp == kIota)
        return 240;
    char32_t index = 0;
    bool invalid = false;
    if (!TableIndex(cp, index, invalid))
        return 0;
    bool pageLevel = false;
    const uint16_t value = Lookup(index, pageLevel);
    return (value & 0xFF00) == 0xAD00 ? static_cast<uint8_t>(value & 0xFF) : 0;
}

} // namespace

// Reads up to the zero byte, which is not stored. On a bad sequence it returns false and leaves
// the code points read before it in `out`. The bytes C3 A9 give 3 << 6 | 0x29, which is 0xE9.
bool Utf8toUtf32(std::vector<char32_t>& out, const char* utf8)
{
    const auto* b = reinterpret_cast<const unsigned char*>(utf8);
    if (!b)
        return false;
    for (;;) {
        const unsigned char lead = *b++;
        int more;
        char32_t cp;
        if (lead < 0x80) {
            more = 0;
            cp = lead;
        } else if (lead >= 0xC0 && lead <= 0xDF) {
            more = 1;
            cp = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2;
            cp = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF7) {
            more = 3;
            cp = lead & 0x07;
        } else {
            return false;
        }
        for (int i = 0; i < more; ++i) {
            // A zero byte fails this test, so a sequence cut short never leads the read past the
            // end of the string.
            const unsigned char next = *b;
            if (next < 0x80 || next > 0xBF)
                return false;
            ++b;
            cp = (cp << 6) | (next & 0x3F);
        }
        if (lead == 0)
            return true;
        out.push_back(cp);
        if (cp == 0)
            return true;
    }
}

// Splits a syllable by arithmetic: 588 is 21 vowels times 28 finals. For 0xD55C, s is 10588, which
// gives 0x1112, 0x1161 and the final 0x11AB; a remainder of 0 means there is no final.
int normalizeHangul(char32_t cp, char32_t* out, uint8_t* classes)
{
    const char32_t s = cp - 0xAC00;
    out[0] = 0x1100 + s / 588;
    out[1] = 0x1161 + (s % 588) / 28;
    classes[0] = classes[1] = 0;
    if (s % 28 == 0)
        return 2;
    out[2] = 0x11A7 + s % 28;
    classes[2] = 0;
    return 3;
}

// Writes one to four code points with their classes and returns how many, so both arrays need room
// for four. Returns -1 for an invalid code point and 0 when a list's count is out of range.
int normalizeOptFoldU32Char(char32_t cp, bool fold, char32_t* out, uint8_t* classes)
{
    char32_t index = 0;
    bool invalid = false;
    if (!TableIndex(cp, index, invalid)) {
        if (invalid)
            return -1;
        out[0] = cp;
        classes[0] = 0;
        return 1;
    }
    bool pageLevel = false;
    const uint16_t value = Lookup(index, pageLevel);
    if (value == kInvalid)
        return -1;
    if (value == kHangul)
        return normalizeHangul(cp, out, classes);

    int count = 1;
    uint8_t firstClass = 0;
    if (KeepsCodePoint(value)) {
        out[0] = cp;
        firstClass = static_cast<uint8_t>(value & 0xFF);
    } else if (value < 0xB000 || value >= 0xF900) {
        out[0] = value;
    } else {
        // The top four bits choose the table and the low eleven the place in it; in kinds B, C and
        // E bit 0x800 marks a mapping for folding only. So 0xB805 is pair 5, used only when `fold`
        // is set.
        const unsigned kind = value >> 12;
        const bool foldOnly = (kind == 0xB || kind == 0xC || kind == 0xE) && (value & 0x800);
        const unsigned at = value & 0x7FF;
        if (foldOnly && !fold) {
            out[0] = cp;
            classes[0] = 0;
            return 1;
        }
        switch (kind) {
        case 0xB:
            count = 2;
            out[0] = kPairs[at * 2];
            out[1] = kPairs[at * 2 + 1];
            break;
        case 0xC:
            count = 3;
            for (int i = 0; i < 3; ++i)
                out[i] = kTriples[at * 3 + i];
            break;
        case 0xD:
            // The list's first entry holds the count in its low four bits and the class of the
            // first code point above them: 0x0E62 means two code points, the first of class 230.
            count = kList16[at] & 0xF;
            firstClass = static_cast<uint8_t>(kList16[at] >> 4);
            if (count < 1 || count > 4)
                return 0;
            for (int i = 0; i < count; ++i)
                out[i] = kList16[at + 1 + i];
            break;
        case 0xE:
            out[0] = kSingle32[at];
            break;
        default:
            count = kList32[at] & 0xF;
            firstClass = static_cast<uint8_t>(kList32[at] >> 4);
            if (count < 1 || count > 4)
                return 0;
            for (int i = 0; i < count; ++i)
                out[i] = kList32[at + 1 + i];
            break;
        }
    }
    if (fold) {
        // Only the first code point can need the case table, and one settled at the page level is
        // left alone.
        if (out[0] < kFoldTableEnd && !(count == 1 && pageLevel))
            out[0] = kCaseFold[out[0]];
        if (count > 1 && out[count - 1] == kYpogegrammeni)
            out[count - 1] = kIota;
    }
    classes[0] = firstClass;
    for (int i = 1; i < count; ++i)
        classes[i] = ClassOf(out[i]);
    return count;
}

void CanonicalReorder(char32_t* cps, uint8_t* classes, size_t count)
{
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (size_t i = 0; i + 1 < count; ++i) {
            // Class 0 never moves and nothing passes it, and equal classes keep their order: 230,
            // 220 is swapped, while 230, 0, 220 stays.
            if (classes[i] && classes[i + 1] && classes[i] > classes[i + 1]) {
                std::swap(cps[i], cps[i + 1]);
                std::swap(classes[i], classes[i + 1]);
                swapped = true;
            }
        }
    }
}

bool NormalizeFoldString(std::vector<char32_t>& out, const std::vector<char32_t>& in, bool fold)
{
    // One code point gives at most four, so the writes below cannot run past the end.
    out.assign(in.size() * 4, 0);
    std::vector<uint8_t> classes(in.size() * 4, 0);
    size_t written = 0;
    bool valid = true;
    for (char32_t cp : in) {
        const int n = normalizeOptFoldU32Char(cp, fold, out.data() + written, classes.data() + written);
        if (n < 0) {
            valid = false;
            break;
        }
        written += static_cast<size_t>(n);
    }
    out.resize(written);
    CanonicalReorder(out.data(), classes.data(), written);
    return valid;
}

uint32_t HashFilename(const char* utf8, uint16_t nameLength, bool fold)
{
    std::vector<char32_t> decoded;
    std::vector<char32_t> normal;
    Utf8toUtf32(decoded, utf8);
    NormalizeFoldString(normal, decoded, fold);
    g_nameCrc.m_nValue = 0xFFFFFFFFu;
    for (char32_t cp : normal) {
        // The bytes are laid out low first by hand, so the hash is the same on any machine.
        const uint8_t bytes[4] = {static_cast<uint8_t>(cp), static_cast<uint8_t>(cp >> 8),
                                  static_cast<uint8_t>(cp >> 16), static_cast<uint8_t>(cp >> 24)};
        g_nameCrc.Calc(bytes, 4);
    }
    // The low 22 bits of the CRC go on top and the low ten bits of the length below them, so a
    // length of 9 ends the value in 9.
    return (g_nameCrc.m_nValue << 10) | (nameLength & 0x3FFu);
}

int StrCmpUtf8NormalizedFolded(const char* a, const char* b, bool fold)
{
    std::vector<char32_t> da;
    std::vector<char32_t> db;
    std::vector<char32_t> na;
    std::vector<char32_t> nb;
    Utf8toUtf32(da, a);
    Utf8toUtf32(db, b);
    NormalizeFoldString(na, da, fold);
    NormalizeFoldString(nb, db, fold);
    // The closing zero makes a name sort before any longer one that begins with it.
    na.push_back(0);
    nb.push_back(0);
    for (size_t i = 0;; ++i) {
        const char32_t x = i < na.size() ? na[i] : 0;
        const char32_t y = i < nb.size() ? nb[i] : 0;
        if (x != y)
            return x < y ? -1 : 1;
        if (x == 0)
            return 0;
    }
}

int apfs_strncmp(const char* a, size_t lengthA, const char* b, size_t lengthB)
{
    const size_t common = lengthA < lengthB ? lengthA : lengthB;
    for (size_t i = 0; i < common; ++i) {
        // Compared as unsigned, so that bytes from 0x80 up sort after ASCII even where char is
        // signed.
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
        // A zero in both ends the comparison as equal, even when the lengths differ.
        if (x == 0)
            return 0;
    }
    if (lengthA == lengthB)
        return 0;
    // Equal so far, so the shorter one comes first: "ab" against "abc" gives -1.
    return lengthB > lengthA ? -1 : 1;
}
