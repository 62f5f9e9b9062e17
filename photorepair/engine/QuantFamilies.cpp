// The five families of stored quantisation tables and their common lookup.

#include "photorepair/engine/QuantStore.h"
#include "photorepair/engine/Quantization.h"
#include "photorepair/shell/ZuderazTalwickApp.h"

#include <cstring>
#include <initializer_list>

namespace {

// The values of table t (0-based) of a stored entry.
const uint8_t* TableOf(const std::vector<uint8_t>& entry, int t)
{
    return entry.data() + 5 + 65 * t;
}

bool Agrees(const unsigned char* slot, const std::vector<uint8_t>& entry, int t, int n)
{
    return std::memcmp(slot, TableOf(entry, t), size_t(n)) == 0;
}

unsigned char* Found(ZuderazTalwickApp& app, unsigned char* buffer)
{
    app.bStandardQuantTables = 0;
    return buffer;
}

unsigned char* NotFound(ZuderazTalwickApp& app)
{
    app.bStandardQuantTables = 1;
    return &app.m_cNotFound;
}

// One-table shape: the 69 stored bytes that end with table t.
unsigned char* CopyOneTable(ZuderazTalwickApp& app, const std::vector<uint8_t>& entry, int t)
{
    std::memcpy(app.m_DqtSegment1, entry.data() + 65 * t, 69);
    return Found(app, app.m_DqtSegment1);
}

// The entry chosen among those that agree with the slots equally far: the
// first, unless a later one holds the photo's own tables as their encoder
// wrote them, where the rebuild knows them.
struct Choice
{
    explicit Choice(const ZuderazTalwickApp& app) : app(app) {}

    // Takes an agreeing entry whose tables stand at `places`, the places of
    // the slots compared; true once no later entry can be a better choice.
    bool Offer(const std::vector<uint8_t>& candidate, std::initializer_list<int> places)
    {
        if (!entry)
            entry = &candidate;
        bool known = false;
        bool own = true;
        for (int place : places) {
            if (!(app.m_DqtOwnKnown & (1 << place)))
                continue;
            known = true;
            own = own && std::memcmp(TableOf(candidate, place), app.m_DqtOwnTables[place], 64) == 0;
        }
        if (!known)
            return final = true;
        if (own) {
            entry = &candidate;
            final = true;
        }
        return final;
    }
    bool Final() const { return final; }

    const ZuderazTalwickApp& app;
    const std::vector<uint8_t>* entry = nullptr;
    bool final = false;
};

const QuantGroup* GroupFor(ZuderazTalwickApp& app, std::initializer_list<int> values)
{
    const int first = app.m_DqtSignature1[0];
    for (int v : values) {
        if (v == first)
            return QuantStore::Group(v);
    }
    return nullptr;
}

} // namespace

namespace QuantFamily {

unsigned char* Lookup(ZuderazTalwickApp& app, const QuantGroup* group, int n)
{
    if (!group || n < 1 || n > 25)
        return NotFound(app);
    const unsigned char* slot1 = app.QuantSlot(0);
    const unsigned char* slot2 = app.QuantSlot(1);
    const unsigned char* slot3 = app.QuantSlot(2);

    if (app.m_DqtLength == 67) {
        const int index = app.m_DqtTableCount;
        if (index < 0 || index > 2)
            return NotFound(app);
        const unsigned char* slot = app.QuantSlot(index);
        const bool setsIndex = (group->value == 20 || group->value == 21) && index == 0;
        // A stored table replaces only a table of its own kind: the slot's
        // place in the photo's run of tables is the place in the stored pair
        // or triple (luminance first). Accepting the other place on a short
        // prefix gave a chrominance slot the luminance table and shifted the
        // repaired photo's colours.
        Choice choice(app);
        if (index <= 1) {
            for (const auto& entry : group->two) {
                if (!entry.empty() && Agrees(slot, entry, index, n) && choice.Offer(entry, {index}))
                    break;
            }
        }
        if (!choice.Final()) {
            for (const auto& entry : group->three) {
                if (!entry.empty() && Agrees(slot, entry, index, n) && choice.Offer(entry, {index}))
                    break;
            }
        }
        if (!choice.entry)
            return NotFound(app);
        if (setsIndex)
            app.m_DqtTableCount = 1;
        return CopyOneTable(app, *choice.entry, index);
    }

    if (app.m_DqtLength == 132) {
        const bool filled = app.bQuantTablesMatched != 0;
        if (group->firstEntryShortcut && filled && !group->two.empty() && !group->two[0].empty()) {
            std::memcpy(app.m_DqtSegment2, group->two[0].data(), 134);
            return Found(app, app.m_DqtSegment2);
        }
        // The first two tables of an entry agreeing with the photo's pair.
        // Some qualities are stored only as three tables, yet cameras and
        // encoders write their luminance and chrominance tables as one
        // two-table segment: after the two-table entries, the first two
        // tables of a three-table entry stand for the pair, so that every
        // stored quality is found in either shape.
        Choice choice(app);
        const auto offer = [&](const std::vector<uint8_t>& entry) {
            const bool first = Agrees(slot1, entry, 0, n);
            const bool second = Agrees(slot2, entry, 1, n);
            bool accepted = filled ? (first || second) : (first && second);
            // Group 32 asks the photo's second table to begin as the stored
            // one does before either table counts: its one entry is of a
            // quality whose luminance table is shared by its neighbours.
            if (group->value == 32)
                accepted = (first || second) && slot2[0] == TableOf(entry, 1)[0];
            return accepted && choice.Offer(entry, {0, 1});
        };
        for (const auto* list : {&group->two, &group->three}) {
            for (const auto& entry : *list) {
                if (!entry.empty() && offer(entry))
                    break;
            }
            if (choice.entry)
                break;
        }
        if (!choice.entry)
            return NotFound(app);
        std::memcpy(app.m_DqtSegment2, choice.entry->data(), 134);
        // A pair taken from three tables is a two-table segment.
        app.m_DqtSegment2[2] = 0;
        app.m_DqtSegment2[3] = 132;
        return Found(app, app.m_DqtSegment2);
    }

    if (app.m_DqtLength == 197) {
        const bool filled = app.m_bQuantTripleFilled != 0;
        Choice choice(app);
        for (const auto& entry : group->three) {
            if (entry.empty())
                continue;
            const bool a = Agrees(slot1, entry, 0, n);
            const bool b = Agrees(slot2, entry, 1, n);
            const bool c = Agrees(slot3, entry, 2, n);
            if ((filled ? (a || b || c) : (a && b && c)) && choice.Offer(entry, {0, 1, 2}))
                break;
        }
        if (!choice.entry)
            return NotFound(app);
        std::memcpy(app.m_DqtSegment3, choice.entry->data(), 199);
        return Found(app, app.m_DqtSegment3);
    }
    return NotFound(app);
}

} // namespace QuantFamily

unsigned char* Quantization_StandardTables::standardQ_table(ZuderazTalwickApp& app, int n)
{
    return QuantFamily::Lookup(app, QuantStore::Group(1), n);
}

unsigned char* Quantization_standard_02::standardQ_table(ZuderazTalwickApp& app, int n)
{
    return QuantFamily::Lookup(app, QuantStore::Group(2), n);
}

unsigned char* Quantization_standard_3_4_5::standardQ_table(ZuderazTalwickApp& app, int n)
{
    return QuantFamily::Lookup(app, GroupFor(app, {3, 4, 5}), n);
}

unsigned char* Quantization_standard_6_8_9_10_12::standardQ_table(ZuderazTalwickApp& app, int n)
{
    return QuantFamily::Lookup(app, GroupFor(app, {6, 7, 8, 9, 16, 18}), n);
}

unsigned char* Quantization_standard_15_21_50_others::standardQ_table(ZuderazTalwickApp& app, int n)
{
    return QuantFamily::Lookup(
        app, GroupFor(app, {10, 11, 12, 13, 14, 20, 21, 27, 32, 33, 43, 50, 80}), n);
}
