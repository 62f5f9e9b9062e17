/*
 * Looks for the stored quantisation table that agrees with the longest prefix of the slots,
 * working on state held in the app object. Normalise first fills absent slots, then the first
 * signature value selects a family, and that family is asked about ever shorter prefixes until
 * bStandardQuantTables is cleared. That flag therefore has to be set on entry for a search to
 * happen.
 */
#include "photorepair/engine/Quantization.h"

#include "photorepair/shell/ZuderazTalwickApp.h"

#include <cstring>

namespace {

const unsigned char kThreeTableDefault[25] = {4, 1, 1, 1, 1, 1, 2, 1, 1, 1, 2, 2, 2,
                                              2, 3, 5, 3, 3, 3, 3, 3, 6, 4, 5, 3};

// A quantiser is never 0 in a valid table, so a zero first byte marks the slot as absent.
bool Present(const unsigned char* slot) { return slot[0] != 0; }

void CopySlot(unsigned char* to, const unsigned char* from) { std::memcpy(to, from, 25); }

// Fills absent slots from present ones (or a default) as the shape asks;
// true when a slot changed.
bool Normalise(ZuderazTalwickApp& app, int tables)
{
    unsigned char* s1 = app.QuantSlot(0);
    unsigned char* s2 = app.QuantSlot(1);
    unsigned char* s3 = app.QuantSlot(2);
    bool changed = false;
    if (tables == 3) {
        // The order matters, as each step sees what the one before filled: with only s3 present,
        // s1 is copied from it and s2 then from s1.
        if (!Present(s1) && (Present(s2) || Present(s3))) {
            CopySlot(s1, Present(s2) ? s2 : s3);
            changed = true;
        }
        if (!Present(s2) && (Present(s1) || Present(s3))) {
            CopySlot(s2, Present(s1) ? s1 : s3);
            changed = true;
        }
        if (!Present(s3) && (Present(s2) || Present(s1))) {
            CopySlot(s3, Present(s2) ? s2 : s1);
            changed = true;
        }
        // True only when no slot was present at the start, since a single present one has filled
        // the others by now.
        if (!Present(s1) && !Present(s2) && !Present(s3)) {
            CopySlot(s1, kThreeTableDefault);
            CopySlot(s2, kThreeTableDefault);
            CopySlot(s3, kThreeTableDefault);
            changed = true;
        }
    } else if (tables == 2) {
        if (!Present(s1) && Present(s2)) {
            CopySlot(s1, s2);
            changed = true;
        } else if (!Present(s2) && Present(s1)) {
            CopySlot(s2, s1);
            changed = true;
        } else if (!Present(s1) && !Present(s2)) {
            std::memset(s1, 1, 25);
            std::memset(s2, 1, 25);
            changed = true;
        }
    }
    return changed;
}

} // namespace

unsigned char* Quantization::Quantization_table(ZuderazTalwickApp& app)
{
    const int length = app.m_DqtLength;
    // A DQT length is 2 plus 65 per 8-bit table: 197 holds three, 132 two and 67 one, where the
    // marker count decides the shape.
    if (length == 197 || (length == 67 && app.m_MarkerCount == 3)) {
        if (Normalise(app, 3) && length == 197)
            app.m_bQuantTripleFilled = 1;
    } else if (length == 132 || (length == 67 && app.m_MarkerCount == 2)) {
        if (Normalise(app, 2) && length == 132)
            app.bQuantTablesMatched = 1;
    }

    const int first = app.m_DqtSignature1[0];
    int family = 0;
    switch (first) {
    case 1: family = 1; break;
    case 2: family = 2; break;
    case 3: case 4: case 5: family = 3; break;
    case 6: case 7: case 8: case 9: case 16: case 18: family = 4; break;
    case 10: case 11: case 12: case 13: case 14: case 20: case 21: case 27: case 32: case 33:
    case 43: case 50: case 80: family = 5; break;
    // A first value such as 0 or 15 has no family, so the loop below does not run.
    default: break;
    }

    for (int n = 25; n >= 1 && app.bStandardQuantTables && family != 0; --n) {
        switch (family) {
        case 1: Quantization_StandardTables().standardQ_table(app, n); break;
        case 2: Quantization_standard_02().standardQ_table(app, n); break;
        case 3: Quantization_standard_3_4_5().standardQ_table(app, n); break;
        case 4: Quantization_standard_6_8_9_10_12().standardQ_table(app, n); break;
        default: Quantization_standard_15_21_50_others().standardQ_table(app, n); break;
        }
    }
    // Still set means that no prefix agreed, not even a single value.
    if (app.bStandardQuantTables)
        return &app.m_cNotFound;
    return length == 67 ? app.m_DqtSegment1 : (length == 132 ? app.m_DqtSegment2 : app.m_DqtSegment3);
}
